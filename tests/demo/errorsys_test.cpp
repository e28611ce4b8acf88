/*
 * Runs ERRORSYS in a death test and checks what it leaves behind: the dialog text, the exit status
 * 1, and the Error.log report in the working directory. Before each test the fixture moves into a
 * scratch directory, and afterwards it moves back, so the report lands there. An empty DISPLAY
 * makes the kit print the dialog as text.
 */
#include "errorsys.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "scratch_dir.hpp"

namespace kestrel::gui {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs in a fresh working directory, without a display.
class ErrorSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DISPLAY", "", 1);
    previous_ = std::filesystem::current_path();
    // The report is written to the current directory, so this must run before ERRORSYS.
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
  }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  kestrel::testing::ScratchDir dir_{"kestrel-errorsys"};
  std::filesystem::path previous_;
};

TEST_F(ErrorSysTest, WritesTheReportShowsTheDialogAndEndsWithStatusOne) {
  const Error error("MYSQL", 1146, "Table 'shop.president' doesn't exist", "SELECT");
  // The block runs in a child process. With cin emptied, the dialog's wait for input ends at once,
  // and cout is sent to cerr because EXPECT_EXIT matches its pattern against the child's standard
  // error.
  EXPECT_EXIT(
      {
        std::istringstream noInput;
        std::cin.rdbuf(noInput.rdbuf());
        std::cout.rdbuf(std::cerr.rdbuf());  // the dialog, where the death test reads it
        ERRORSYS(error);
      },
      ::testing::ExitedWithCode(1),
      "\\[Error\\]\nError MYSQL/1146\nTable 'shop.president' doesn't exist\nSELECT\n\\[ Quit \\]\n");

  const std::string report = ReadFile(dir() / "Error.log");
  const std::size_t firstLineEnd = report.find('\n');
  ASSERT_NE(firstLineEnd, std::string::npos) << report;
  const std::string dateLine = report.substr(0, firstLineEnd);
  // The date and time change from run to run, so only the line's length (that of a sample of the
  // same shape) and its two labels are checked.
  EXPECT_EQ(dateLine.size(), std::string("Date: 12/16/25  Time: 14:03:52").size()) << dateLine;
  EXPECT_TRUE(dateLine.starts_with("Date: ")) << dateLine;
  EXPECT_NE(dateLine.find("  Time: "), std::string::npos) << dateLine;
  // After the date line, the report holds the error's four parts, one labelled line each.
  EXPECT_EQ(report.substr(firstLineEnd + 1),
            "Subsystem: MYSQL\n"
            "Subcode: 1146\n"
            "Description: Table 'shop.president' doesn't exist\n"
            "Operation: SELECT\n");
}

}  // namespace
}  // namespace kestrel::gui
