// Finding, locating and seeking rows of the stored result, and IsEqual: key texts by type
// letter, prefixes over several columns, NULLs, sorted ranges in both directions, and
// keys that hold quotes, backslashes, line breaks or characters beyond ASCII.
#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/date.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

// Six people: Smithson sorts before Smith and there is a lower-case smith, for checks on prefixes
// and letter case. Row 5 has a NULL name; row 6 is NULL in every column but id.
class SearchTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    Sql("CREATE TABLE people (id INT PRIMARY KEY, name VARCHAR(30) NULL, city VARCHAR(30) NULL, age INT NULL);"
        "INSERT INTO people VALUES (1, 'Jones', 'Berlin', 50), (2, 'Smithson', 'Paris', 5),"
        " (3, 'Smith', 'Bern', 512), (4, 'smith', 'Berlin', 7), (5, NULL, 'Bergen', 45),"
        " (6, NULL, NULL, NULL);");
  }

  // Names come back padded to the VARCHAR width, so they are trimmed before comparing.
  std::string Name(TKestrelQry& q) { return RTrim(q.FieldGet("name").AsText()); }
};

// ---- Key texts ---------------------------------------------------------------------------

struct KeyCase {
  const char* label;
  const char* field;
  // The value handed to Find, before conversion; Find replaces it with the key text.
  Value value;
  std::string key;         // what the caller's value array holds afterwards
  std::int64_t record;     // what Find gives for it
};

TEST_F(SearchTest, FindTurnsEachValueIntoTheTextTheResultHolds) {
  Sql("CREATE TABLE kinds (id INT PRIMARY KEY, n INT, d DECIMAL(8,2), dt DATE, c VARCHAR(20), m TEXT,"
      " l TINYINT(1), ts TIMESTAMP NULL DEFAULT NULL, b BIT(1));"
      "INSERT INTO kinds VALUES"
      " (1, 50, 2.50, '2024-03-09', 'Smith', 'it''s \\\\ \\n x', 1, '2024-03-09 10:11:12', b'1'),"
      " (2, 5, 12.25, '2023-01-01', 'Jones', 'plain', 0, '2023-01-01 00:00:00', b'0');");
  // Each case gives one value and one field. For example, 5 for n gives the key "5", which begins
  // "50" on row 1. "007" becomes "7", which begins neither 50 nor 5. Number::Real(12.25, 2) gives
  // "12.25" for row 2, and 2.5 gives "2.5", a prefix of row 1's 2.50. A blank text or nil becomes
  // "NULL", which no row holds. A memo's leading space is kept, so " plain" fails.
  const std::vector<KeyCase> cases = {
      {"a number matches texts it begins", "n", 5, "5", 1},
      {"a number text is read as a number", "n", "007", "7", 0},
      {"nil for a number is NULL", "n", Value(), "NULL", 0},
      {"decimals the value carries", "d", Number::Real(12.25, 2), "12.25", 2},
      {"a double's own decimals", "d", 2.5, "2.5", 1},
      {"a date as year-month-day", "dt", Date::FromYmd(2023, 1, 1), "2023-01-01", 2},
      {"a text trimmed", "c", "  Jones ", "Jones", 2},
      {"a blank text is NULL", "c", "  ", "NULL", 0},
      {"a memo as stored, quote backslash newline", "m", "it's \\ \n", "it's \\ \n", 1},
      {"a memo not trimmed", "m", " plain", " plain", 0},
      {"false", "l", false, "0", 2},
      {"a logical's text by its number", "l", "1", "1", 1},
      {"a timestamp's date", "ts", Date::FromYmd(2023, 1, 1), "2023-01-01", 2},
      {"a timestamp's text", "ts", "2024-03-09 10:11   ", "2024-03-09 10:11", 1},
      {"a bit's raw byte, true", "b", true, std::string("\x01", 1), 1},
      {"a bit's raw byte, false", "b", false, std::string("\x00", 1), 2},
  };
  // SELECT * gives the columns in table order, so each field name resolves to a position from 1 to
  // 9.
  auto q = Open("SELECT * FROM kinds ORDER BY id");
  for (const KeyCase& c : cases) {
    Array values{c.value};
    Array fields{c.field};
    // With lRefresh false, Find rewrites the value to its key and the field name to its position.
    // The second call runs on these converted arrays and must give the same record and leave the
    // key as it is.
    EXPECT_EQ(q->Find(values, fields, Value(), Value(), false), c.record) << c.label;
    EXPECT_EQ(values[1], Value(c.key)) << c.label;
    EXPECT_EQ(fields[1], Value(q->FieldPos(c.field))) << c.label;
    EXPECT_EQ(q->Find(values, fields, Value(), Value(), false), c.record) << c.label << ", searched again";
    EXPECT_EQ(values[1], Value(c.key)) << c.label << ", converted again";
  }
  // Hits on row 2 were reported but not moved to, so the cursor is still on record 1.
  EXPECT_EQ(q->RecNo(), 1) << "lRefresh false never moves";
  EXPECT_TRUE(TakeCodes().empty());
}

