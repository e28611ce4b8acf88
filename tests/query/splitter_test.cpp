// The SELECT splitter: a table of statements and the clause members each one gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kestrel/value.hpp"
#include "query/tkestqry_splitter.hpp"

namespace kestrel {
namespace {

// One row of the table: the texts each clause member must hold after the split, where an empty
// string means the member stays empty.
struct SplitCase {
  const char* name;
  const char* statement;
  std::vector<std::string> columns;
  std::vector<std::string> tables;
  std::string where;
  std::string group;
  std::string having;
  std::string order;
  std::string limit;
};

// Lets gtest print a failing parameter as its statement.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.statement; }

// Turns an Array into strings so that gtest can compare it with an expected vector and print both.
std::vector<std::string> Texts(const Array& list) {
  std::vector<std::string> texts;
  for (const Value& v : list) texts.push_back(v.AsText());
  return texts;
}

// Owns the members the split fills; each starts as empty text, which the split treats as not yet
// filled, as the test of kept clauses shows.
struct Split {
  Array columns;
  Array tables;
  Value where = "", group = "", having = "", order = "", limit = "";
  // The tests read the results from these members after SplitSelect, so they rely on the returned
  // clauses reaching the members of this Split.
  detail::SelectClauses Clauses() { return {columns, tables, where, group, having, order, limit}; }
};

class SplitterTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitterTable, GivesTheClauses) {
  const SplitCase& c = GetParam();
  Split split;
  detail::SelectClauses clauses = split.Clauses();
  // A true result means the statement was accepted as one SELECT.
  EXPECT_TRUE(detail::SplitSelect(c.statement, clauses));
  EXPECT_EQ(Texts(split.columns), c.columns);
  EXPECT_EQ(Texts(split.tables), c.tables);
  EXPECT_EQ(split.where.AsText(), c.where);
  EXPECT_EQ(split.group.AsText(), c.group);
  EXPECT_EQ(split.having.AsText(), c.having);
  EXPECT_EQ(split.order.AsText(), c.order);
  EXPECT_EQ(split.limit.AsText(), c.limit);
}

const SplitCase kCases[] = {
    {"AllClauses", "SELECT id, name FROM person WHERE age > 30 ORDER BY name DESC LIMIT 10",
     {"id", " name"}, {"person"}, "age > 30", "", "", "name DESC", "10"},
    {"LowerCaseKeywords", "select * from person order by name desc", {"*"}, {"person"}, "", "", "", "name DESC", ""},
    {"OrderWithoutDirection", "SELECT * FROM person ORDER BY name", {"*"}, {"person"}, "", "", "", "name", ""},
    {"LimitOneKept", "SELECT * FROM t LIMIT 1", {"*"}, {"t"}, "", "", "", "", "1"},
    {"LimitFromZeroKept", "SELECT * FROM t LIMIT 0, 100", {"*"}, {"t"}, "", "", "", "", "0, 100"},
    {"LimitOffsetCommaKept", "SELECT * FROM t LIMIT 1, 3", {"*"}, {"t"}, "", "", "", "", "1, 3"},
    {"LimitOffsetWordKept", "SELECT * FROM t LIMIT 1 OFFSET 2", {"*"}, {"t"}, "", "", "", "", "1 OFFSET 2"},
    {"LimitWithOffsetKept", "SELECT * FROM t LIMIT 5, 10", {"*"}, {"t"}, "", "", "", "", "5, 10"},
    {"JoinIsOneTable", "SELECT a.x FROM a JOIN b ON a.id = b.id", {"a.x"}, {"a JOIN b ON a.id = b.id"}, "", "", "", "", ""},
    {"GroupAndHaving", "SELECT k, COUNT(*) FROM t GROUP BY k HAVING COUNT(*) > 1 ORDER BY k ASC",
     {"k", " COUNT(*)"}, {"t"}, "", "k", "COUNT(*) > 1", "k ASC", ""},
    {"KeywordsInsideLiterals", "SELECT * FROM t WHERE a = 'x FROM y WHERE z' OR b = \"ORDER BY q\" LIMIT 20",
     {"*"}, {"t"}, "a = 'x FROM y WHERE z' OR b = \"ORDER BY q\"", "", "", "", "20"},
    {"EscapedQuotes", "SELECT * FROM t WHERE a = 'it''s WHERE' AND b = 'x\\' FROM y' ORDER BY a",
     {"*"}, {"t"}, "a = 'it''s WHERE' AND b = 'x\\' FROM y'", "", "", "a", ""},
    {"BarsStayText", "SELECT a || b, 'p|q' FROM t WHERE c = '|'", {"a || b", " 'p|q'"}, {"t"}, "c = '|'", "", "", "", ""},
    {"CommasInsideLiteralsAndCalls", "SELECT CONCAT(a, ','), 'x,y' AS z FROM t, u",
     {"CONCAT(a, ',')", " 'x,y' AS z"}, {"t", " u"}, "", "", "", "", ""},
    {"Subquery", "SELECT id FROM t WHERE id IN (SELECT id FROM u WHERE v > 1 ORDER BY id LIMIT 5) GROUP BY id",
     {"id"}, {"t"}, "id IN (SELECT id FROM u WHERE v > 1 ORDER BY id LIMIT 5)", "id", "", "", ""},
    {"SeveralLines", "SELECT id,\n  name\nFROM person\r\nWHERE age > 30\n\tORDER  BY\tname",
     {"id", "\n  name"}, {"person"}, "age > 30", "", "", "name", ""},
    {"BackquotedNames", "SELECT `from`, `Order` FROM `My Table` WHERE `group` = 1",
     {"`from`", " `Order`"}, {"`My Table`"}, "`group` = 1", "", "", "", ""},
    {"Comments", "SELECT a /* FROM x */ FROM t -- WHERE y\nWHERE b = 1 # ORDER BY c",
     {"a"}, {"t"}, "b = 1", "", "", "", ""},
    {"DirectionsInsideAList", "SELECT * FROM t ORDER BY a DESC , b ASC LIMIT 10",
     {"*"}, {"t"}, "", "", "", "a DESC , b ASC", "10"},
    {"KeywordGluedToParenthesis", "SELECT COUNT(*)FROM t", {"COUNT(*)"}, {"t"}, "", "", "", "", ""},
    {"KeywordsGluedToGroupsAndQuotes", "SELECT*FROM t WHERE(id>2)ORDER BY id", {"*"}, {"t"}, "(id>2)", "", "", "id", ""},
    {"KeywordGluedToQuote", "SELECT 'a'AS x FROM t WHERE n='b'LIMIT 2", {"'a'AS x"}, {"t"}, "n='b'", "", "", "", "2"},
    {"GroupKeepsItsDirection", "SELECT x FROM t GROUP BY x DESC, y asc HAVING x > 0", {"x"}, {"t"}, "", "x DESC, y asc",
     "x > 0", "", ""},
    {"ExecutableCommentsStay", "SELECT a /*!, b */ FROM t WHERE 1 /*! AND id > 3 */ ORDER BY a /*M! DESC */",
     {"a /*!, b */"}, {"t"}, "1 /*! AND id > 3 */", "", "", "a /*M! DESC */", ""},
    {"QualifiedKeywordIsAName", "SELECT t.desc, @from FROM t ORDER BY t.desc DESC", {"t.desc", " @from"}, {"t"}, "", "",
     "", "t.desc DESC", ""},
    {"EndingSemicolonLeftOut", "SELECT * FROM t WHERE a = ';' ; -- done", {"*"}, {"t"}, "a = ';'", "", "", "", ""},
    {"RollUpStaysInGroup", "SELECT k FROM t GROUP BY k WITH ROLLUP", {"k"}, {"t"}, "", "k WITH ROLLUP", "", "", ""},
    {"DashesAndAControlCharacterAreAComment", "SELECT a FROM t WHERE b = 1 --\x01 ORDER BY c\nLIMIT 2", {"a"},
     {"t"}, "b = 1", "", "", "", "2"},
    {"DashesGluedToAWordAreNoComment", "SELECT a--b FROM t", {"a--b"}, {"t"}, "", "", "", "", ""},
};

// Each test is named after its case's name field, so every name must be unique and usable as a
// gtest name.
INSTANTIATE_TEST_SUITE_P(Statements, SplitterTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Splitter, FillsOnlyEmptyClausesButAlwaysTheColumns) {
  Split split;
  split.where = "kept = 1";
  split.tables.Append("kept_table");
  detail::SelectClauses clauses = split.Clauses();
  detail::SplitSelect("SELECT a FROM t WHERE b = 2 ORDER BY a DESC", clauses);
  // The second split finds tables, where and order already filled and leaves them as they are;
  // only the columns are replaced, and they end as c.
  detail::SplitSelect("SELECT c FROM u WHERE d = 3 ORDER BY c DESC", clauses);
  EXPECT_EQ(Texts(split.columns), std::vector<std::string>{"c"});
  EXPECT_EQ(Texts(split.tables), std::vector<std::string>{"kept_table"});
  EXPECT_EQ(split.where.AsText(), "kept = 1");
  EXPECT_EQ(split.order.AsText(), "a DESC") << "a direction follows only an ORDER BY that this split filled";
}

// A limit with offset 0, as in "0, 100", is kept just as written.
TEST(Splitter, PagingKeepsSmallLimits) {
  Split split;
  detail::SelectClauses clauses = split.Clauses();
  detail::SplitSelect("SELECT * FROM t LIMIT 0, 100", clauses);
  EXPECT_EQ(split.limit.AsText(), "0, 100");
}

// Statements that the clause members cannot hold as one SELECT: the split refuses them and
// leaves every member as it was, so the query reloads them from their own text.
TEST(Splitter, RefusesWhatIsNotOneSelect) {
  // Each is refused: set operations, WITH, locking clauses, INTO, PROCEDURE, two statements,
  // clauses out of order or repeated, statements other than SELECT, and empty text.
  const char* statements[] = {
      "SELECT id FROM t WHERE id < 3 UNION SELECT id FROM u",
      "SELECT id FROM t INTERSECT SELECT id FROM u",
      "SELECT id FROM t EXCEPT SELECT id FROM u",
      "(SELECT id FROM t) UNION ALL (SELECT id FROM u) ORDER BY id",
      "WITH x AS (SELECT 1 AS id) SELECT id FROM x",
      "SELECT * FROM t WHERE id = 1 FOR UPDATE",
      "SELECT * FROM t ORDER BY id LIMIT 1 LOCK IN SHARE MODE",
      "SELECT id INTO @v FROM t LIMIT 1",
      "SELECT * FROM t PROCEDURE ANALYSE()",
      "SELECT 1; SELECT 2",
      "SELECT * FROM t WHERE a = 1 ORDER BY a WHERE b = 2",
      "SELECT * FROM t LIMIT 2 ORDER BY a",
      "SHOW TABLES",
      // Clauses ending in "--", which the rebuild's blank would turn into a comment.
      "SELECT a--/**/ FROM t",
      "SELECT a FROM t WHERE b--#c\nORDER BY a",
      "SELECT a----",
      "UPDATE t SET a = 1 WHERE b = 2",
      "",
  };
  // Every run starts with the column "kept", so a refusal can be seen to leave the members
  // untouched.
  for (const char* statement : statements) {
    Split split;
    split.columns.Append("kept");
    detail::SelectClauses clauses = split.Clauses();
    EXPECT_FALSE(detail::SplitSelect(statement, clauses)) << statement;
    EXPECT_EQ(Texts(split.columns), std::vector<std::string>{"kept"}) << statement;
    EXPECT_TRUE(split.tables.Empty() && split.where == Value("") && split.order == Value("") &&
                split.limit == Value(""))
        << statement;
  }
}

TEST(Splitter, TopLevelListKeepsBlanksAndEmptyPieces) {
  // Empty text gives one empty piece rather than none.
  EXPECT_EQ(Texts(detail::SplitTopLevelList("")), std::vector<std::string>{""});
  // Only top-level commas split: "f(b, c) " stays one piece with its blank, ",," gives an empty
  // piece, and a trailing comma gives an empty last piece.
  EXPECT_EQ(Texts(detail::SplitTopLevelList("a,,f(b, c) ,")),
            (std::vector<std::string>{"a", "", "f(b, c) ", ""}));
  // Inside an unclosed quote no comma splits, so the rest of the text stays one piece.
  EXPECT_EQ(Texts(detail::SplitTopLevelList("'unclosed, x")), std::vector<std::string>{"'unclosed, x"});
}

// A text that is not split stands as a derived table: without its ending ";" and the
// comments around it, and with a trailing ORDER BY kept by a LIMIT.
TEST(Splitter, DerivedTableBodiesKeepTheTextsOrder) {
  // One text and the two bodies DerivedTableBody must give for it, one with order kept and one
  // without.
  struct Case {
    const char* text;
    const char* ordered;  // keepOrder true
    const char* counted;  // keepOrder false
  };
  // With order kept, a top-level ORDER BY without a LIMIT gets the large LIMIT shown, placed
  // before FOR UPDATE. An ORDER BY that already has a LIMIT, that sits inside parentheses or a
  // WITH, or that appears only in a comment is left as it is. Without order kept, nothing is
  // added. Text that is only a semicolon gives an empty body.
  const Case cases[] = {
      {"SELECT a FROM t UNION SELECT a FROM u ORDER BY a DESC",
       "SELECT a FROM t UNION SELECT a FROM u ORDER BY a DESC LIMIT 18446744073709551615",
       "SELECT a FROM t UNION SELECT a FROM u ORDER BY a DESC"},
      {" /* c */ SELECT a FROM t UNION SELECT a FROM u ; -- done", "SELECT a FROM t UNION SELECT a FROM u",
       "SELECT a FROM t UNION SELECT a FROM u"},
      {"WITH c AS (SELECT a FROM t ORDER BY a) SELECT a FROM c ORDER BY a LIMIT 5",
       "WITH c AS (SELECT a FROM t ORDER BY a) SELECT a FROM c ORDER BY a LIMIT 5",
       "WITH c AS (SELECT a FROM t ORDER BY a) SELECT a FROM c ORDER BY a LIMIT 5"},
      {"(SELECT a FROM t ORDER BY a LIMIT 2) UNION (SELECT a FROM u)",
       "(SELECT a FROM t ORDER BY a LIMIT 2) UNION (SELECT a FROM u)",
       "(SELECT a FROM t ORDER BY a LIMIT 2) UNION (SELECT a FROM u)"},
      {"SELECT a FROM t ORDER BY a FOR UPDATE", "SELECT a FROM t ORDER BY a LIMIT 18446744073709551615 FOR UPDATE",
       "SELECT a FROM t ORDER BY a FOR UPDATE"},
      {"SELECT a FROM t WHERE b = 'ORDER BY' -- ORDER BY a", "SELECT a FROM t WHERE b = 'ORDER BY'",
       "SELECT a FROM t WHERE b = 'ORDER BY'"},
      {" ; ", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::DerivedTableBody(c.text, true), c.ordered) << c.text;
    EXPECT_EQ(detail::DerivedTableBody(c.text, false), c.counted) << c.text;
  }
}

}  // namespace
}  // namespace kestrel
