// The database side of a benchmark that runs the library on the bench server: a server
// object on it, a database made afresh and dropped at the end, and a wall-clock timer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_server.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::bench {

// The bench server's address and account, read once.
inline const BenchServer& Settings() {
  static const BenchServer settings = ReadBenchServer();
  return settings;
}

// A server object on the bench server, in `database` (nil: none); throws
// std::runtime_error when it does not connect.
inline std::shared_ptr<TKestrelSrv> Connect(const Value& database) {
  const BenchServer& s = Settings();
  auto srv = TKestrelSrv::New(s.host, s.user, s.password, s.port, Value(), database);
  if (!srv->hMysql.AsHandle().HoldsObject()) throw std::runtime_error("no connection to the bench server");
  return srv;
}

// A server object in the database `name`, dropped first when it exists and made anew.
inline std::shared_ptr<TKestrelSrv> FreshDatabase(const std::string& name) {
  auto srv = Connect(Value());
  srv->SqlQuery("DROP DATABASE IF EXISTS " + name);
  srv->SqlQuery("CREATE DATABASE " + name);
  srv->SelectDB(name);
  return srv;
}

// Drops the database `name`.
inline void DropDatabase(const std::string& name) {
  auto srv = Connect(Value());
  srv->SqlQuery("DROP DATABASE IF EXISTS " + name);
  srv->End();
}

// The wall time that `work` takes, in seconds.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kestrel::bench
