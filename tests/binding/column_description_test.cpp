// Column descriptions: the type-letter table and the descriptions of a real table.
#include <map>

#include "column_description.hpp"
#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

// The letters by code, written out from the table the library is built to; every code
// not listed gives "U".
const std::map<int, char> kLettersWithoutLogical = {
    {0, 'N'},   {1, 'N'},   {2, 'N'},   {3, 'N'},   {4, 'N'},   {5, 'N'},   {7, 'T'},
    {8, 'N'},   {9, 'N'},   {10, 'D'},  {11, 'C'},  {12, 'C'},  {13, 'N'},  {16, 'N'},
    {246, 'N'}, {250, 'M'}, {251, 'M'}, {252, 'M'}, {253, 'C'}, {254, 'C'}};

// Only one-byte integers and bits of display width 1 hold a truth value.
TEST(FieldTypeLetter, EveryCode) {
  for (int code = 0; code <= 255; ++code) {
    const auto listed = kLettersWithoutLogical.find(code);
    const char plain = listed == kLettersWithoutLogical.end() ? 'U' : listed->second;
    for (const unsigned long width : {0ul, 1ul, 2ul, 3ul, 4ul, 8ul, 64ul}) {
      const char logical = (code == 1 || code == 16) && width == 1 ? 'L' : plain;
      EXPECT_EQ(detail::FieldTypeLetter(code, width, false), plain) << "code " << code << " width " << width;
      EXPECT_EQ(detail::FieldTypeLetter(code, width, true), logical) << "code " << code << " width " << width;
    }
  }
}

using ColumnDescription = BindingTest;

TEST_F(ColumnDescription, RealTableAsMariaDbDescribesIt) {
  Sql("CREATE TABLE Customers (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40),"
      " flag TINYINT(1), bits BIT(1), price DECIMAL(10,2), ratio DOUBLE, born DATE, seen DATETIME,"
      " stamp TIMESTAMP NULL, memo TEXT, big LONGTEXT, kind ENUM('a','b'), tiny TINYBLOB,"
      " yr YEAR, KEY (Name));"
      "INSERT INTO Customers (Name) VALUES ('abc'), ('abcdefgh')");
  // Widths of character columns count the bytes of the connection's character set.
  Store("SET NAMES utf8mb4");
  const Handle result = Store("SELECT * FROM Customers");
  struct Case {
    const char* name;
    int type;
    int width;
    int flags;  // the bits the library tests: 1, 2, 8, 512
    int decimals;
    const char* letter;         // with lLogical false
    const char* logicalLetter;  // with lLogical true
  };
  const std::vector<Case> cases = {
      {"id", 3, 11, 1 | 2 | 512, 0, "N", "N"},   {"name", 253, 160, 8, 0, "C", "C"},
      {"flag", 1, 1, 0, 0, "N", "L"},            {"bits", 16, 1, 0, 0, "N", "L"},
      {"price", 246, 12, 0, 2, "N", "N"},        {"ratio", 5, 22, 0, 31, "N", "N"},
      {"born", 10, 10, 0, 0, "D", "D"},          {"seen", 12, 19, 0, 0, "C", "C"},
      {"stamp", 7, 19, 0, 0, "T", "T"},          {"memo", 252, 262140, 0, 0, "M", "M"},
      {"big", 252, -1, 0, 0, "M", "M"},          {"kind", 254, 4, 0, 0, "C", "C"},
      {"tiny", 252, 255, 0, 0, "M", "M"},        {"yr", 13, 4, 0, 0, "N", "N"}};
  const Array plain = MYSQLRESULTSTRUCTURE(result);
  const Array logical = MYSQLRESULTSTRUCTURE(result, true, true);
  ASSERT_EQ(plain.Len(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Array& column = plain[i + 1].AsArray();
    ASSERT_EQ(column.Len(), 9u);
    EXPECT_EQ(column[1], Value(c.name));
    EXPECT_EQ(column[2], Value("customers"));
    EXPECT_EQ(column[3], Value(""));
    EXPECT_EQ(column[4], Value(c.type));
    EXPECT_EQ(column[5], Value(c.width));
    EXPECT_EQ(column[7].AsNumber().AsInt() & (1 | 2 | 8 | 512), c.flags);
    EXPECT_EQ(column[8], Value(c.decimals));
    EXPECT_EQ(column[9], Value(c.letter));
    const Array& described = logical[i + 1].AsArray();
    EXPECT_EQ(described[2], Value("Customers"));
    EXPECT_EQ(described[9], Value(c.logicalLetter));
  }
  // The widest value of the stored rows.
  EXPECT_EQ(plain[2].AsArray()[6], Value(8));
}

// A query's result and the table's field list give the same letters: "L" only for the
// columns of display width 1.
TEST_F(ColumnDescription, OneByteIntegersAndBitsAreLogicalOnlyAtWidthOne) {
  Sql("CREATE TABLE t (ti TINYINT, tu TINYINT UNSIGNED, t4 TINYINT(4), t2 TINYINT(2), t1 TINYINT(1),"
      " t1u TINYINT(1) UNSIGNED, bo BOOL, b1 BIT(1), b2 BIT(2), b8 BIT(8), b64 BIT(64))");
  struct Case {
    const char* name;
    int width;
    const char* logicalLetter;
  };
  const std::vector<Case> cases = {{"ti", 4, "N"}, {"tu", 3, "N"}, {"t4", 4, "N"},  {"t2", 2, "N"},
                                   {"t1", 1, "L"}, {"t1u", 1, "L"}, {"bo", 1, "L"}, {"b1", 1, "L"},
                                   {"b2", 2, "N"}, {"b8", 8, "N"},  {"b64", 64, "N"}};
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "field list" : "query result");
    const auto describe = [&](bool logical) {
      return MYSQLRESULTSTRUCTURE(listed ? MYSQLLISTFIELDS(mysql, "t") : Store("SELECT * FROM t"), false, logical);
    };
    const Array plain = describe(false);
    const Array logical = describe(true);
    ASSERT_EQ(logical.Len(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      EXPECT_EQ(logical[i + 1].AsArray()[1], Value(cases[i].name));
      EXPECT_EQ(logical[i + 1].AsArray()[5], Value(cases[i].width));
      EXPECT_EQ(logical[i + 1].AsArray()[9], Value(cases[i].logicalLetter));
      EXPECT_EQ(plain[i + 1].AsArray()[9], Value("N"));
    }
  }
}

TEST_F(ColumnDescription, ExpressionColumnsHaveNoTable) {
  const Handle result = Store("SELECT 1 AS One, 'x' AS Letter");
  const Array columns = MYSQLRESULTSTRUCTURE(result);
  ASSERT_EQ(columns.Len(), 2u);
  EXPECT_EQ(columns[1].AsArray()[1], Value("one"));
  EXPECT_EQ(columns[1].AsArray()[2], Value(""));
  // Every call describes every column, from the first one.
  EXPECT_EQ(MYSQLRESULTSTRUCTURE(result).Len(), 2u);
}

}  // namespace
}  // namespace kestrel::testing
