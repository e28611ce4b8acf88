/*
 * Checks the message boxes' text: WqoutText's joining of values, plus the framed output and line
 * input of the terminal backend when no display is set. In SetUp the fixture swaps cout and cin
 * for string streams, and in TearDown it puts the old buffers back. Each test then sees what the
 * boxes printed and what input they left unread.
 */
#include "message_box.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "kestrel/date_format.hpp"
#include "twindow.hpp"

namespace kestrel::gui {
namespace {

TEST(WqoutText, PutsEachValueOnALineAfterALeadingLineBreak) {
  const std::string previousFormat = SetDateFormat("dd/mm/yy");
  const Array values{Value(1), Value("George"), Value(Date::FromYmd(1732, 2, 22)), Value(true),
                     Value()};
  // Each value follows its own CR LF, the first one included, and the date reads in dd/mm/yy; an
  // empty array gives "".
  EXPECT_EQ(WqoutText(values), "\r\n1\r\nGeorge\r\n22/02/32\r\n.T.\r\nNIL");
  EXPECT_EQ(WqoutText(Array()), "");
  SetDateFormat(previousFormat);
}

// Runs the kit's terminal backend with `input` on its standard input and keeps what it
// prints and what it left unread.
class TerminalBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DISPLAY", "", 1);  // no display: the kit chooses the terminal backend
    oldOut_ = std::cout.rdbuf(out_.rdbuf());
    oldIn_ = std::cin.rdbuf(in_.rdbuf());
  }
  void TearDown() override {
    std::cout.rdbuf(oldOut_);
    std::cin.rdbuf(oldIn_);
  }
  void Input(const std::string& text) { in_.str(text); }
  std::string Printed() const { return out_.str(); }
  std::string Unread() {
    std::string rest;
    // Reading up to a NUL, which the input never holds, takes everything that is left.
    std::getline(in_, rest, '\0');
    return rest;
  }

 private:
  std::ostringstream out_;
  std::istringstream in_;
  std::streambuf* oldOut_ = nullptr;
  std::streambuf* oldIn_ = nullptr;
};

TEST_F(TerminalBackendTest, PrintsEachBoxFramedAndWaitsForOneLineOfInput) {
  // Each box reads one line: the first takes the empty line, the second takes "second", and
  // "third" stays unread.
  Input("\nsecond\nthird\n");
  MSGINFO("Conectado...");
  EXPECT_EQ(Printed(), "[Information]\nConectado...\n[ OK ]\n");
  WQOUT(Array{Value("a"), Value(2)});
  EXPECT_EQ(Printed(), "[Information]\nConectado...\n[ OK ]\n[Alert]\n\na\n2\n[ OK ]\n");
  EXPECT_EQ(Unread(), "third\n");
}

TEST_F(TerminalBackendTest, MainWindowWaitsForEnterAndEndOfInputGoesOn) {
  // With no input the window and the box each meet end of input and go on, so the test doesn't
  // hang.
  Input("");
  TWindow::New()->Activate();
  NMSGBOX("", "Alert");
  EXPECT_EQ(Printed(), "[Main window]\n[ Close ]\n[Alert]\n[ OK ]\n");
}

}  // namespace
}  // namespace kestrel::gui
