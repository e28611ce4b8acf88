// The fixture of the query tests: a server object on the test's own database, and an
// error handler that records every report and returns, so that the neutral results of
// failed operations can be checked. The library's three settings are set back at the end
// of each test, so cases run one after another in one process (under valgrind) as they do
// each in its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kestrel/error.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "test_server.hpp"

namespace kestrel::testing {

class QueryTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    caseSensitive_ = K_SETCASESENSITIVE();
    padRight_ = K_SETPADRIGHT();
    logicalValues_ = K_LOGICALVALUE();
    previousHandler_ = SetErrorHandler([this](const Error& error) {
      errors.push_back(error);
      return Value();
    });
    srv = Connect();
  }

  void TearDown() override {
    if (srv) srv->End();
    srv.reset();
    SetErrorHandler(previousHandler_);
    K_SETCASESENSITIVE(caseSensitive_);
    K_SETPADRIGHT(padRight_);
    K_LOGICALVALUE(logicalValues_);
    DatabaseTest::TearDown();
  }

  // A new server object on the test database; fails the test when it does not connect.
  std::shared_ptr<TKestrelSrv> Connect() {
    const ServerInfo& server = TestServer();
    auto connected = TKestrelSrv::New(server.host, server.user, server.password, server.port, Value(), dbName());
    EXPECT_TRUE(connected->hMysql.AsHandle().HoldsObject()) << "no connection to the test server";
    return connected;
  }

  std::shared_ptr<TKestrelQry> Open(const char* statement) { return TKestrelQry::New(statement, srv); }

  // The subcodes of the errors reported so far, in order; clears the record.
  std::vector<int> TakeCodes() {
    std::vector<int> codes;
    for (const Error& error : errors) codes.push_back(error.subCode);
    errors.clear();
    return codes;
  }

  std::shared_ptr<TKestrelSrv> srv;
  std::vector<Error> errors;

 private:
  ErrorHandler previousHandler_;
  bool caseSensitive_ = false;
  bool padRight_ = true;
  bool logicalValues_ = true;
};

}  // namespace kestrel::testing
