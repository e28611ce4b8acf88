// Field access: conversion by type letter, NULL, padding, BIT values, writes, names and the
// column properties.
#include <string>
#include <vector>

#include "kestrel/date.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

// Restores a library setting at the end of a test.
class SettingGuard {
 public:
  using Setter = bool (*)(const Value&);
  // The setter is given the new value and its result is kept as the setting to restore, so the
  // setter must return the value it had before the call.
  SettingGuard(Setter setter, bool value) : setter_(setter), previous_(setter(value)) {}
  // Writes the kept value back through the same setter, so a failing assertion cannot leave the
  // setting changed for later tests.
  ~SettingGuard() { setter_(previous_); }
  // Copying is removed so that only one guard restores a given setting, and it does so once.
  SettingGuard(const SettingGuard&) = delete;
  SettingGuard& operator=(const SettingGuard&) = delete;

 private:
  Setter setter_;
  bool previous_;
};

class FieldsTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // Row 1 holds NULL in every column but the key, and row 2 holds one value per type. The BIT
    // literal has a high byte of 1 and a low byte of 1, so it reads as 1 * 256 + 1 = 257.
    Sql("CREATE TABLE typed (id INT PRIMARY KEY, c VARCHAR(10) NULL, n DECIMAL(8,2) NULL, l TINYINT(1) NULL,"
        " d DATE NULL, m TEXT NULL, t TIMESTAMP NULL DEFAULT NULL, u POINT NULL, b BIT(16) NULL);"
        "INSERT INTO typed VALUES (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (2, 'abc', 12.50, 1, '2024-02-29', 'memo text', '2024-01-02 03:04:05', POINT(1, 2), b'0000000100000001');");
  }

  // True only for a text value that is exactly `width` long and that IsBlank accepts, so a value
  // padded to the wrong width fails.
  static bool BlankOf(const Value& value, std::size_t width) {
    return value.IsText() && value.AsText().size() == width && IsBlank(value.AsText());
  }
};

