// SamplerTest: runs the demo program (build/sampler/sampler) against the test's own
// database on the fixture's server, in a fresh working directory, and keeps what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.hpp"
#include "test_server.hpp"

namespace kestrel::demo_test {

class SamplerTest : public kestrel::testing::DatabaseTest {
 protected:
  // The connection settings for the test's database as the test account, as "NAME=value"
  // environment entries; `overrides` replace entries of the same name or add more.
  std::vector<std::string> Settings(const std::vector<std::string>& overrides = {}) const;

  // Runs the sampler with the terminal backend (no display), standard input from
  // /dev/null and the settings `environment`.
  kestrel::testing::CapturedRun RunSampler(const std::vector<std::string>& environment) const;

  // Runs `command` followed by the sampler's path, e.g. under xvfb-run.
  kestrel::testing::CapturedRun RunSamplerUnder(const std::vector<std::string>& command,
                                                const std::vector<std::string>& environment) const;

  // The working directory of the runs.
  const std::filesystem::path& workDir() const { return workDir_.path(); }

  // The text of "Error.log" in the working directory; "" when there is none.
  std::string ErrorLog() const;

 private:
  kestrel::testing::ScratchDir workDir_{"kestrel-sampler"};
};

}  // namespace kestrel::demo_test