// A FLOAT or DOUBLE column holds its values in the server's own form ("1e300", not the
// "1e+300" of a literal): a number read from a row finds that row again by Find, Locate
// and Seek, and its key text is the text the row holds.
TEST_F(SearchTest, FloatingPointKeysAreTheNumbersTheRowsHold) {
  // Values at the edges of the DOUBLE and FLOAT ranges and values with long mantissas. Each check
  // uses the value the row itself returns, never the literal.
  Sql("CREATE TABLE reals (id INT PRIMARY KEY, d DOUBLE, f FLOAT);"
      "INSERT INTO reals VALUES (1, 1e300, 3.4e38), (2, 1e20, 1e20), (3, 1e15, 1e15), (4, 1e14, 123456789),"
      " (5, 2.2250738585072014e-308, 1.17549435e-38), (6, 1.2345678901234568e17, 1e-20),"
      " (7, 1234567890123456.8, 2.5), (8, 0.000000000000012345, 1e-15), (9, 1e-16, -1e-16), (10, -1e-7, 0.1),"
      " (11, 9999999999999998, -3.5e-7)");
  auto q = Open("SELECT id, d, f FROM reals ORDER BY id");
  // For every row and both columns, the number FieldGet returns must lead back to its row by Find,
  // Locate and Seek, both plain and soft. Find's key must equal the text in aRowOriginal.
  for (std::int64_t row = 1; row <= q->RecCount(); ++row) {
    q->GoTo(row);
    const Array stored = q->aRowOriginal.AsArray();
    for (const char* field : {"d", "f"}) {
      SCOPED_TRACE(std::string(field) + " " + stored[q->FieldPos(field)].AsText());
      const Value number = q->FieldGet(field);
      Array values{number};
      Array fields{field};
      EXPECT_EQ(q->Find(values, fields, Value(), Value(), false), row);
      EXPECT_EQ(values[1], stored[q->FieldPos(field)]) << "the key is the row's own text";
      // Start and end are both the current row, so Locate and Seek look at that one record only.
      EXPECT_EQ(q->Locate(Array{number}, Array{field}, row, row, false), row);
      EXPECT_EQ(q->Seek(number, field, row, row, false, false), row);
      EXPECT_EQ(q->Seek(number, field, row, row, true, false), row) << "soft";
    }
  }
  // The caller's double 1e300 and the text "1e+300" both reach row 1, whose text is in the
  // server's own form. 1.5e300 is no row's value.
  EXPECT_EQ(q->Find(Array{1e300}, Array{"d"}), 1) << "a number of the caller's";
  EXPECT_EQ(q->Find(Array{"1e+300"}, Array{"d"}), 1) << "a text read as its number";
  EXPECT_EQ(q->Find(Array{1e20}, Array{"f"}), 2);
  EXPECT_EQ(q->Find(Array{1.5e300}, Array{"d"}), 0);
  EXPECT_TRUE(TakeCodes().empty());
}

// ---- Find and Locate -----------------------------------------------------------------------

