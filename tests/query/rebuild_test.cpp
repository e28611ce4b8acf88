// Rebuilt statements: a query that is refreshed, by its caller or by a reconnect, runs a
// statement of the same meaning as its own text. Rows are added between the load and each
// refresh, so a refresh that failed (and kept the old result) shows as well as one that
// changed the meaning; the rows are compared with the text run directly by the mariadb
// client.
#include <ostream>
#include <string>
#include <vector>

#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

struct RebuildCase {
  const char* name;
  const char* statement;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.statement; }

class RebuildTable : public QueryTest, public ::testing::WithParamInterface<RebuildCase> {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    Sql("CREATE TABLE people (id INT PRIMARY KEY, name VARCHAR(20), grp INT);"
        "INSERT INTO people VALUES (1, 'Ann', 1), (2, 'Bob', 2), (3, 'x FROM y WHERE z', 1), (4, 'it''s', 2),"
        " (5, 'ORDER BY', 3), (6, 'Dee', 3);"
        "CREATE TABLE pets (id INT PRIMARY KEY, owner INT, kind VARCHAR(10));"
        "INSERT INTO pets VALUES (1, 1, 'cat'), (2, 2, 'dog'), (3, 2, 'fish')");
  }

  // Every row of `q` in the mariadb client's batch form: values separated by tabs, rows by
  // line breaks.
  static std::string Rows(TKestrelQry& q) {
    std::string rows;
    for (q.GoTop(); q.RecCount() > 0 && !q.Eof(); q.Skip()) {
      if (!rows.empty()) rows += '\n';
      for (std::int64_t i = 1; i <= q.FCount(); ++i) {
        const Value v = q.FieldGet(i);
        if (i > 1) rows += '\t';
        rows += v.IsNumber() ? std::to_string(v.AsNumber().AsInt()) : RTrim(v.AsText());
      }
    }
    return rows;
  }

  void AddRows(int id) {
    Sql("INSERT INTO people VALUES (" + std::to_string(id) + ", 'Eve', 3);"
        "INSERT INTO pets VALUES (" + std::to_string(id) + ", " + std::to_string(id) + ", 'owl')");
  }
};

TEST_P(RebuildTable, RefreshAndReconnectGiveTheRowsOfTheText) {
  const std::string statement = GetParam().statement;
  auto q = Open(statement.c_str());
  ASSERT_EQ(Rows(*q), Sql(statement)) << "the first load runs the text itself";

  AddRows(7);
  const std::string rebuilt = q->Refresh();
  EXPECT_EQ(Rows(*q), Sql(statement)) << "refreshed as: " << rebuilt;

  AddRows(8);
  srv->ReConnect();
  EXPECT_EQ(Rows(*q), Sql(statement)) << "refreshed after the reconnect as: " << q->cQuery.AsText();
  EXPECT_TRUE(TakeCodes().empty());
}

