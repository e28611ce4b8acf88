// The empty test, trimming, case changes, comparison without regard to case and padding.
#include "kestrel/text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kestrel/object.hpp"

namespace kestrel {
namespace {

using namespace std::string_literals;

// An Object subclass with nothing of its own, used as the object case for IsEmpty.
class Plain : public Object {
 public:
  static std::shared_ptr<Plain> New() { return std::shared_ptr<Plain>(new Plain()); }
};

struct EmptyCase {
  const char* name;
  Value value;
  bool empty;
};

TEST(IsEmpty, HoldsForEveryKind) {
  Hash filled;
  filled.Set("k", 1);
  // Only space, tab, CR and LF count as blank, so NUL and form feed make a text non-empty. Zero is
  // empty whatever its type or sign. An array is empty only with no elements, even if they are all
  // nil. Closures, handles and objects are never empty, even when built empty.
  const EmptyCase cases[] = {
      {"nil", Value(), true},
      {"false", false, true},
      {"true", true, false},
      {"integer zero", 0, true},
      {"double zero", 0.0, true},
      {"negative zero", -0.0, true},
      {"integer", 7, false},
      {"small fraction", 0.001, false},
      {"empty date", Date(), true},
      {"date", Date::FromYmd(2024, 1, 1), false},
      {"empty text", "", true},
      {"blanks, tabs, CR, LF", " \t\r\n \n", true},
      {"text with a letter", " \t x \n", false},
      {"single NUL", "\0"s, false},
      {"blank then NUL", "  \0"s, false},
      {"form feed is no blank", "\f", false},
      {"empty array", Array(), true},
      {"array of one nil", Array::OfLength(1), false},
      {"empty hash", Hash(), true},
      {"hash with an entry", filled, false},
      {"empty closure", Closure(), false},
      {"empty handle", Handle(), false},
      {"object", Plain::New(), false},
  };
  for (const EmptyCase& c : cases) EXPECT_EQ(IsEmpty(c.value), c.empty) << c.name;
}

struct TrimCase {
  std::string text, ltrim, rtrim, alltrim;
};

TEST(Trim, LeadingTakesAllBlankKindsTrailingOnlyBlanks) {
  // LTrim drops all four blank bytes, RTrim only spaces: "abc \t\r\n  " loses its two trailing
  // spaces and keeps the LF. So AllTrim leaves "abc \t\r\n" unchanged, while "\n\r\t" trims to
  // empty. NUL is no blank and stops both.
  const TrimCase cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {" \t\r\nabc", "abc", " \t\r\nabc", "abc"},
      {"abc \t\r\n", "abc \t\r\n", "abc \t\r\n", "abc \t\r\n"},
      {"abc \t\r\n  ", "abc \t\r\n  ", "abc \t\r\n", "abc \t\r\n"},
      {"\t a b \n", "a b \n", "\t a b \n", "a b \n"},
      {"  a  b  ", "a  b  ", "  a  b", "a  b"},
      {"\0 a "s, "\0 a "s, "\0 a"s, "\0 a"s},
      {" a\0b \0 "s, "a\0b \0 "s, " a\0b \0"s, "a\0b \0"s},
      {"\n\r\t", "", "\n\r\t", ""},
  };
  for (const TrimCase& c : cases) {
    // The text is printed in quotes so its leading and trailing blanks show in a failure.
    EXPECT_EQ(LTrim(c.text), c.ltrim) << '"' << c.text << '"';
    EXPECT_EQ(RTrim(c.text), c.rtrim) << '"' << c.text << '"';
    EXPECT_EQ(AllTrim(c.text), c.alltrim) << '"' << c.text << '"';
  }
}

TEST(IsBlank, AcceptsOnlyTheFourBlankBytes) {
  // The empty text counts as blank.
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(" \t\r\n"));
  EXPECT_FALSE(IsBlank("\v"));
  EXPECT_FALSE(IsBlank(" \0 "s));
}

TEST(Case, ChangesOnlyTheLettersAToZ) {
  // The bytes around the letter ranges ('@' '[' '`' '{') and bytes of UTF-8 and Latin-1
  // letters stay as they are.
  EXPECT_EQ(Upper("abcxyz ABC 019 @[`{"), "ABCXYZ ABC 019 @[`{");
  EXPECT_EQ(Lower("ABCXYZ abc 019 @[`{"), "abcxyz abc 019 @[`{");
  EXPECT_EQ(Upper("stra\xc3\x9f" "e \xe9\xe4"), "STRA\xc3\x9f" "E \xe9\xe4");
  EXPECT_EQ(Lower("\xc3\x89T\xc3\x89 \xc9\xc4"), "\xc3\x89t\xc3\x89 \xc9\xc4");
  // A NUL does not end the text, so bytes after it are still changed.
  EXPECT_EQ(Upper("a\0b"s), "A\0B"s);
  EXPECT_EQ(Upper(""), "");
}

