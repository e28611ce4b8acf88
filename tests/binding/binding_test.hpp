// Helpers of the binding's tests: connections to the shared test server through the
// binding itself, and statements whose result is stored.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kestrel/binding.hpp"
#include "test_server.hpp"

namespace kestrel {

// How GoogleTest shows a value in a failure: texts quoted, numbers as numbers.
inline void PrintTo(const Value& value, std::ostream* out) {
  if (value.IsText()) *out << '"' << value.AsText() << '"';
  else if (value.IsNumber()) *out << value.AsNumber().AsDouble();
  else *out << "<" << value.ValType() << ">";
}

}  // namespace kestrel

namespace kestrel::testing {

// A connection of the test account to the shared server, in `database` ("" for none).
// Fails the test (and gives the handle anyway) when the connect fails.
inline Handle ConnectTestAccount(const std::string& database = "") {
  const ServerInfo& server = TestServer();
  Handle handle = MYSQLCONNECT(server.host, server.user, server.password, server.port, 0,
                               database.empty() ? Value() : Value(database));
  EXPECT_EQ(MYSQLGETERRNO(handle), 0) << MYSQLERROR(handle);
  return handle;
}

// The server's id of the connection `handle`.
inline std::string ConnectionId(const Handle& handle) {
  EXPECT_EQ(MYSQLQUERY(handle, "SELECT CONNECTION_ID()", 22), 0) << MYSQLERROR(handle);
  const Handle result = MYSQLSTORERESULT(handle);
  return MYSQLFETCHROW(result)[1].AsText();
}

// Runs `statement` on `handle` and stores its result; fails the test when it fails.
inline Handle StoreOf(const Handle& handle, const std::string& statement) {
  EXPECT_EQ(MYSQLQUERY(handle, statement, static_cast<int>(statement.size())), 0)
      << statement << ": " << MYSQLERROR(handle);
  return MYSQLSTORERESULT(handle);
}

// A DatabaseTest that also holds a connection of the binding to the test's database.
class BindingTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    mysql = ConnectTestAccount(dbName());
  }
  void TearDown() override {
    mysql = Handle();
    DatabaseTest::TearDown();
  }

  // Runs `statement` on the binding's connection and stores its result.
  Handle Store(const std::string& statement) { return StoreOf(mysql, statement); }

  Handle mysql;
};

}  // namespace kestrel::testing
