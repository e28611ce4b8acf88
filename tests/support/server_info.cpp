// ReadServerInfo and TestServer: the env file written by scripts/testserver.sh.
#include <cstdlib>
#include <fstream>
#include <map>

#include "test_server.hpp"

#ifndef KESTREL_TEST_SERVER_ENV_FILE
#error "KESTREL_TEST_SERVER_ENV_FILE must name the fixture's env file"
#endif

namespace kestrel::testing {
namespace {

using Settings = std::map<std::string, std::string>;

// Lines without '=' are skipped. The value is everything after the first '=', so it may contain
// '='. A repeated key keeps its last value.
Settings ReadSettings(const std::string& env_file) {
  std::ifstream in(env_file);
  if (!in) {
    throw std::runtime_error("no test server: cannot read " + env_file +
                             " (the CTest fixture fixture.server.start writes it)");
  }
  Settings settings;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) settings[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return settings;
}

const std::string& Setting(const Settings& settings, const std::string& env_file,
                           const std::string& key) {
  const auto found = settings.find(key);
  if (found == settings.end()) throw std::runtime_error(env_file + " lacks " + key);
  return found->second;
}

// std::stoi accepts leading digits followed by other text ("12x" gives 12). Only text that does
// not start with a number, or is out of range, throws here.
int NumberSetting(const Settings& settings, const std::string& env_file, const std::string& key) {
  const std::string& text = Setting(settings, env_file, key);
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    throw std::runtime_error(env_file + ": " + key + " is not a number: " + text);
  }
}

// The environment variable overrides the built-in path unless it is empty.
std::string EnvFilePath() {
  const char* overridden = std::getenv("KESTREL_TEST_SERVER_ENV");
  return overridden != nullptr && *overridden != '\0' ? overridden : KESTREL_TEST_SERVER_ENV_FILE;
}

// The shared server, or the reason there is none.
struct SharedServer {
  ServerInfo info;
  std::string problem;
};

// Errors become `problem` instead of propagating, so the static in TestServer always gets a value
// and keeps the reason.
SharedServer FindSharedServer() {
  SharedServer shared;
  try {
    shared.info = ReadServerInfo(EnvFilePath());
    // Checks that the server answers, not just that the file was read.
    if (RunSql(shared.info, Account::Test, "", "SELECT 1") != "1") {
      shared.problem = "the test server does not answer SELECT 1";
    }
  } catch (const std::exception& error) {
    shared.problem = error.what();
  }
  return shared;
}

}  // namespace

// Every one of the nine keys must be present; a missing key or a port or pid that is not a number
// throws.
ServerInfo ReadServerInfo(const std::string& env_file) {
  const Settings settings = ReadSettings(env_file);
  auto text = [&](const char* key) { return Setting(settings, env_file, key); };
  ServerInfo info;
  info.host = text("KESTREL_TEST_HOST");
  info.port = NumberSetting(settings, env_file, "KESTREL_TEST_PORT");
  info.user = text("KESTREL_TEST_USER");
  info.password = text("KESTREL_TEST_PASSWORD");
  info.root_user = text("KESTREL_TEST_ROOT_USER");
  info.root_password = text("KESTREL_TEST_ROOT_PASSWORD");
  info.socket = text("KESTREL_TEST_SOCKET");
  info.datadir = text("KESTREL_TEST_DATADIR");
  info.pid = NumberSetting(settings, env_file, "KESTREL_TEST_PID");
  return info;
}

const ServerInfo& TestServer() {
  // Initialized once per process. A failure is rethrown on every call, so each test reports it
  // without looking for the server again.
  static const SharedServer shared = FindSharedServer();
  if (!shared.problem.empty()) throw std::runtime_error(shared.problem);
  return shared.info;
}

}  // namespace kestrel::testing