TEST(Case, SingleBytesAndDigits) {
  // All 256 byte values are tried, including those above 0x7F, which are negative where char is
  // signed and fall outside every range tested. Upper- and lower-case letters lie 32 apart.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    EXPECT_EQ(LowerChar(c), upper ? static_cast<char>(byte + 32) : c) << byte;
    EXPECT_EQ(UpperChar(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    EXPECT_EQ(IsDigit(c), c >= '0' && c <= '9') << byte;
    EXPECT_EQ(IsLetter(c), upper || lower) << byte;
  }
}

struct CompareCase {
  std::string a, b;
  int withCase, withoutCase;
};

TEST(CompareTexts, OrdersBytesUnsignedAndFoldsToLowerCase) {
  // "ABC" against "ab" with case: 'A' (0x41) sorts before 'a' (0x61), giving -1. Without case,
  // "abc" against "ab" is a longer text with the same start, giving 1. A NUL counts as a byte, so
  // "a\0" sorts after "a".
  const CompareCase cases[] = {
      {"", "", 0, 0},
      {"abc", "abc", 0, 0},
      {"abc", "ABC", 1, 0},
      {"ab", "abc", -1, -1},
      {"ABC", "ab", -1, 1},
      // "_" (0x5F) lies between the upper-case (0x41..) and lower-case (0x61..) letters:
      // folded to lower case, every letter sorts after it.
      {"_", "A", 1, -1},
      {"_", "a", -1, -1},
      {"A_B", "AB", 1, -1},
      {"[", "a", -1, -1},
      // Bytes above 0x7F are unsigned and never folded.
      {"\xc3\xa9", "z", 1, 1},
      {"\xc3\xa9", "\xc3\x89", 1, 1},
      {"a\0b"s, "a\0B"s, 1, 0},
      {"a\0"s, "a"s, 1, 1},
  };
  for (const CompareCase& c : cases) {
    // Each pair is also compared swapped, which must give the negated result, and EqualsNoCase
    // must agree with a zero result without case.
    EXPECT_EQ(CompareTexts(c.a, c.b, false), c.withCase) << c.a << " / " << c.b;
    EXPECT_EQ(CompareTexts(c.b, c.a, false), -c.withCase) << c.b << " / " << c.a;
    EXPECT_EQ(CompareTexts(c.a, c.b, true), c.withoutCase) << c.a << " / " << c.b;
    EXPECT_EQ(CompareTexts(c.b, c.a, true), -c.withoutCase) << c.b << " / " << c.a;
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.withoutCase == 0) << c.a << " / " << c.b;
  }
}

struct PadCase {
  const char* name;
  std::string result, expected;
};

TEST(Pad, FillsOrCutsToTheLength) {
  // PadL and PadC, like PadR, keep the left part when they cut. PadC puts the odd extra fill byte
  // on the right. PadRightTo only lengthens.
  const PadCase cases[] = {
      {"PadR fills right", PadR("ab", 5), "ab   "},
      {"PadR cuts", PadR("abcdef", 3), "abc"},
      {"PadR fill byte", PadR("7", 3, '0'), "700"},
      {"PadR to zero", PadR("abc", 0), ""},
      {"PadR keeps NUL", PadR("a\0"s, 3), "a\0 "s},
      {"PadL fills left", PadL("ab", 5), "   ab"},
      {"PadL cuts keeping the left part", PadL("abcdef", 3), "abc"},
      {"PadL fill byte", PadL("7", 3, '0'), "007"},
      {"PadC even", PadC("ab", 6, '*'), "**ab**"},
      {"PadC odd puts the extra right", PadC("ab", 5), " ab  "},
      {"PadC cuts keeping the left part", PadC("abcdef", 4), "abcd"},
      {"PadRightTo fills", PadRightTo("a", 3), "a  "},
      {"PadRightTo never shortens", PadRightTo("abcdef", 3), "abcdef"},
      {"exact length unchanged", PadL("abc", 3), "abc"},
  };
  for (const PadCase& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

}  // namespace
}  // namespace kestrel