TEST_F(FieldsTest, NullReadsAsTheEmptyValueOfEachTypeLetter) {
  auto q = Open("SELECT c, n, l, d, m, t, u, b FROM typed WHERE id = 1");
  ASSERT_EQ(q->FCount(), 8);
  // The letters follow the table's declared types in column order. The BIT column gives N, like a
  // number, not a letter of its own.
  EXPECT_EQ(q->FieldType(1) + q->FieldType(2) + q->FieldType(3) + q->FieldType(4) + q->FieldType(5) +
                q->FieldType(6) + q->FieldType(7) + q->FieldType(8),
            "CNLDMTUN") << "a BIT(16) holds numbers";
  // Each column is read by position and by name, and both lookups must give the same empty value.
  for (const Value& field : {Value(1), Value("c")}) EXPECT_TRUE(BlankOf(q->FieldGet(field), 10));
  for (const Value& field : {Value(2), Value("n")}) EXPECT_EQ(q->FieldGet(field), Value(0));
  for (const Value& field : {Value(3), Value("l")}) EXPECT_EQ(q->FieldGet(field), Value(false));
  for (const Value& field : {Value(4), Value("d")}) EXPECT_EQ(q->FieldGet(field), Value(Date()));
  for (const Value& field : {Value(5), Value("m")}) EXPECT_EQ(q->FieldGet(field), Value(""));
  // A NULL TIMESTAMP reads as 19 blanks, the length of a value such as "2024-01-02 03:04:05".
  for (const Value& field : {Value(6), Value("t")}) EXPECT_TRUE(BlankOf(q->FieldGet(field), 19));
  // A POINT has no empty value of its own, so it reads as nil.
  for (const Value& field : {Value(7), Value("u")}) EXPECT_TRUE(q->FieldGet(field).IsNil());
  for (const Value& field : {Value(8), Value("b")}) EXPECT_EQ(q->FieldGet(field), Value(0));
  // Reading NULLs is not a failure: none of these reads reports a code.
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(FieldsTest, ValuesConvertByTypeLetter) {
  auto q = Open("SELECT c, n, l, d, m, t, u, b FROM typed WHERE id = 2");
  EXPECT_EQ(q->FieldGet("c").AsText(), PadRightTo("abc", 10));
  const Value n = q->FieldGet("n");
  // The DECIMAL(8,2) value keeps its scale, so 12.50 comes back with 2 decimals.
  EXPECT_EQ(n.AsNumber().AsDouble(), 12.5);
  EXPECT_EQ(n.AsNumber().Decimals(), 2);
  EXPECT_EQ(q->FieldGet("l"), Value(true));
  EXPECT_EQ(q->FieldGet("d"), Value(Date::FromYmd(2024, 2, 29)));
  EXPECT_EQ(q->FieldGet("m"), Value("memo text"));
  EXPECT_EQ(q->FieldGet("t").AsText(), "2024-01-02 03:04:05");
  EXPECT_TRUE(q->FieldGet("u").IsNil());
  EXPECT_EQ(q->FieldGet("b"), Value(257)) << "a BIT(16) holds numbers also while the logical setting is on";
  EXPECT_EQ(q->aRowOriginal.AsArray()[1], Value("abc")) << "the fetched row is neither converted nor padded";
}

TEST_F(FieldsTest, BitValuesReadAsTheirBigEndianNumber) {
  // Turns the logical setting off for this test only. The guard restores it when the test ends.
  SettingGuard logical(K_LOGICALVALUE, false);
  auto q = Open("SELECT b, l FROM typed ORDER BY id");
  EXPECT_EQ(q->FieldType("b"), "N");
  EXPECT_EQ(q->FieldGet(1), Value(0));
  q->Skip();
  EXPECT_EQ(q->FieldGet(1), Value(257));
  EXPECT_EQ(q->FieldGet("b"), Value(257));
  // With the logical setting off, the TINYINT(1) column reads as the number 1 instead of true.
  EXPECT_EQ(q->FieldGet("l"), Value(1));
}

// Past the signed 64-bit range a BIT(64) value keeps every digit, on display and in SQL.
TEST_F(FieldsTest, AWideBitValueKeepsItsExactDigits) {
  SettingGuard logical(K_LOGICALVALUE, false);
  // The three rows are 64 ones (2^64 - 1 = 18446744073709551615), a one followed by 63 zeros (2^63
  // = 9223372036854775808), and a zero followed by 63 ones (2^63 - 1 = 9223372036854775807).
  // Ordered by b, they match `expected`.
  Sql("CREATE TABLE wide (b BIT(64)); INSERT INTO wide VALUES (b'" + std::string(64, '1') + "'), (b'1" +
      std::string(63, '0') + "'), (b'0" + std::string(63, '1') + "')");
  auto q = Open("SELECT b FROM wide ORDER BY b");
  const std::vector<std::string> expected = {"9223372036854775807", "9223372036854775808", "18446744073709551615"};
  for (const std::string& digits : expected) {
    SCOPED_TRACE(digits);
    const Value b = q->FieldGet("b");
    // The displayed text and the SQL literal built with type letter N must both give every digit,
    // including the values above the signed 64-bit maximum.
    EXPECT_EQ(AllTrim(Str(b.AsNumber())), digits);
    EXPECT_EQ(CLIPVALUE2SQL(b, "N"), digits);
    q->Skip();
  }
}

TEST_F(FieldsTest, PaddingFollowsTheSettingAndTheWidestValue) {
  // In row 1, c is NULL, so CONCAT gives NULL for `wide`. In row 2 it gives "abc" followed by 50
  // x's.
  auto q = Open("SELECT c, m, CONCAT(c, REPEAT('x', 50)) AS wide FROM typed ORDER BY id");
  EXPECT_TRUE(BlankOf(q->FieldGet(1), 10));
  q->Skip();
  EXPECT_EQ(q->FieldGet("m"), Value("memo text")) << "memo values are never padded";
  // The test accepts either the declared length or the value in slot 6 of the third column's
  // description as the padded width, whichever is larger.
  const std::int64_t wideWidth = std::max(q->FieldLen("wide"), q->aStructure.AsArray()[3].AsArray()[6].AsNumber().AsInt());
  EXPECT_EQ(q->FieldGet("wide").AsText(), PadRightTo("abc" + std::string(50, 'x'), static_cast<std::size_t>(wideWidth)));
  {
    // Inside this block, text is read without padding. The guard turns padding back on at the
    // closing brace.
    SettingGuard padding(K_SETPADRIGHT, false);
    EXPECT_EQ(q->FieldGet(1), Value("abc"));
    q->Skip(-1);
    // Back on row 1, the NULL text column reads as an empty string rather than 10 blanks.
    EXPECT_EQ(q->FieldGet("c"), Value(""));
  }
  EXPECT_TRUE(BlankOf(q->FieldGet("c"), 10)) << "the setting is read at every conversion";
}

TEST_F(FieldsTest, FieldPutKeepsTheKindAndStoresTextTrimmed) {
  auto q = Open("SELECT c, n, d FROM typed WHERE id = 2");
  // The value returned is the value that was stored, with blanks trimmed from both ends.
  EXPECT_EQ(q->FieldPut("c", "  O'Brien  "), Value("O'Brien"));
  EXPECT_EQ(q->FieldGet("C").AsText(), PadRightTo("O'Brien", 10)) << "by name: the edited value, padded";
  EXPECT_EQ(q->FieldGet(1), Value(PadRightTo("abc", 10))) << "by position: the row as fetched";
  // hOldRow keeps the row as it was before the edit, padded like a read.
  EXPECT_EQ(q->hOldRow.Get("_c").AsText(), PadRightTo("abc", 10));
  EXPECT_TRUE(TakeCodes().empty());

  // A number into the text column and a text into the numeric column are both refused with nil,
  // and each refusal reports 9026. The edited "O'Brien" stays.
  EXPECT_TRUE(q->FieldPut("c", 5).IsNil());
  EXPECT_TRUE(q->FieldPut(2, "12").IsNil());
  EXPECT_EQ(TakeCodes(), (std::vector<int>{9026, 9026}));
  EXPECT_EQ(RTrim(q->FieldGet("c").AsText()), "O'Brien");
  // Values of the column's own kind are stored and returned unchanged.
  EXPECT_EQ(q->FieldPut(2, 7), Value(7));
  EXPECT_EQ(q->FieldPut("d", Date::FromYmd(2000, 1, 1)), Value(Date::FromYmd(2000, 1, 1)));
  // The query has 3 columns, so position 9 is out of range.
  EXPECT_TRUE(q->FieldPut(9, 1).IsNil());
  EXPECT_TRUE(TakeCodes().empty()) << "a position out of range stores and reports nothing";

  auto none = Open("SELECT c, n FROM typed WHERE id = 99");
  // With no row loaded, the buffer holds nil and has no kind to keep, so the text is accepted for
  // the numeric column.
  EXPECT_EQ(none->FieldPut("n", "any kind"), Value("any kind")) << "a nil buffer takes any kind";
}

// Widths count characters, and so does padding, UTF-8 text by its code points; the
// column descriptions keep the server's byte lengths.
TEST_F(FieldsTest, WidthsAndPaddingCountCharacters) {
  Sql("CREATE TABLE wide (u VARCHAR(20) CHARACTER SET utf8mb4, l VARCHAR(20) CHARACTER SET latin1,"
      " b VARBINARY(20), f CHAR(5) CHARACTER SET utf8mb4);"
      "INSERT INTO wide VALUES (_utf8mb4 x'4dc3bc6c6c6572', 'plain', 'bin', _utf8mb4 x'f09f9982');");
  struct Case {
    const char* column;
    std::int64_t width;
    std::string padded;
  };
  const Case cases[] = {
      {"u", 20, "M\xc3\xbcller" + std::string(14, ' ')},
      {"l", 20, "plain" + std::string(15, ' ')},
      {"b", 20, "bin" + std::string(17, ' ')},
      {"f", 5, "\xf0\x9f\x99\x82" + std::string(4, ' ')},
  };
  auto q = Open("SELECT u, l, b, f FROM wide");
  // Each column is checked four ways: its width, a read by name, a read by position (i + 1), and
  // the hRow buffer under "_" plus its name.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.column);
    EXPECT_EQ(q->FieldLen(c.column), c.width);
    EXPECT_EQ(q->FieldGet(c.column), Value(c.padded));
    EXPECT_EQ(q->FieldGet(static_cast<int>(i) + 1), Value(c.padded));
    EXPECT_EQ(q->hRow.Get(std::string("_") + c.column), Value(c.padded));
  }
  // A VARCHAR(20) in utf8mb4 allows up to four bytes per character, so the server describes it as
  // 20 * 4 = 80 bytes.
  EXPECT_EQ(q->aStructure.AsArray()[1].AsArray()[5], Value(80)) << "the description keeps the byte length";
  // The expected text is the input plus 19 spaces, so the two-byte input counts as one of the 20
  // characters.
  EXPECT_EQ(q->VerifyValue(1, "\xc3\xa9"), Value("\xc3\xa9" + std::string(19, ' ')));
}