TEST_F(SearchTest, FindMatchesBeginningsOverSeveralColumns) {
  auto q = Open("SELECT id, name, city, age FROM people ORDER BY id");
  // Find matches beginnings and scans in order, so "Smith" first hits Smithson on record 2, before
  // Smith on record 3.
  EXPECT_EQ(q->Find(Array{"Smith"}, Array{"name"}), 2) << "Smithson begins with Smith";
  EXPECT_EQ(Name(*q), "Smithson");

  // Every column must match. Record 2's city Paris fails "Ber"; record 3 (Smith, Bern) passes.
  // Fields may mix a name with a position: 3 is city.
  Array values{"Smith", "Ber"};
  Array fields{"name", 3};
  EXPECT_EQ(q->Find(values, fields), 3);
  EXPECT_EQ(q->RecNo(), 3);
  EXPECT_EQ(Name(*q), "Smith");
  EXPECT_EQ(fields[1], Value(2)) << "a name becomes its position";
  EXPECT_EQ(fields[2], Value(3)) << "a position stays";
  EXPECT_EQ(values[1], Value("Smith"));

  // The sixth argument true sets letter case aside. Record 3's Bern does not begin "berl", so the
  // hit is record 4, smith in Berlin.
  EXPECT_EQ(q->Find(Array{"SMITH", "berl"}, Array{"name", "city"}, Value(), Value(), Value(), true), 4);
  EXPECT_EQ(q->Find(Array{"SMITH"}, Array{"name"}), 0) << "letter case counts by default";
  // Record 1's age 50 begins with "5", so it comes before record 2's age 5.
  EXPECT_EQ(q->Find(Array{5}, Array{"age"}), 1) << "50 begins with 5";
  // The third and fourth arguments bound the range. Starting at 3 skips Smithson. The range 1 to 1
  // holds only Jones. Bounds of -5 and 99 still find record 2.
  EXPECT_EQ(q->Find(Array{"Smith"}, Array{"name"}, 3), 3);
  EXPECT_EQ(q->Find(Array{"Smith"}, Array{"name"}, 1, 1), 0);
  EXPECT_EQ(q->Find(Array{"Smith"}, Array{"name"}, -5, 99), 2);
  EXPECT_TRUE(TakeCodes().empty());
}

// A miss leaves the edited row 2 as it is. A hit with lRefresh false reports record 1 without
// moving. A plain hit moves to record 1, and going back to row 2 reads it afresh.
TEST_F(SearchTest, AFoundRowReplacesTheBuffersAndAMissLeavesThem) {
  auto q = Open("SELECT id, name, city, age FROM people ORDER BY id");
  q->GoTo(2);
  q->FieldPut("name", "edited");
  EXPECT_EQ(q->Find(Array{"Nobody"}, Array{"name"}), 0);
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(Name(*q), "edited");
  EXPECT_EQ(q->Find(Array{"Jon"}, Array{"name"}, Value(), Value(), false), 1);
  EXPECT_EQ(q->RecNo(), 2) << "lRefresh false";
  EXPECT_EQ(q->Find(Array{"Jon"}, Array{"name"}), 1);
  EXPECT_EQ(q->RecNo(), 1);
  q->GoTo(2);
  EXPECT_EQ(Name(*q), "Smithson") << "the edit is gone with the move";
}

TEST_F(SearchTest, NullColumnsAreLeftOutAndAllNullRowsNeverMatch) {
  auto q = Open("SELECT id, name, city FROM people ORDER BY id");
  // Row 5's NULL name is left out, so only its city Bergen has to begin "Berg". Records 2 and 3
  // fail on city.
  EXPECT_EQ(q->Find(Array{"Smith", "Berg"}, Array{"name", "city"}), 5) << "name NULL, city Bergen";
  // No values, starting at row 6: both columns are NULL, so nothing is left to match. Starting at
  // 5, the city Bergen is not NULL and matches.
  EXPECT_EQ(q->Find(Array{}, Array{"name", "city"}, 6), 0) << "row 6 holds NULL in both";
  EXPECT_EQ(q->Find(Array{}, Array{"name", "city"}, 5), 5) << "a missing value matches what is not NULL";
  EXPECT_EQ(q->Find(Array{""}, Array{"name"}), 0) << "a blank text seeks the text NULL";
  // In byte order: (NULL, NULL), (NULL, Bergen), (Jones, Berlin), (Smith, Bern), (Smithson,
  // Paris), (smith, Berlin). This gives records 2 and 4 below.
  auto sorted = Open("SELECT name, city FROM people ORDER BY BINARY name, BINARY city");  // NULL names first
  EXPECT_EQ(sorted->Locate(Array{"Jones", "Berg"}, Array{"name", "city"}), 2)
      << "(NULL, Bergen) matches on its city: the NULL name is left out";
  EXPECT_EQ(sorted->Locate(Array{"Smith", "Bern"}, Array{"name", "city"}), 4);
}

