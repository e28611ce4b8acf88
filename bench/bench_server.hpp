// The server a benchmark runs against: the env file that scripts/testserver.sh writes,
// named by KESTREL_TEST_SERVER_ENV (scripts/bench.sh sets it).
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace kestrel::bench {

struct BenchServer {
  std::string host, user, password;
  int port = 0;
};

// Reads the server's address and test account; throws std::runtime_error when the file is
// not named or cannot be read.
inline BenchServer ReadBenchServer() {
  const char* path = std::getenv("KESTREL_TEST_SERVER_ENV");
  if (!path) throw std::runtime_error("KESTREL_TEST_SERVER_ENV is not set");
  std::ifstream file(path);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(file, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return {values["KESTREL_TEST_HOST"], values["KESTREL_TEST_USER"], values["KESTREL_TEST_PASSWORD"],
          std::atoi(values["KESTREL_TEST_PORT"].c_str())};
}

}  // namespace kestrel::bench