// Texts that an escape would change come back from the buffer exactly as they were put,
// through FieldPut and through the column property alike.
TEST_F(FieldsTest, WrittenTextsReadBackUnescaped) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The NUL case passes its length (4) explicitly, because building it from a plain C string would
  // stop at the NUL byte.
  const Case cases[] = {
      {"single quote", "O'Brien"},   {"double quote", "say \"hi\""}, {"backslash", "C:\\temp\\n"},
      {"line feed", "two\nlines"}, {"NUL byte", std::string("nu\0l", 4)}, {"Ctrl+Z", "end\x1a"},
  };
  auto q = Open("SELECT m FROM typed WHERE id = 2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text goes in through FieldPut and comes back through FieldGet, the hRow buffer, an
    // assignment through the "_m" property, and a read of the "m" property. It must match at every
    // step. TEXT values are not padded.
    EXPECT_EQ(q->FieldPut("m", c.text), Value(c.text));
    EXPECT_EQ(q->FieldGet("m"), Value(c.text));
    EXPECT_EQ(q->hRow.Get("_m"), Value(c.text));
    EXPECT_EQ(q->Send("_m", {Value(c.text)}), Value(c.text));
    EXPECT_EQ(q->Send("m"), Value(c.text));
  }
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(FieldsTest, NamesAreMatchedWithoutCaseButWithBlanks) {
  auto q = Open("SELECT c, n FROM typed WHERE id = 2");
  // "N" finds column n regardless of case. " n" keeps its leading blank and matches nothing, so it
  // gives 0.
  EXPECT_EQ(q->FieldPos("N"), 2);
  EXPECT_EQ(q->FieldPos(" n"), 0);
  // This failed read and the failed FieldPos above report one 9012 each.
  EXPECT_TRUE(q->FieldGet(" c").IsNil());
  EXPECT_EQ(TakeCodes(), (std::vector<int>{9012, 9012}));
  EXPECT_TRUE(q->FieldGet("nosuch").IsNil());
  // A read by an unknown name reports two codes, 9012 then 9013.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{9012, 9013}));
  // Lookup failures go only to the code list, never to `errors`.
  EXPECT_EQ(errors.size(), 0u);
}

