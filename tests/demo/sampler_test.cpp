// Whole runs of the demo program against the fixture's server, with the terminal backend.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "sampler_run.hpp"

namespace kestrel::demo_test {
namespace {

constexpr const char* kPresidentTable =
    "CREATE TABLE president (id INT NOT NULL PRIMARY KEY, last_name VARCHAR(12) NOT NULL,"
    " first_name VARCHAR(10) NOT NULL, birth DATE NOT NULL, death DATE NULL,"
    " salary DECIMAL(9,2) NOT NULL, party VARCHAR(20) NOT NULL)";

// `text` followed by blanks up to `width` bytes, as a text column reads padded to its width.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

constexpr const char* kConnected = "[Information]\nConectado...\n[ OK ]\n";
constexpr const char* kMainWindow = "[Main window]\n[ Close ]\n";

TEST_F(SamplerTest, ShowsConnectedThenTheFirstSixColumnsOfEachRowThenTheWindow) {
  Sql(kPresidentTable);
  Sql("INSERT INTO president VALUES"
      " (1, 'Washington', 'George', '1732-02-22', '1799-12-14', 25000.00, 'None'),"
      " (16, 'Lincoln', 'Abraham', '1809-02-12', NULL, 25000.5, 'Republican')");

  const kestrel::testing::CapturedRun run = RunSampler(Settings());

  // Text columns read padded to their width in characters (VARCHAR(12) pads to 12, also in
  // utf8mb4); dates show as dd/mm/yy, the NULL date as the empty date.
  EXPECT_EQ(run.out, std::string(kConnected) +
                         "[Alert]\n"
                         "\n"
                         "1\n" +
                         Padded("Washington", 12) + "\n" + Padded("George", 10) + "\n" +
                         "22/02/32\n"
                         "14/12/99\n"
                         "25000.00\n"
                         "[ OK ]\n"
                         "[Alert]\n"
                         "\n"
                         "16\n" +
                         Padded("Lincoln", 12) + "\n" + Padded("Abraham", 10) + "\n" +
                         "12/02/09\n"
                         "  /  /  \n"
                         "25000.50\n"
                         "[ OK ]\n" +
                         kMainWindow);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(workDir() / "Error.log"));
}

TEST_F(SamplerTest, ShowsEveryColumnOfANarrowTable) {
  Sql("CREATE TABLE president (id INT NOT NULL PRIMARY KEY, born DATE NOT NULL)");
  Sql("INSERT INTO president VALUES (44, '1961-08-04')");

  const kestrel::testing::CapturedRun run = RunSampler(Settings());

  EXPECT_EQ(run.out, std::string(kConnected) + "[Alert]\n\n44\n04/08/61\n[ OK ]\n" + kMainWindow);
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(SamplerTest, AnEmptyTableShowsNoRowBoxesAndThenTheWindow) {
  Sql(kPresidentTable);

  const kestrel::testing::CapturedRun run = RunSampler(Settings());

  EXPECT_EQ(run.out, std::string(kConnected) + kMainWindow);
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(SamplerTest, AFailedConnectionEndsSilently) {
  Sql(kPresidentTable);
  struct Case {
    const char* name;
    std::string setting;
  };
  const Case cases[] = {
      {"wrong password", "KESTREL_DEMO_PASSWORD=not-the-password"},
      {"unknown user", "KESTREL_DEMO_USER=nobody_here"},
      {"no server on the port", "KESTREL_DEMO_PORT=1"},
      {"unknown database", "KESTREL_DEMO_DB=no_such_database_here"},
  };
  for (const Case& c : cases) {
    const kestrel::testing::CapturedRun run = RunSampler(Settings({c.setting}));
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_FALSE(std::filesystem::exists(workDir() / "Error.log")) << c.name;
  }
}

TEST_F(SamplerTest, AMissingTableAfterTheConnectionGoesToTheErrorDialog) {
  const std::string password = kestrel::testing::TestServer().password;

  const kestrel::testing::CapturedRun run = RunSampler(Settings());

  EXPECT_EQ(run.out, std::string(kConnected) + "[Error]\nError MYSQL/1146\nTable '" + dbName() +
                         ".president' doesn't exist \n[ Quit ]\n");
  EXPECT_EQ(run.exit_code, 1);
  const std::string report = ErrorLog();
  EXPECT_NE(report.find("Subsystem: MYSQL\nSubcode: 1146\nDescription: Table '" + dbName() +
                        ".president' doesn't exist"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find(password), std::string::npos);
  EXPECT_EQ(run.out.find(password), std::string::npos);
  EXPECT_EQ(run.err.find(password), std::string::npos);
}

// The window backend under a virtual X server; each box and the window close by
// themselves after a moment. Built only without the sanitizers: FLTK keeps fontconfig
// patterns of the fonts it drew with until the process ends and has no call that frees
// them, and no leak but the embedded server's may be silenced.
#ifndef KESTREL_SANITIZE
TEST_F(SamplerTest, RunsWithRealWindowsUnderXvfb) {
  Sql(kPresidentTable);
  Sql("INSERT INTO president VALUES (1, 'Washington', 'George', '1732-02-22', '1799-12-14',"
      " 25000.00, 'None')");

  const kestrel::testing::CapturedRun run = RunSamplerUnder(
      {KESTREL_XVFB_RUN, "-a"},
      Settings({"KESTREL_GUI_AUTOCLOSE_MS=200"}));

  EXPECT_EQ(run.out, "");  // everything went to windows
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(workDir() / "Error.log"));
}
#endif

}  // namespace
}  // namespace kestrel::demo_test
