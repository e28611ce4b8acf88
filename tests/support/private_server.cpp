// PrivateServer: a server of a test's own, started and stopped by scripts/testserver.sh.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "test_server.hpp"

#if !defined(KESTREL_TESTSERVER_SCRIPT) || !defined(KESTREL_TEST_PRIVATE_DIR)
#error "KESTREL_TESTSERVER_SCRIPT and KESTREL_TEST_PRIVATE_DIR must be defined"
#endif

namespace kestrel::testing {
namespace {

// A new empty directory under the build tree; the stop script removes it.
std::string MakeServerDirectory() {
  // Succeeds when the directory already exists.
  std::filesystem::create_directories(KESTREL_TEST_PRIVATE_DIR);
  // mkdtemp fills in the XXXXXX in place, so `pattern` becomes the path it made.
  std::string pattern = std::string(KESTREL_TEST_PRIVATE_DIR) + "/server.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  return pattern;
}

void RunScript(const std::string& command, const std::string& dir) {
  // The script's standard error goes into the exception's text.
  const CapturedRun run = RunCaptured({KESTREL_TESTSERVER_SCRIPT, command, dir});
  if (run.exit_code != 0) {
    throw std::runtime_error("testserver.sh " + command + " " + dir + " failed: " + run.err);
  }
}

}  // namespace

PrivateServer::PrivateServer() : dir_(MakeServerDirectory()) {
  RunScript("start", dir_);
  // Set only once start succeeded, so the destructor never runs stop for a server that did not
  // start.
  running_ = true;
  info_ = ReadServerInfo(dir_ + "/server.env");
}

// Errors are printed, not thrown, because a destructor must not throw.
PrivateServer::~PrivateServer() {
  try {
    Stop();
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
  }
}

void PrivateServer::Stop() {
  if (!running_) return;
  // A process stopped by SIGSTOP does nothing until it is continued, so it is thawed before the
  // stop script runs.
  if (frozen_) Thaw();
  // Cleared before the script, so a stop that fails is not tried again by the destructor.
  running_ = false;
  RunScript("stop", dir_);
}

void PrivateServer::Halt() {
  RunScript("halt", dir_);
}

void PrivateServer::Resume() {
  RunScript("resume", dir_);
  // Read again so that Signal uses the pid the script wrote after resuming.
  info_ = ReadServerInfo(dir_ + "/server.env");
}

void PrivateServer::Freeze() {
  Signal(SIGSTOP);
  frozen_ = true;
}

void PrivateServer::Thaw() {
  Signal(SIGCONT);
  frozen_ = false;
}

void PrivateServer::Signal(int signal) {
  if (kill(info_.pid, signal) != 0) {
    throw std::runtime_error("kill " + std::to_string(info_.pid) + ": " + std::strerror(errno));
  }
}

}  // namespace kestrel::testing
