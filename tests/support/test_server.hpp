// The test server: the throwaway MariaDB server that the tests' CTest fixture
// (fixture.server.start, scripts/testserver.sh) starts once per test run, and the helpers
// that let a test work against it.
//
// The fixture writes the server's address and accounts to an env file in the build tree;
// the environment variable KESTREL_TEST_SERVER_ENV, when set, names another file. A test
// that needs the server FAILS when that file is missing or the server does not answer;
// it never skips.
//
// The fixture's server records every statement it receives in mysql.general_log
// (log_output=TABLE); a test that checks the SQL that was sent reads that table filtered
// by the connection's id. Tests must not switch the general log off.
//
// SQL helpers run the `mariadb` command-line client, so this code works the same whichever
// client library (Connector/C or the embedded server) the test itself links. Passwords
// reach the client through its environment (MYSQL_PWD), never its command line.
//
// Each test process (CTest runs every case in a process of its own) works in a database of
// its own (DatabaseTest), so tests run in parallel. A test that stops or restarts a server
// uses a PrivateServer, never the shared one.
//
// Failures of these helpers are thrown as exceptions, which GoogleTest reports as a failure
// of the running test.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel::testing {

// Where a server listens and the accounts it has, as written by scripts/testserver.sh.
struct ServerInfo {
  std::string host;           // always 127.0.0.1
  int port = 0;
  std::string user;           // the test account: all privileges, with grant option
  std::string password;
  std::string root_user;      // root, only at 127.0.0.1
  std::string root_password;
  std::string socket;         // the Unix socket (the test account may use it too)
  std::string datadir;
  int pid = 0;                // the server process
};

// Which account a statement runs as.
enum class Account { Test, Root };

// A statement the mariadb client reported as failed; what() holds its error message.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an env file written by scripts/testserver.sh.
// Throws std::runtime_error when the file cannot be read or lacks a setting.
ServerInfo ReadServerInfo(const std::string& env_file);

// The shared server of this test run. The first call reads the env file and checks that
// the server answers the test account; later calls return the same object.
// Throws std::runtime_error (on every call) when the file is missing or the server does
// not answer, so each test that needs the server fails.
const ServerInfo& TestServer();

// Runs `statements` (one or more, separated by ';') with the mariadb client as `account`
// on `server`, with `database` as the default database ("" for none), over TCP with the
// utf8mb4 character set.
// Returns the rows of the result sets in the client's batch format: one line a row,
// columns separated by tabs, no header, NULL as "NULL", and tab, newline, backslash and
// NUL within a value written as \t, \n, \\ and \0; the last line break is removed, so a
// single value comes back as it is ("" when nothing is returned).
// Throws SqlError with the client's message when the client fails.
std::string RunSql(const ServerInfo& server, Account account, const std::string& database,
                   const std::string& statements);

// The outcome of a program run by RunCaptured.
struct CapturedRun {
  int exit_code = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;     // everything written to stdout
  std::string err;     // everything written to stderr
};

// Runs the program argv[0] (looked up on PATH) with arguments argv[1..], `input` on its
// standard input and the current environment plus `extra_env` ("NAME=value" entries,
// which replace variables of the same name). Waits for it to end.
// Returns its exit status and everything it wrote. Throws std::runtime_error when the
// program cannot be started at all.
CapturedRun RunCaptured(const std::vector<std::string>& argv, const std::string& input = "",
                        const std::vector<std::string>& extra_env = {});

// A server of the test's own, for tests that stop or restart a server. The constructor
// starts a fresh one (scripts/testserver.sh) in a new directory under the build tree;
// Stop() or the destructor stops it and removes the directory.
// Not copyable or movable: it owns the server process.
class PrivateServer {
 public:
  // Starts the server. Throws std::runtime_error with the script's message on failure.
  PrivateServer();
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // The running server's address and accounts. REQUIRES: not stopped.
  const ServerInfo& info() const { return info_; }

  // Stops the server (SIGTERM, then SIGKILL) and removes its directory. A second call
  // does nothing. Throws std::runtime_error when the script fails.
  void Stop();

  // Takes the server away under its live connections (as Stop, but keeping its data and
  // port), and brings it back with the same options, port and data: Resume returns once
  // it answers again; info() then holds its new pid. REQUIRES: Halt running, Resume
  // halted. Throw std::runtime_error when the script fails.
  void Halt();
  void Resume();

  // Stops the server process where it stands (SIGSTOP) and lets it go on (SIGCONT): while
  // frozen it still takes TCP connections into its listen queue but answers nothing, as a
  // hung server does. Stop() and the destructor thaw a frozen server first. Throw
  // std::runtime_error when the signal cannot be sent. REQUIRES: running, not halted.
  void Freeze();
  void Thaw();

 private:
  void Signal(int signal);

  std::string dir_;
  ServerInfo info_;
  bool running_ = false;
  bool frozen_ = false;
};

// Base of server-facing test fixtures: SetUp creates a database named after the test
// suite and case (lower case [a-z0-9_], at most 64 characters, unique per process) on the
// shared server, and TearDown drops it.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's database, e.g. "valuetest_readsnull_1f2e3d4c_4711".
  const std::string& dbName() const { return db_name_; }

  // Runs `statements` as the test account in the test's database; see RunSql.
  std::string Sql(const std::string& statements) const;

  // Runs `statements` as root in the test's database; see RunSql.
  std::string SqlRoot(const std::string& statements) const;

 private:
  std::string db_name_;
  bool created_ = false;
};

// The database name DatabaseTest uses for `suite`.`test` in the process `pid`; exposed for
// tests of the naming itself.
std::string DatabaseNameFor(const std::string& suite, const std::string& test, int pid);

}  // namespace kestrel::testing
