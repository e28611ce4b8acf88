// One-byte integers and bit columns: only those of display width 1 (TINYINT(1), BIT(1)) are
// logical, and only while the logical setting is on; every other TINYINT and BIT holds
// numbers that are read, found, edited, saved and deleted exactly, keyed or not.
#include <string>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

// The session settings that change how statements travel: none, NO_BACKSLASH_ESCAPES, GBK.
const std::vector<std::string> kSessions = {
    "DO 1", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET NAMES gbk"};

const std::string kColumns =
    "ti TINYINT, tu TINYINT UNSIGNED, b8 BIT(8), b64 BIT(64), t1 TINYINT(1), b1 BIT(1)";
const std::vector<std::string> kNames = {"ti", "tu", "b8", "b64", "t1", "b1"};
// The columns as the server shows their numbers.
const std::string kAsNumbers = "SELECT ti, tu, b8 + 0, b64 + 0, t1, b1 + 0 FROM nb";

// One stored row: its values as the server's numbers, in the order of kNames.
struct StoredRow {
  int id;
  std::vector<std::string> numbers;
};

// Values that a truth value would lose: the ends of each range, 5 and 42, and the BIT(64)
// values past the signed 64-bit range.
const std::vector<StoredRow> kRows = {
    {1, {"-128", "200", "5", "18446744073709551615", "1", "1"}},
    {2, {"42", "255", "255", "9223372036854775808", "0", "0"}},
    {3, {"127", "1", "1", "9223372036854775807", "5", "1"}},
    {4, {"-1", "0", "0", "0", "-3", "0"}},
};

// What the same rows hold after the edit.
const std::vector<StoredRow> kEdited = {
    {1, {"127", "0", "255", "9223372036854775809", "0", "0"}},
    {2, {"-128", "1", "0", "18446744073709551614", "1", "1"}},
    {3, {"5", "200", "42", "1", "0", "0"}},
    {4, {"0", "255", "128", "18446744073709551615", "0", "1"}},
};

// The value FieldGet gives for `number` in the column at `index` of kNames, and the value a
// caller writes to store it.
Value ReadValue(std::size_t index, const std::string& number, bool logical) {
  const bool truth = logical && (kNames[index] == "t1" || kNames[index] == "b1");
  return truth ? Value(number != "0") : Value(Val(number));
}

class OneByteColumns : public QueryTest {
 protected:
  // Creates `nb` (id, the six columns), with a primary key on id or without a key, holding
  // kRows.
  void CreateTable(bool keyed) {
    std::string sql = "DROP TABLE IF EXISTS nb; CREATE TABLE nb (id INT" + std::string(keyed ? " PRIMARY KEY" : "") +
                      ", " + kColumns + "); INSERT INTO nb VALUES ";
    for (const StoredRow& row : kRows) {
      sql += (row.id > 1 ? ", (" : "(") + std::to_string(row.id);
      for (const std::string& number : row.numbers) sql += ", " + number;
      sql += ")";
    }
    Sql(sql);
  }

  // The server's rows of kAsNumbers ordered by id, as Sql gives them.
  static std::string ServerText(const std::vector<StoredRow>& rows) {
    std::string text;
    for (const StoredRow& row : rows) {
      if (!text.empty()) text += "\n";
      for (std::size_t i = 0; i < row.numbers.size(); ++i) text += (i ? "\t" : "") + row.numbers[i];
    }
    return text;
  }
};

TEST_F(OneByteColumns, EveryValueReadsAsTheNumberItIsUnlessTheColumnIsLogical) {
  CreateTable(true);
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    K_LOGICALVALUE(logical);
    const auto q = Open("SELECT * FROM nb ORDER BY id");
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const bool truth = logical && (kNames[i] == "t1" || kNames[i] == "b1");
      EXPECT_EQ(q->FieldType(kNames[i]), truth ? "L" : "N") << kNames[i];
    }
    for (const StoredRow& row : kRows) {
      ASSERT_EQ(q->GoTo(row.id), row.id);
      for (std::size_t i = 0; i < kNames.size(); ++i) {
        SCOPED_TRACE(kNames[i] + " = " + row.numbers[i]);
        const Value read = q->FieldGet(kNames[i]);
        EXPECT_EQ(read, ReadValue(i, row.numbers[i], logical));
        if (read.IsNumber()) {
          EXPECT_EQ(AllTrim(Str(read.AsNumber())), row.numbers[i]) << "shown exactly";
        }
      }
    }
    // A blank row holds a number where the column holds numbers.
    q->GetBlankRow(false);
    for (std::size_t i = 0; i < kNames.size(); ++i) EXPECT_EQ(q->FieldGet(kNames[i]), ReadValue(i, "0", logical)) << kNames[i];
    q->End();
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(OneByteColumns, EveryValueIsFoundByFindAndSeek) {
  CreateTable(true);
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    K_LOGICALVALUE(logical);
    const auto q = Open("SELECT * FROM nb ORDER BY id");
    // Each value read finds the first row holding it; a truth value is searched as 1 or 0.
    for (const StoredRow& row : kRows) {
      for (std::size_t i = 0; i < kNames.size(); ++i) {
        SCOPED_TRACE(kNames[i] + " = " + row.numbers[i]);
        const Value value = ReadValue(i, row.numbers[i], logical);
        const std::string key = value.IsLogical() ? (value.AsLogical() ? "1" : "0") : row.numbers[i];
        // A text key finds the values it begins ("-1" finds -128); a bit key is the
        // column's bytes, so only its own number.
        const bool bit = kNames[i][0] == 'b';
        std::int64_t first = 0;
        for (auto other = kRows.rbegin(); other != kRows.rend(); ++other) {
          const std::string& held = other->numbers[i];
          if (bit ? held == key : held.rfind(key, 0) == 0) first = other->id;
        }
        EXPECT_EQ(q->Find(Array{value}, Array{Value(kNames[i])}, Value(), Value(), false), first);
      }
    }
    // Seek needs the result ordered by its column.
    const auto byTi = Open("SELECT * FROM nb ORDER BY ti");
    EXPECT_EQ(byTi->Seek(-128, "ti"), 1);
    EXPECT_EQ(byTi->FieldGet("id"), Value(1));
    const auto byB64 = Open("SELECT * FROM nb ORDER BY b64");
    EXPECT_EQ(byB64->Seek(Val("18446744073709551615"), "b64"), 4);
    EXPECT_EQ(byB64->FieldGet("id"), Value(1));
    byTi->End();
    byB64->End();
    q->End();
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(OneByteColumns, EveryValueIsSavedAndDeletedWithOrWithoutAKeyUnderEverySession) {
  for (const bool keyed : {true, false}) {
    for (const bool logical : {true, false}) {
      for (const std::string& session : kSessions) {
        SCOPED_TRACE(std::string(keyed ? "keyed" : "keyless") + (logical ? ", logical on, " : ", logical off, ") + session);
        CreateTable(keyed);
        K_LOGICALVALUE(logical);
        ASSERT_TRUE(srv->SqlQuery(session));
        const auto q = Open("SELECT * FROM nb ORDER BY id");
        for (const StoredRow& row : kEdited) {
          ASSERT_EQ(q->GoTo(row.id), row.id);
          for (std::size_t i = 0; i < kNames.size(); ++i) q->FieldPut(kNames[i], ReadValue(i, row.numbers[i], logical));
          EXPECT_EQ(q->Save(), Value(true)) << "row " << row.id;
        }
        EXPECT_EQ(Sql(kAsNumbers + " ORDER BY id"), ServerText(kEdited));
        for (const StoredRow& row : kEdited) {
          ASSERT_EQ(q->GoTo(1), 1);
          for (std::size_t i = 0; i < kNames.size(); ++i) {
            EXPECT_EQ(q->FieldGet(kNames[i]), ReadValue(i, row.numbers[i], logical)) << kNames[i] << " read back";
          }
          EXPECT_TRUE(q->Delete()) << "row " << row.id;
        }
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM nb"), "0");
        EXPECT_EQ(TakeCodes(), std::vector<int>());
        q->End();
        ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
        ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
      }
    }
  }
}

// A number column takes numbers and a logical one truth values; a value of the other kind
// is refused.
TEST_F(OneByteColumns, FieldPutTakesTheKindTheColumnReads) {
  CreateTable(true);
  struct Case {
    const char* field;
    bool logical;
    Value value;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"ti", true, 7, true},   {"ti", true, true, false}, {"tu", true, false, false}, {"b8", true, true, false},
      {"t1", true, true, true}, {"t1", true, 1, false},   {"b1", true, 1, false},     {"t1", false, 1, true},
      {"b1", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.logical ? " logical on" : " logical off"));
    K_LOGICALVALUE(c.logical);
    const auto q = Open("SELECT * FROM nb ORDER BY id");
    q->FieldPut(c.field, c.value);
    EXPECT_EQ(TakeCodes(), c.taken ? std::vector<int>() : std::vector<int>{kErrValueKind});
    EXPECT_EQ(q->FieldGet(c.field) == c.value, c.taken);
    q->End();
  }
}