TEST_F(SearchTest, LocateOnTwoSortedColumnsFindsTheFirstMatchLikeFind) {
  Sql("CREATE TABLE pairs (id INT PRIMARY KEY, a VARCHAR(5), b VARCHAR(5));"
      "INSERT INTO pairs VALUES (1, '2', 'y'), (2, '1', 'x'), (3, '3', 'z'), (4, '2', 'x'), (5, '1', 'y'),"
      " (6, '2', 'y'), (7, '2', 'yy'), (8, '4', 'a'), (9, '1', 'x'), (10, '3', 'b');");
  // Sorted, the rows are (1,x,2), (1,x,9), (1,y,5), (2,x,4), (2,y,1), (2,y,6), (2,yy,7), (3,b,10),
  // (3,z,3), (4,a,8). So "2","y" is first at record 5, with id 1.
  auto q = Open("SELECT a, b, id FROM pairs ORDER BY BINARY a, BINARY b, id");
  const std::vector<std::pair<Value, Value>> keys = {
      {"1", "x"}, {"1", "y"}, {"2", "x"}, {"2", "y"}, {"2", "yy"}, {"3", "b"}, {"3", "z"}, {"4", "a"},
      {"1", "z"}, {"0", "x"}, {"5", "a"}, {"2", "w"}, {"3", "c"}, {"2", ""}, {"", ""}};
  // For every key, Locate must give what Find gives. The keys include hits at the start of a run,
  // before, between and after runs, "y" as a prefix of "yy", and blank keys.
  for (const auto& [a, b] : keys) {
    const std::string label = a.AsText() + "/" + b.AsText();
    const std::int64_t expected = q->Find(Array{a, b}, Array{"a", "b"}, Value(), Value(), false);
    EXPECT_EQ(q->Locate(Array{a, b}, Array{"a", "b"}, Value(), Value(), false), expected) << label;
  }
  EXPECT_EQ(q->Locate(Array{"2", "y"}, Array{1, 2}), 5);
  EXPECT_EQ(q->FieldGet("id"), Value(1));
  EXPECT_EQ(q->Locate(Array{"2"}, Array{"a"}), 4) << "the first of the run";
  // From record 7, (2, yy) matches because "y" begins "yy". Records 1 to 4 hold no (2, y*), so
  // that range gives 0.
  EXPECT_EQ(q->Locate(Array{"2", "y"}, Array{"a", "b"}, 7), 7) << "the range starts at 7";
  EXPECT_EQ(q->Locate(Array{"2", "y"}, Array{"a", "b"}, 1, 4), 0);
  EXPECT_TRUE(TakeCodes().empty());
}

// ---- Seek --------------------------------------------------------------------------------

