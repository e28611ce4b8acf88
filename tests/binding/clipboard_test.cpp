// The locale separators and the process's text clipboard: the separators read whole from
// the calling thread's locale, and the clipboard's open, owner, empty and set rules.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "clipboard.hpp"
#include "kestrel/binding.hpp"
#include "thread_locale.hpp"

namespace kestrel {
namespace {

using kestrel::testing::ThreadLocale;

// A locale that cannot be created on this machine is skipped. The French thousands separator is a
// multibyte character, which checks that the whole separator is returned, not just its first byte.
TEST(LocaleSeparators, AreTheCallingThreadsWholeSeparators) {
  const struct {
    const char* locale;
    const char* decimal;
    const char* thousands;
  } cases[] = {
      {"C", ".", ""},
      {"de_DE.UTF-8", ",", "."},
      {"fr_FR.UTF-8", ",", "\u202F"},  // three bytes in UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ThreadLocale locale(c.locale);
    if (!locale.Made()) continue;
    EXPECT_EQ(GETDECIMALSEP(), c.decimal);
    EXPECT_EQ(GETTHOUSANDSEP(), c.thousands);
  }
}

TEST(LocaleSeparators, FollowEachThreadsOwnLocaleAtEveryCall) {
  ThreadLocale german("de_DE.UTF-8");
  std::string otherThread;
  // A fresh thread has no thread locale of its own, so it sees the process's global locale rather
  // than the test thread's German one.
  std::thread([&] { otherThread = GETDECIMALSEP(); }).join();
  EXPECT_EQ(GETDECIMALSEP(), ",");
  EXPECT_EQ(otherThread, ".");  // the process's global locale is still "C"
  {
    ThreadLocale french("fr_FR.UTF-8");
    EXPECT_EQ(GETTHOUSANDSEP(), "\u202F");
  }
  // Leaving the inner scope restores the German locale, and the next call reflects it at once.
  EXPECT_EQ(GETTHOUSANDSEP(), ".");
}

// Every test leaves the clipboard closed and empty.
class Clipboard : public ::testing::Test {
 protected:
  // The open succeeds only when the clipboard is free or already held by this thread. Emptying and
  // closing then leaves it clear for the next test.
  void TearDown() override {
    if (__OPENCLIPBOARD()) {
      __EMPTYCLIPBOARD();
      __CLOSECLIPBOARD();
    }
  }
};

TEST_F(Clipboard, WithoutAnOpenNothingCanBeEmptiedSetOrClosed) {
  EXPECT_FALSE(__SETCLIPBOARDDATA("text"));
  EXPECT_FALSE(__EMPTYCLIPBOARD());
  EXPECT_FALSE(__CLOSECLIPBOARD());
  // Nothing was ever placed, so there is no text to read.
  EXPECT_FALSE(desktop::ClipboardText());
  ASSERT_TRUE(__OPENCLIPBOARD());
  ASSERT_TRUE(__CLOSECLIPBOARD());
  // A second close without a new open fails, and so does any later set.
  EXPECT_FALSE(__CLOSECLIPBOARD());
  EXPECT_FALSE(__SETCLIPBOARDDATA("late"));
}

// The placed block is the text followed by exactly one zero byte. Nil and non-text values place
// empty text, and a NUL inside the text is kept.
TEST_F(Clipboard, OpenEmptySetClosePlacesTheTextWithOneZeroByte) {
  const struct {
    const char* name;
    Value text;
    std::string block;
  } cases[] = {
      {"text", Value("a\tb\r\n"), std::string("a\tb\r\n\0", 6)},
      {"empty text", Value(""), std::string(1, '\0')},
      {"nil", Value(), std::string(1, '\0')},
      {"no text", Value(42), std::string(1, '\0')},
      {"NUL byte inside", Value(std::string("x\0y", 3)), std::string("x\0y\0", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(__OPENCLIPBOARD());
    EXPECT_TRUE(__EMPTYCLIPBOARD());
    EXPECT_TRUE(__SETCLIPBOARDDATA(c.text));
    EXPECT_TRUE(__CLOSECLIPBOARD());
    EXPECT_EQ(desktop::ClipboardBlock(), c.block);
  }
}

TEST_F(Clipboard, ALongTextIsPlacedWhole) {
  std::string text(20000, 'x');
  // A distinct last character shows that the end of the long text arrives uncut. The 20000
  // characters plus the terminator give a block of 20001 bytes.
  text[19999] = 'z';
  ASSERT_TRUE(__OPENCLIPBOARD());
  ASSERT_TRUE(__EMPTYCLIPBOARD());
  ASSERT_TRUE(__SETCLIPBOARDDATA(text));
  ASSERT_TRUE(__CLOSECLIPBOARD());
  const auto block = desktop::ClipboardBlock();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), 20001u);
  EXPECT_EQ(desktop::ClipboardText(), text);
}

// Only a numeric window argument becomes the owner, cut to a whole number (77.9 becomes 77); a
// text or no argument gives no owner.
TEST_F(Clipboard, TheOwnerIsTheWindowOfTheOpenThatEmptiedIt) {
  const struct {
    const char* name;
    Value window;
    std::optional<std::int64_t> owner;
  } cases[] = {
      {"no argument", Value(), std::nullopt},
      {"a text", Value("window"), std::nullopt},
      {"a number", Value(4660), 4660},
      {"a fraction", Value(77.9), 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(__OPENCLIPBOARD(c.window));
    ASSERT_TRUE(__EMPTYCLIPBOARD());
    EXPECT_EQ(desktop::ClipboardOwner(), c.owner);
    ASSERT_TRUE(__CLOSECLIPBOARD());
  }
}

TEST_F(Clipboard, OpenEmptyCloseClearsWhatWasPlacedAndASetReplacesIt) {
  ASSERT_TRUE(__OPENCLIPBOARD(100));
  // The holding thread may open again, and a second set replaces the first even without an empty
  // in between.
  ASSERT_TRUE(__OPENCLIPBOARD());  // the holding thread opens again
  EXPECT_TRUE(__SETCLIPBOARDDATA("first"));
  EXPECT_TRUE(__SETCLIPBOARDDATA("second"));  // without an empty in between
  ASSERT_TRUE(__CLOSECLIPBOARD());
  EXPECT_EQ(desktop::ClipboardText(), "second");
  // An open, empty and close with no set leaves no text.
  ASSERT_TRUE(__OPENCLIPBOARD());
  ASSERT_TRUE(__EMPTYCLIPBOARD());
  ASSERT_TRUE(__CLOSECLIPBOARD());
  EXPECT_FALSE(desktop::ClipboardText());
}

TEST_F(Clipboard, AnotherThreadCannotUseItWhileOneHoldsItOpen) {
  ASSERT_TRUE(__OPENCLIPBOARD());
  bool opened = true, emptied = true, set = true, closed = true;
  // While the test thread holds the clipboard, every call from another thread fails, and the
  // clipboard stays open.
  std::thread([&] {
    opened = __OPENCLIPBOARD();
    emptied = __EMPTYCLIPBOARD();
    set = __SETCLIPBOARDDATA("intruder");
    closed = __CLOSECLIPBOARD();
  }).join();
  EXPECT_FALSE(opened);
  EXPECT_FALSE(emptied);
  EXPECT_FALSE(set);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(desktop::ClipboardIsOpen());
  ASSERT_TRUE(__CLOSECLIPBOARD());
  // Once it is closed, another thread can open and close it.
  std::thread([&] {
    opened = __OPENCLIPBOARD();
    closed = __CLOSECLIPBOARD();
  }).join();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace kestrel