// Names are read again and again in column order, so a lookup tries the column after the
// one found last first, and knows a name value it has seen there by its shared bytes.
// Whatever the order and whatever happened to the name value, the name decides.
TEST_F(FieldsTest, ANameValueFindsTheColumnItNamesNow) {
  auto q = Open("SELECT id, c, n FROM typed WHERE id = 2");
  Value name("c");
  const Value copy = name;
  // Reading column 1 before each lookup makes column 2, c, the column that is tried first.
  EXPECT_EQ(q->FieldGet("id"), Value(2));
  EXPECT_EQ(q->FieldGet(name), Value("abc       "));
  EXPECT_EQ(q->FieldGet("id"), Value(2));
  EXPECT_EQ(q->FieldGet(copy), Value("abc       ")) << "a copy shares the bytes that found the column";
  EXPECT_EQ(q->FieldGet("id"), Value(2));
  name.Text() = "n";  // the bytes are shared with the copy and the lookup: the write makes new ones
  EXPECT_EQ(q->FieldPos(name), 3) << "the column tried first is c, but the name is n now";
  // The copy still holds its own "c" bytes, so it still finds column 2.
  EXPECT_EQ(q->FieldPos(copy), 2);
  EXPECT_EQ(q->FieldPos("id"), 1);
  name.Text() = "nosuch";
  EXPECT_EQ(q->FieldPos(name), 0);
  // Only the lookup of "nosuch" failed, so exactly one 9012 is reported.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{9012}));
}

// A column whose name is blank is never found by name, also not when it is the column a
// lookup tries first; the column after it still is.
TEST_F(FieldsTest, ABlankColumnNameIsFoundNeitherFirstNorBySearch) {
  auto q = Open("SELECT n AS ' ', c FROM typed WHERE id = 2");
  const std::string blank = q->FieldName(1);
  ASSERT_TRUE(IsBlank(blank)) << "the server may shorten the blank alias, never fill it";
  // The second round repeats the lookups after c has been found, so the blank name fails no matter
  // which column is tried first.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(q->FieldPos(blank), 0) << round;
    EXPECT_EQ(q->FieldPos("c"), 2) << round;
  }
  // One failure is reported per round, from the blank name.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{9012, 9012}));
}