TEST_F(OneByteColumns, UpdateAndInitialValuesFollowTheLetter) {
  Sql("CREATE TABLE d (id INT PRIMARY KEY, ti TINYINT DEFAULT -5, tu TINYINT UNSIGNED DEFAULT 200,"
      " b8 BIT(8) DEFAULT b'101', t1 TINYINT(1) DEFAULT 1, b1 BIT(1) DEFAULT b'1'); INSERT INTO d (id) VALUES (1)");
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    K_LOGICALVALUE(logical);
    const Array structure = srv->TableStructure("d");
    ASSERT_EQ(structure.Len(), 6u);
    const std::string truth = logical ? "L" : "N";
    const std::vector<std::string> letters = {"N", "N", "N", "N", truth, truth};  // id, ti, tu, b8, t1, b1
    for (std::size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(structure[i + 1].AsArray()[9], Value(letters[i])) << i;
    const Value initial = srv->TableInitValues("d");
    ASSERT_TRUE(initial.IsHash());
    EXPECT_EQ(initial.AsHash().Get("ti"), Value(-5));
    EXPECT_EQ(initial.AsHash().Get("tu"), Value(200));
    EXPECT_EQ(initial.AsHash().Get("b8"), Value(5));
    EXPECT_EQ(initial.AsHash().Get("t1"), logical ? Value(true) : Value(1));
    EXPECT_EQ(initial.AsHash().Get("b1"), logical ? Value(true) : Value(1));

    EXPECT_TRUE(srv->Update("d", Array{"ti", "tu", "b8", "t1"}, Array{-7, 250, 6, logical ? Value(true) : Value(1)},
                            "id = 1"));
    EXPECT_EQ(Sql("SELECT ti, tu, b8 + 0, t1 FROM d"), "-7\t250\t6\t1");
    EXPECT_TRUE(srv->Update("d", Array{"ti", "t1"}, Array{-128, logical ? Value(false) : Value(0)}, "id = 1"));
    EXPECT_EQ(Sql("SELECT ti, t1 FROM d"), "-128\t0");
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kestrel::testing
