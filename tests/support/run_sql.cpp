// RunSql: runs statements through the mariadb command-line client.
#include "test_server.hpp"

namespace kestrel::testing {
namespace {

std::vector<std::string> ClientArguments(const ServerInfo& server, const std::string& user,
                                         const std::string& database) {
  // --no-defaults ignores option files. --batch with --skip-column-names gives tab-separated rows
  // without a header line, which callers compare as text.
  std::vector<std::string> argv = {
      "mariadb", "--no-defaults", "--protocol=TCP", "--host=" + server.host,
      "--port=" + std::to_string(server.port), "--user=" + user,
      "--default-character-set=utf8mb4", "--batch", "--skip-column-names",
      "--connect-timeout=10"};
  // An empty name selects no database.
  if (!database.empty()) argv.push_back("--database=" + database);
  return argv;
}

void DropLastLineBreak(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

}  // namespace

std::string RunSql(const ServerInfo& server, Account account, const std::string& database,
                   const std::string& statements) {
  const bool as_root = account == Account::Root;
  const std::string& user = as_root ? server.root_user : server.user;
  const std::string& password = as_root ? server.root_password : server.password;
  // The password reaches the client through MYSQL_PWD in its environment, not its arguments. The
  // statements go in on its standard input.
  CapturedRun run = RunCaptured(ClientArguments(server, user, database), statements,
                                {"MYSQL_PWD=" + password});
  if (run.exit_code != 0) {
    DropLastLineBreak(run.err);
    throw SqlError("SQL as " + user + " failed (" + run.err + "): " + statements);
  }
  // Dropping the final line break makes "SELECT 1" return exactly "1", the value FindSharedServer
  // compares.
  DropLastLineBreak(run.out);
  return run.out;
}

}  // namespace kestrel::testing