TEST_F(SearchTest, SeekFindsTheFirstOfEqualValuesInEitherOrder) {
  Sql("CREATE TABLE words (id INT PRIMARY KEY, w VARCHAR(10));"
      "INSERT INTO words VALUES (1, 'b'), (2, 'a'), (3, 'c'), (4, 'b');");
  // Sorted: (a,2), (b,1), (b,4), (c,3). Seek gives the first equal value: "b" is record 2. Seek
  // compares whole values, so "bz" fails and case counts, so "B" fails. " b " is trimmed to "b".
  auto up = Open("SELECT w, id FROM words ORDER BY w, id");
  const std::vector<std::pair<Value, std::int64_t>> ascending = {
      {"b", 2}, {"c", 4}, {"a", 1}, {"bz", 0}, {"B", 0}, {"", 0}, {" b ", 2}};
  for (const auto& [key, record] : ascending) EXPECT_EQ(up->Seek(key, "w", Value(), Value(), Value(), false), record) << key.AsText();
  // Soft mode sets case aside and moves to record 2, whose id is 1.
  EXPECT_EQ(up->Seek("B", "w", Value(), Value(), true), 2) << "soft mode sets letter case aside";
  EXPECT_EQ(up->FieldGet("id"), Value(1));
  // With the field given by position 1, the next arguments are start and end. "b" from record 3 is
  // record 3, "a" is behind it, and an end of 1 leaves only "a".
  EXPECT_EQ(up->Seek("b", 1, 3), 3);
  EXPECT_EQ(up->Seek("a", 1, 3), 0);
  EXPECT_EQ(up->Seek("b", 1, Value(), 1), 0);

  // Sorted as (c,3), (b,1), (b,4), (a,2). lInverted marks the order as descending, and Seek still
  // gives the first of equal values: "b" is record 2.
  auto down = Open("SELECT w, id FROM words ORDER BY w DESC, id");
  down->lInverted = true;
  const std::vector<std::pair<Value, std::int64_t>> descending = {{"b", 2}, {"c", 1}, {"a", 4}, {"bb", 0}, {"d", 0}};
  for (const auto& [key, record] : descending) EXPECT_EQ(down->Seek(key, "w", Value(), Value(), Value(), false), record) << key.AsText();
  EXPECT_EQ(down->Seek("b", "w"), 2);
  EXPECT_EQ(down->FieldGet("id"), Value(1));
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SearchTest, SoftSeekComparesCaseInsensitiveBeginnings) {
  Sql("CREATE TABLE soft (w VARCHAR(10)); INSERT INTO soft VALUES ('ABC'), ('abd'), ('b');");
  // In byte order the rows are ABC, abd, b. Soft "ab" or "AB" matches the beginning of ABC; a
  // plain Seek needs the whole value, "abd".
  auto q = Open("SELECT w FROM soft ORDER BY BINARY w");
  EXPECT_EQ(q->Seek("ab", "w", Value(), Value(), true), 1);
  EXPECT_EQ(q->Seek("AB", "w", Value(), Value(), true), 1);
  EXPECT_EQ(q->Seek("ab", "w"), 0) << "whole values, letter case counted";
  EXPECT_EQ(q->Seek("abd", "w"), 2);
  EXPECT_EQ(q->Seek("", "w", Value(), Value(), true), 0) << "a blank text seeks the text NULL";
}

TEST_F(SearchTest, SeekMatchesNumbersWithTheirColumnsDecimals) {
  Sql("CREATE TABLE prices (id INT PRIMARY KEY, price DECIMAL(8,2), ratio DOUBLE, n INT);"
      "INSERT INTO prices VALUES (1, 1.25, 1.5, 5), (2, 2.50, 2.5, 6), (3, 3.75, 3.25, 7), (4, 4.00, 4, 8);");
  auto q = Open("SELECT price, ratio, n, id FROM prices ORDER BY id");
  // A number key takes the column's two decimals. So 2.5 and 4 seek 2.50 and 4.00, Number::Real(4,
  // 3) still finds 4.00, and 2.51 is no price.
  const std::vector<std::pair<Value, std::int64_t>> prices = {
      {2.5, 2}, {Number::Real(3.75, 2), 3}, {4, 4}, {Number::Real(4, 3), 4}, {"1.25", 1}, {2.555, 0}, {2.51, 0}};
  for (const auto& [key, record] : prices) EXPECT_EQ(q->Seek(key, "price"), record) << Str(key.AsNumber());
  EXPECT_EQ(q->Seek(2.5, "price", Value(), Value(), true), 2) << "soft: the number's own text begins 2.50";
  EXPECT_EQ(q->Seek(3.25, "ratio"), 3);
  EXPECT_EQ(q->Seek(4, "ratio"), 4);
  // The INT column's key for "007" or 7.0 is "7", which is record 3.
  EXPECT_EQ(q->Seek("007", "n"), 3) << "a text is read as its number";
  EXPECT_EQ(q->Seek(7.0, "n"), 3);
  EXPECT_EQ(q->Seek(Number::Real(7, 2), "n"), 0) << "7.00 is no text of an INT column";
}

TEST_F(SearchTest, SeekSkipsDatesAndLeavesTheCursorOnAMiss) {
  Sql("CREATE TABLE days (id INT PRIMARY KEY, d DATE); INSERT INTO days VALUES (1, '2024-01-01'), (2, '2024-01-02');");
  auto q = Open("SELECT id, d FROM days ORDER BY d");
  q->GoTo(2);
  // Record 1 holds the date sought, yet Seek gives 0 whether the date column is named or given by
  // position 2. The cursor stays on record 2 after each miss.
  EXPECT_EQ(q->Seek(Date::FromYmd(2024, 1, 1), "d"), 0) << "dates are never sought";
  EXPECT_EQ(q->Seek("2024-01-01", 2), 0);
  EXPECT_EQ(q->Seek(3, "id"), 0);
  EXPECT_EQ(q->Seek(1, 99), 0) << "a position outside the columns";
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(q->Find(Array{Date::FromYmd(2024, 1, 1)}, Array{"d"}), 1) << "Find takes dates";
  EXPECT_TRUE(TakeCodes().empty());
}

