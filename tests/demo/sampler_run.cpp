/*
 * Holds the bodies of SamplerTest's helpers. Settings builds the environment entries that point
 * the demo at the test server and the test's database. RunSampler and RunSamplerUnder start the
 * sampler binary through env -C in the scratch directory. ErrorLog reads back the report a run may
 * leave there.
 */
#include "sampler_run.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace kestrel::demo_test {

using kestrel::testing::CapturedRun;
using kestrel::testing::RunCaptured;
using kestrel::testing::TestServer;

std::vector<std::string> SamplerTest::Settings(const std::vector<std::string>& overrides) const {
  const kestrel::testing::ServerInfo& server = TestServer();
  std::vector<std::string> settings = {
      "KESTREL_DEMO_HOST=" + server.host,
      "KESTREL_DEMO_PORT=" + std::to_string(server.port),
      "KESTREL_DEMO_USER=" + server.user,
      "KESTREL_DEMO_PASSWORD=" + server.password,
      "KESTREL_DEMO_DB=" + dbName(),
  };
  for (const std::string& entry : overrides) {
    // The name keeps its '=', so "KESTREL_DEMO_DB=x" removes only entries that start with
    // "KESTREL_DEMO_DB=", never one whose name merely begins the same way.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(settings, [&](const std::string& setting) { return setting.starts_with(name); });
    settings.push_back(entry);
  }
  return settings;
}

CapturedRun SamplerTest::RunSampler(const std::vector<std::string>& environment) const {
  std::vector<std::string> withoutDisplay = environment;
  // An empty DISPLAY makes the sampler choose its terminal backend.
  withoutDisplay.push_back("DISPLAY=");
  return RunSamplerUnder({}, withoutDisplay);
}

CapturedRun SamplerTest::RunSamplerUnder(const std::vector<std::string>& command,
                                         const std::vector<std::string>& environment) const {
  std::vector<std::string> argv = command;
  // env -C gives the sampler the scratch directory as its working directory, so its Error.log
  // lands there. `command` comes first, so a wrapper such as xvfb-run is what starts env.
  argv.insert(argv.end(), {"env", "-C", workDir().string(), KESTREL_SAMPLER_PATH});
  return RunCaptured(argv, "", environment);
}

std::string SamplerTest::ErrorLog() const {
  std::ifstream file(workDir() / "Error.log", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace kestrel::demo_test
