// Helpers of the server object's tests: servers on the shared test server that are ended
// when the test ends, and recorders of what the library reports.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/kestrel.hpp"
#include "test_server.hpp"

namespace kestrel::testing {

// One call of a server's bOnError.
struct Reported {
  std::shared_ptr<TKestrelSrv> server;
  int code = 0;
  bool internal = false;
  Value extra;
};

// A bOnError callback that records every call and returns.
class ReportRecorder {
 public:
  Value Callback() {
    return Closure([this](const Args& args) -> Value {
      calls.push_back(Reported{Arg(args, 1).As<TKestrelSrv>(),
                               static_cast<int>(Arg(args, 2).AsNumber().AsInt()), Arg(args, 3).AsLogical(),
                               Arg(args, 4)});
      return Value();
    });
  }
  std::vector<Reported> calls;
};

// Installs an error handler that records every error object and returns nil.
class ErrorRecorder {
 public:
  ErrorRecorder()
      : scope_([this](const Error& error) -> Value {
          errors.push_back(error);
          return Value();
        }) {}
  std::vector<Error> errors;

 private:
  ErrorHandlerScope scope_;
};

// A port on 127.0.0.1 where nothing listens.
inline constexpr int kRefusingPort = 1;

inline bool IsConnectFailure(int code) { return code == 2002 || code == 2003; }

// The server's id of `server`'s connection, read through the binding.
inline std::string ConnectionIdOf(TKestrelSrv& server) {
  EXPECT_TRUE(server.SqlQuery("SELECT CONNECTION_ID()"));
  const Handle result = MYSQLSTORERESULT(server.hMysql);
  return MYSQLFETCHROW(result)[1].AsText();
}

// A DatabaseTest whose servers (made with Connect) end when the test ends.
class ServerTest : public DatabaseTest {
 protected:
  void TearDown() override {
    for (const auto& server : servers_) server->End();
    servers_.clear();
    DatabaseTest::TearDown();
  }

  // A server of the test account on the shared server, in the test's database.
  std::shared_ptr<TKestrelSrv> Connect(const Value& bOnError = {}, const Value& name = {}) {
    const ServerInfo& info = TestServer();
    return Keep(
        TKestrelSrv::New(info.host, info.user, info.password, info.port, 0, dbName(), bOnError, name));
  }

  // A server of the test account on `info`, without a database.
  std::shared_ptr<TKestrelSrv> ConnectTo(const ServerInfo& info, const Value& bOnError = {}) {
    return Keep(TKestrelSrv::New(info.host, info.user, info.password, info.port, 0, Value(), bOnError));
  }

  // Keeps `server` to be ended when the test ends.
  std::shared_ptr<TKestrelSrv> Keep(std::shared_ptr<TKestrelSrv> server) {
    servers_.push_back(server);
    return server;
  }

  // Waits up to 5 s until the shared server no longer lists the connection `id`.
  bool ServerDropped(const std::string& id) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (SqlRoot("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id) == "0") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A name no other test of this process uses.
  std::string UniqueName(const std::string& stem) const { return stem + "_" + dbName(); }

 private:
  std::vector<std::shared_ptr<TKestrelSrv>> servers_;
};

}  // namespace kestrel::testing