// ---- Keys beyond plain ASCII ------------------------------------------------------------

TEST_F(SearchTest, KeysWithQuotesBackslashesAndLineBreaksMatchThemselves) {
  Sql("CREATE TABLE notes (id INT PRIMARY KEY, note TEXT, title VARCHAR(20));"
      "INSERT INTO notes VALUES (1, 'plain', 'plain'), (2, 'it''s', 'it''s'), (3, 'back\\\\slash', 'back\\\\slash'),"
      " (4, 'two\\nlines', 'say \"hi\"'), (5, '\\n', 'x');");
  // The SQL literals unescape to one backslash and real line breaks, so each note below is the
  // text the row holds.
  auto q = Open("SELECT id, note, title FROM notes ORDER BY BINARY note");
  const std::vector<std::string> notes = {"plain", "it's", "back\\slash", "two\nlines", "\n"};
  for (const std::string& note : notes) {
    const std::int64_t found = q->Seek(note, "note");
    ASSERT_GT(found, 0) << note;
    EXPECT_EQ(q->FieldGet("note"), Value(note));
    EXPECT_EQ(q->Find(Array{note}, Array{"note"}), found) << note;
    EXPECT_EQ(q->Locate(Array{note}, Array{"note"}), found) << note;
  }
  // "it'" is a beginning of "it's", so Find reaches the same row as Seek does.
  EXPECT_EQ(q->Find(Array{"it'"}, Array{"note"}), q->Seek("it's", "note"));
  // The title with double quotes belongs to the row whose note holds the line break.
  EXPECT_EQ(q->Find(Array{"say \"hi\""}, Array{"title"}), q->Seek("two\nlines", "note"));
  EXPECT_EQ(q->Find(Array{"it\\'s"}, Array{"note"}), 0) << "an escaped form is no match";
}

TEST_F(SearchTest, Utf8mb4KeysCompareByTheirBytes) {
  Sql("CREATE TABLE intl (id INT PRIMARY KEY, w VARCHAR(20)) CHARACTER SET utf8mb4;"
      "INSERT INTO intl VALUES (1, 'zebra'), (2, 'café'), (3, 'cafè'), (4, 'naïve'), (5, '日本語'),"
      " (6, '😀 smile'), (7, 'caf');");
  // utf8mb4_bin sorts by bytes. Each word must be found whole by Seek. Locate must reach the same
  // row as a soft Seek; "caf" is both a whole value and a prefix of two others.
  auto q = Open("SELECT w, id FROM intl ORDER BY w COLLATE utf8mb4_bin");
  for (const char* word : {"zebra", "café", "cafè", "naïve", "日本語", "😀 smile", "caf"}) {
    const std::int64_t found = q->Seek(word, "w");
    ASSERT_GT(found, 0) << word;
    EXPECT_EQ(RTrim(q->FieldGet("w").AsText()), word);
    EXPECT_EQ(q->Locate(Array{word}, Array{"w"}), q->Seek(word, "w", Value(), Value(), true)) << word;
  }
  // Prefixes that end on a whole multibyte character, "日本" and "😀", find the rows they begin.
  EXPECT_EQ(q->Find(Array{"日本"}, Array{"w"}), q->Seek("日本語", "w"));
  EXPECT_EQ(q->Find(Array{"😀"}, Array{"w"}), q->Seek("😀 smile", "w"));
  EXPECT_EQ(q->Seek("CAFÉ", "w", Value(), Value(), true), 0) << "only A to Z change case";
  // Folding A to Z turns "CAFé" into "café". "cafe" matches no whole value.
  EXPECT_EQ(q->Seek("CAFé", "w", Value(), Value(), true), q->Seek("café", "w"));
  EXPECT_EQ(q->Seek("cafe", "w"), 0);
}

// ---- Empty results, unknown names and IsEqual ----------------------------------------------