TEST_F(FieldsTest, MetadataGivesNeutralValuesOutOfRange) {
  auto q = Open("SELECT c, n FROM typed");
  EXPECT_EQ(q->FieldName(2), "n");
  EXPECT_EQ(q->FieldDec("n"), 2);
  EXPECT_EQ(q->FieldLen(1), 10);
  // The server type number of the VARCHAR column is returned as is.
  EXPECT_EQ(q->FieldMySqlType(1), Value(253));
  // Positions 0 and 3 are outside the two columns. FieldType, FieldLen and FieldMySqlType give
  // neutral values there and report nothing.
  EXPECT_EQ(q->FieldType(0), "U");
  EXPECT_EQ(q->FieldLen(0), 0);
  EXPECT_EQ(q->FieldMySqlType(3), Value("U"));
  EXPECT_TRUE(TakeCodes().empty());
  EXPECT_EQ(q->FieldName(0), "");
  EXPECT_EQ(q->FieldType("nosuch"), "U");
  // FieldName at position 0 reports 9011, and FieldType with an unknown name reports 9012.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{9011, 9012}));
}

TEST_F(FieldsTest, DuplicateNamesHoldTheLaterValue) {
  auto q = Open("SELECT c AS x, n AS x FROM typed WHERE id = 2");
  // FieldPos returns the first column named x. The hRow buffer, however, is filled column by
  // column, so the later numeric value overwrites the text, and a read by name sees 12.5.
  EXPECT_EQ(q->FieldPos("x"), 1);
  EXPECT_EQ(q->hRow.Get("_x").AsNumber().AsDouble(), 12.5);
  EXPECT_EQ(q->FieldGet("x").AsNumber().AsDouble(), 12.5);
}

TEST_F(FieldsTest, ColumnsAnswerAsProperties) {
  // Aliasing id as cargo makes the column share its name with the Cargo member.
  auto q = Open("SELECT c, n, id AS cargo FROM typed WHERE id = 2");
  // A property read with a column name, in any case, gives the same padded value as FieldGet.
  EXPECT_EQ(q->Send("C"), Value(PadRightTo("abc", 10)));
  // A leading "_" makes the send an assignment to column n. It returns the value stored.
  EXPECT_EQ(q->Send("_n", {Value(99)}), Value(99));
  EXPECT_EQ(q->FieldGet("n"), Value(99));
  EXPECT_EQ(q->Send("_n", {Value()}), Value(99)) << "assigning nil reads the column";
  q->Cargo = "mine";
  EXPECT_EQ(q->Send("cargo"), Value("mine")) << "members answer before columns";
  EXPECT_EQ(q->Send("RecCount"), Value(1));

  EXPECT_TRUE(q->Send("NoSuch").IsNil());
  EXPECT_TRUE(q->Send("_NoSuch", {Value(1)}).IsNil());
  // An unknown name raises an error through `errors`, both for a read and for an assignment.
  ASSERT_EQ(errors.size(), 2u);
  for (const Error& error : errors) {
    EXPECT_EQ(error.subSystem, "BASE");
    EXPECT_EQ(error.severity, 2);
    EXPECT_EQ(error.description, "Message not found");
    EXPECT_EQ(error.operation, "TKESTRYLQRY: nosuch");
  }
  // A read reports subcode 1004, and an assignment reports 1005.
  EXPECT_EQ(errors[0].subCode, 1004);
  EXPECT_EQ(errors[1].subCode, 1005);
}

TEST_F(FieldsTest, VerifyValueConvertsForAColumn) {
  auto q = Open("SELECT c, n, l, d FROM typed WHERE id = 2");
  // The leading blank and the trailing letters are ignored. The number becomes 3.25 with 2
  // decimals.
  EXPECT_EQ(q->VerifyValue(2, " 3.25xyz"), Value(Number::Real(3.25, 2)));
  EXPECT_EQ(q->VerifyValue(3, "0"), Value(false));
  EXPECT_EQ(q->VerifyValue(4, "1999-12-31"), Value(Date::FromYmd(1999, 12, 31)));
  // The free function, given the query as a value and a column position, converts the same way as
  // the method.
  EXPECT_EQ(VERIFYVALUE(Value(q), 1, "z"), Value(PadRightTo("z", 10)));
  // Position 9 is past the four columns, so nothing is converted.
  EXPECT_TRUE(q->VerifyValue(9, "z").IsNil());
}

}  // namespace
}  // namespace kestrel::testing
