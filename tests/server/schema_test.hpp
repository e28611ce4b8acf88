// Fixture of the schema and row statement tests: a server of the test account whose
// reports are recorded, the statements it sends captured, and the library settings that a
// test changes restored when it ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ostream>

#include "kestrel/date_format.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/number_text.hpp"
#include "server_test.hpp"
#include "server/statement_observer.hpp"

namespace kestrel {

// How GoogleTest shows a value in a failure: texts quoted, numbers with their text, dates
// as dates, arrays with their elements.
inline void PrintTo(const Value& value, std::ostream* out) {
  if (value.IsText()) {
    *out << '"' << value.AsText() << '"';
  } else if (value.IsNumber()) {
    *out << NumberText(value.AsNumber());
  } else if (value.IsDate()) {
    *out << "date " << DateToIso(value.AsDate());
  } else if (value.IsArray()) {
    *out << '{';
    for (const Value& element : value.AsArray()) {
      PrintTo(element, out);
      *out << ' ';
    }
    *out << '}';
  } else {
    *out << '<' << value.ValType() << '>';
  }
}

}  // namespace kestrel

namespace kestrel::testing {

// The texts of `list`, for comparing lists by their elements.
inline std::vector<std::string> Texts(const Array& list) {
  std::vector<std::string> texts;
  for (const Value& element : list) texts.push_back(element.AsText());
  return texts;
}

class SchemaTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    server = Connect(recorder.Callback());
  }

  void TearDown() override {
    K_SETCASESENSITIVE(caseSensitive_);
    K_SETPADRIGHT(padRight_);
    ServerTest::TearDown();
  }

  // The statements sent since the last call, in order.
  std::vector<std::string> TakeSent() { return std::exchange(sent_, {}); }

  // The codes reported since the last call, in order.
  std::vector<int> TakeCodes() {
    std::vector<int> codes;
    for (const Reported& call : recorder.calls) codes.push_back(call.code);
    recorder.calls.clear();
    return codes;
  }

  // The current database of `srv`'s connection, as the server sees it.
  static std::string ConnectionDatabase(TKestrelSrv& srv) {
    EXPECT_TRUE(srv.SqlQuery("SELECT DATABASE()"));
    return MYSQLFETCHROW(MYSQLSTORERESULT(srv.hMysql))[1].AsText();
  }

  // A database name of this test process that fits the server's 64 characters.
  std::string SideDatabase(const std::string& stem) const {
    return stem + "_" + dbName().substr(dbName().size() - 20);
  }

  ReportRecorder recorder;
  std::shared_ptr<TKestrelSrv> server;

 private:
  bool caseSensitive_ = K_SETCASESENSITIVE(false);
  bool padRight_ = K_SETPADRIGHT(true);
  std::vector<std::string> sent_;
  detail::ScopedStatementObserver observer_{[this](std::string_view sql) { sent_.emplace_back(sql); }};
};

// `text` as a string literal for the mariadb client: quotes and backslashes doubled.
inline std::string SqlText(const std::string& text) {
  std::string literal = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') literal += c;
    literal += c;
  }
  return literal + "'";
}

using Statements = std::vector<std::string>;
using Codes = std::vector<int>;

}  // namespace kestrel::testing