TEST_F(SearchTest, AnEmptyResultFindsNothingAndLeavesTheArrays) {
  // On an empty result all three searches give 0, and Find leaves the caller's arrays as they
  // were.
  auto q = Open("SELECT id, name FROM people WHERE id > 100");
  Array values{"x"};
  Array fields{"name"};
  EXPECT_EQ(q->Find(values, fields), 0);
  EXPECT_EQ(q->Locate(values, fields), 0);
  EXPECT_EQ(q->Seek("x", "name"), 0);
  EXPECT_EQ(fields[1], Value("name"));
  EXPECT_EQ(values[1], Value("x"));
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SearchTest, ANameThatIsNoColumnReports9012AndFindsNothing) {
  auto q = Open("SELECT id, name FROM people ORDER BY id");
  q->GoTo(3);
  Array values{"Smith", 5};
  Array fields{"name", "nosuch"};
  // The unknown name becomes position 0. This call, Locate (whose " name" keeps its leading space
  // and so is no column) and Seek each record one unknown-column code.
  EXPECT_EQ(q->Find(values, fields), 0);
  EXPECT_EQ(fields[2], Value(0));
  EXPECT_EQ(values[1], Value("Smith"));
  EXPECT_EQ(values[2], Value(5)) << "the values are not converted";
  EXPECT_EQ(q->Locate(Array{"x"}, Array{" name"}), 0);
  EXPECT_EQ(q->Seek("x", "nosuch"), 0);
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrNoSuchColumn, kErrNoSuchColumn, kErrNoSuchColumn}));
  // A position past the two columns, a nil value array, and a text in place of a field array each
  // give 0 and record no code. The cursor stays on record 3.
  EXPECT_EQ(q->Find(Array{"x"}, Array{7}), 0) << "a position outside the columns";
  EXPECT_EQ(q->Find(Value(), Array{"name"}), 0);
  EXPECT_EQ(q->Find(Array{"x"}, "name"), 0);
  EXPECT_TRUE(TakeCodes().empty());
  EXPECT_EQ(q->RecNo(), 3);
}

TEST_F(SearchTest, IsEqualTellsAnEditedColumn) {
  auto q = Open("SELECT id, name, age FROM people ORDER BY id");
  // IsEqual compares the current value of a column with the value the row was loaded with. The
  // name is matched whatever its letter case.
  EXPECT_TRUE(q->IsEqual("name"));
  EXPECT_TRUE(q->IsEqual("NAME"));
  q->FieldPut("name", "Other");
  EXPECT_FALSE(q->IsEqual("name"));
  EXPECT_TRUE(q->IsEqual("age"));
  q->Undo("name");
  EXPECT_TRUE(q->IsEqual("name")) << "undone";
  q->FieldPut("name", "Other");
  // Row 1's age is 50, so writing 50.0 leaves age equal.
  q->FieldPut("age", 50.0);
  EXPECT_TRUE(q->IsEqual("age")) << "the same number";
  q->GoTo(2);
  EXPECT_TRUE(q->IsEqual("name")) << "a row read makes both buffers equal";
  // Row 6's age is NULL in both buffers, which counts as equal.
  q->GoTo(6);
  EXPECT_TRUE(q->IsEqual("age"));
  EXPECT_TRUE(TakeCodes().empty());
  EXPECT_FALSE(q->IsEqual("nosuch"));
  EXPECT_FALSE(q->IsEqual("name "));
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrNoSuchColumn, kErrNoSuchColumn}));
}

TEST_F(SearchTest, SearchesAnswerByName) {
  auto q = Open("SELECT id, name FROM people ORDER BY id");
  const Array fields{"name"};
  // Send dispatches by method name. Find through Send still rewrites the caller's field array,
  // even though it is declared const, turning "name" into 2.
  EXPECT_EQ(q->Send("Find", {Array{"Smith"}, fields}), Value(2));
  EXPECT_EQ(fields[1], Value(2));
  EXPECT_EQ(q->Send("Seek", {4, "id"}), Value(4));
  EXPECT_EQ(q->Send("Locate", {Array{1}, Array{"id"}}), Value(1));
  EXPECT_EQ(q->Send("IsEqual", {"name"}), Value(true));
}

}  // namespace
}  // namespace kestrel::testing