const RebuildCase kRebuildCases[] = {
    {"LimitOffsetComma", "SELECT id, name FROM people ORDER BY id LIMIT 1, 3"},
    {"LimitOffsetWord", "SELECT id FROM people ORDER BY id LIMIT 1 OFFSET 2"},
    {"LimitOne", "SELECT id FROM people ORDER BY id DESC LIMIT 1"},
    {"LimitFromZero", "SELECT id FROM people ORDER BY id LIMIT 0, 2"},
    {"Union", "SELECT id FROM people WHERE id < 3 UNION SELECT owner FROM pets WHERE id > 2"},
    {"UnionOfGroups", "(SELECT id FROM people WHERE id < 3) UNION ALL (SELECT owner FROM pets) ORDER BY id"},
    {"Intersect", "SELECT owner FROM pets INTERSECT SELECT id FROM people WHERE id > 1"},
    {"Except", "SELECT id FROM people EXCEPT SELECT owner FROM pets"},
    {"With", "WITH big AS (SELECT id FROM people WHERE id > 3) SELECT id FROM big ORDER BY id"},
    {"ForUpdate", "SELECT id FROM people WHERE id > 4 ORDER BY id FOR UPDATE"},
    {"LockInShareMode", "SELECT id FROM people ORDER BY id LIMIT 2, 9 LOCK IN SHARE MODE"},
    {"GroupDescending", "SELECT grp, COUNT(*) FROM people GROUP BY grp DESC"},
    {"ExecutableComment", "SELECT id FROM people WHERE 1 /*! AND id > 3 */"},
    {"MariaDbExecutableComment", "SELECT id FROM people WHERE 1 /*M! AND id < 3 */ ORDER BY id"},
    {"KeywordsNextToParentheses", "SELECT id FROM people WHERE(id>2)ORDER BY id"},
    {"KeywordNextToAQuote", "SELECT id FROM people WHERE name<>'Ann'ORDER BY id"},
    {"MixedCaseAlias", "SELECT H.id FROM people H WHERE H.id > 3"},
    {"MixedCaseAliasesJoined",
     "SELECT P.kind, O.Name FROM pets P JOIN people O ON O.id = P.owner WHERE O.Name <> 'Bob' GROUP BY P.Kind, "
     "O.Name HAVING COUNT(P.Id) > 0 ORDER BY P.Kind DESC"},
    {"CommentWithAnApostrophe", "SELECT H.id /* it's */ + H.grp AS s FROM people H ORDER BY s, H.id"},
    {"EndingSemicolon", "SELECT id FROM people WHERE id > 4;"},
    // The server takes "--" and a control character as a comment, so no WHERE stands here.
    {"DashesAndAControlCharacter", "SELECT id FROM people --\x01 WHERE id = 2"},
    {"DashesAndDelete", "SELECT id FROM people ORDER BY id --\x7f DESC"},
    {"NoSelect", "SHOW TABLES"},
};

INSTANTIATE_TEST_SUITE_P(Statements, RebuildTable, ::testing::ValuesIn(kRebuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A clause change on a text that is not one SELECT stores the clause but runs the text
// as it stands: rebuilding it from clause members it never had would change its meaning.
TEST_F(RebuildTable, AClauseChangeOnATextThatIsNotSplitKeepsTheText) {
  int nextId = 10;
  for (const RebuildCase& c : kRebuildCases) {
    const std::string statement = c.statement;
    auto q = Open(statement.c_str());
    if (q->IsSplit()) continue;
    SCOPED_TRACE(c.name);
    AddRows(nextId++);
    EXPECT_EQ(q->SetWhere("id > 100"), Value(""));
    EXPECT_EQ(q->cWhere, Value("id > 100"));
    EXPECT_EQ(q->cQuery, Value(statement));
    EXPECT_EQ(Rows(*q), Sql(statement));
    q->SetOrder("id DESC");
    EXPECT_EQ(Rows(*q), Sql(statement));
  }
  EXPECT_TRUE(TakeCodes().empty());
}

// A query whose first load failed was never split: a clause change splits its text first.
TEST_F(RebuildTable, AClauseChangeAfterAFailedFirstLoadAppliesToTheTextsClauses) {
  auto q = Open("SELECT id FROM later ORDER BY id");
  EXPECT_EQ(TakeCodes(), (std::vector<int>{1146}));
  Sql("CREATE TABLE later (id INT PRIMARY KEY); INSERT INTO later VALUES (1), (2), (3)");
  q->SetWhere("id > 1");
  EXPECT_EQ(q->cQuery, Value("SELECT id FROM later WHERE id > 1 ORDER BY id"));
  EXPECT_EQ(Rows(*q), "2\n3");
  EXPECT_TRUE(TakeCodes().empty());
}

using RefreshTest = QueryTest;

// A text that ran without a result set is not sent again by a refresh.
TEST_F(RefreshTest, NeverRepeatsAStatementWithoutResultSet) {
  Sql("CREATE TABLE counter (n INT); INSERT INTO counter VALUES (0)");
  auto q = Open("UPDATE counter SET n = n + 1");
  q->Refresh();
  srv->ReConnect();
  EXPECT_EQ(Sql("SELECT n FROM counter"), "1");
  EXPECT_TRUE(TakeCodes().empty());
}

}  // namespace
}  // namespace kestrel::testing
