// The fixture of the fault tests: servers on the test's database that record every report,
// connections killed from a second connection at a chosen moment, time limits, and the
// statements the server received.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kestrel/error_codes.hpp"
#include "scratch_dir.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {

// How long a test may wait for one operation that meets a fault: it must end by itself
// well within this (no hang, no retry loop).
inline constexpr std::chrono::seconds kOperationLimit{20};

// Measures the time since it was made.
class Stopwatch {
 public:
  std::chrono::duration<double> Elapsed() const { return std::chrono::steady_clock::now() - start_; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Runs `operation` and fails the test when it took longer than kOperationLimit.
template <class Operation>
auto Bounded(const char* what, Operation&& operation) {
  const Stopwatch watch;
  struct Check {
    const Stopwatch& watch;
    const char* what;
    ~Check() { EXPECT_LT(watch.Elapsed(), kOperationLimit) << what << " took too long"; }
  } check{watch, what};
  return operation();
}

class ReliabilityTest : public TransactionTest {
 protected:
  // A server whose reports go to `recorder`, with reconnection on or off.
  std::shared_ptr<TKestrelSrv> Recorded(ReportRecorder& recorder, bool reconnect = true) {
    const auto server = Connect(recorder.Callback());
    EXPECT_TRUE(recorder.calls.empty());
    server->lReConnect = reconnect;
    return server;
  }

  // A callback that kills the connection `id` on its `at`-th call (from 1) among the calls
  // that `when` accepts (every call when none is given), and otherwise returns nil.
  Value KillerCallback(const std::string& id, int at,
                       std::function<bool(const Args&)> when = [](const Args&) { return true; }) {
    return Closure([this, id, at, when, calls = 0](const Args& args) mutable -> Value {
      if (when(args) && ++calls == at) Kill(id);
      return Value();
    });
  }

  // The codes reported to `recorder`, in order, then those the error handler received.
  std::vector<int> Codes(const ReportRecorder& recorder) const {
    std::vector<int> codes;
    for (const Reported& call : recorder.calls) codes.push_back(call.code);
    for (const Error& error : handled.errors) codes.push_back(error.subCode);
    return codes;
  }

  static bool IsLost(int code) { return code == 2006 || code == 2013; }

  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Every report of `recorder` and of the error handler (reports without a server, and
  // those of layers that report through the handler, such as the DBF table's).
  std::size_t Reports(const ReportRecorder& recorder) const { return recorder.calls.size() + handled.errors.size(); }

  ErrorRecorder handled;
  ScratchDir scratch{"kestrel-reliability"};
};

}  // namespace kestrel::testing
