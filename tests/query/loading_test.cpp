// Loading: creation, statements without results, reloads, multi-statement texts, clause
// changes, and rebuilt statements that keep the meaning of the text they came from.
#include <string>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/server_registry.hpp"
#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

class LoadingTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // The name values contain clause keywords and a quote, so a rebuilt statement that split its
    // text inside a literal would return different rows.
    Sql("CREATE TABLE people (id INT PRIMARY KEY, name VARCHAR(20));"
        "INSERT INTO people VALUES (1, 'Ann'), (2, 'Bob'), (3, 'x FROM y WHERE z'), (4, 'it''s'),"
        " (5, 'ORDER BY'), (6, 'Dee');");
  }

  // Every row of `q` from the first, each value as its display text.
  static std::vector<std::string> Rows(TKestrelQry& q) {
    // Rows are turned into lines of the form "2|Bob|": numbers as integers, texts with their
    // padding removed.
    std::vector<std::string> rows;
    // RecCount is checked first so that an unloaded or empty query gives no rows.
    for (q.GoTop(); q.RecCount() > 0 && !q.Eof(); q.Skip()) {
      std::string row;
      for (std::int64_t i = 1; i <= q.FCount(); ++i) {
        const Value v = q.FieldGet(i);
        row += (v.IsNumber() ? std::to_string(v.AsNumber().AsInt()) : RTrim(v.AsText())) + "|";
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(LoadingTest, NoServerGivesNullAnd9035) {
  // Neither an unknown name nor the number 5 selects a server, so no query is made. Each attempt
  // raises its own error.
  EXPECT_EQ(TKestrelQry::New("SELECT 1", "no such server"), nullptr);
  EXPECT_EQ(TKestrelQry::New("SELECT 1", 5), nullptr);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].subSystem, "TKESTREL");
  EXPECT_EQ(errors[0].subCode, 9035);
}

TEST_F(LoadingTest, FindsItsServerByNameOrAsTheDefault) {
  auto byName = TKestrelQry::New("SELECT id FROM people", Value(srv->cNameHost));
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->oServer, srv);
  // Without a server argument, the default server is used, and the statement loads all 6 rows.
  auto byDefault = TKestrelQry::New("SELECT id FROM people");
  ASSERT_TRUE(byDefault);
  EXPECT_EQ(byDefault->oServer, GETSERVERDEFAULT());
  EXPECT_EQ(byDefault->RecCount(), 6);
}

TEST_F(LoadingTest, AnEmptyTextReports9006AndStaysUnloaded) {
  auto q = Open("");
  ASSERT_TRUE(q);
  EXPECT_EQ(TakeCodes(), std::vector<int>{9006});
  EXPECT_TRUE(q->hResult.IsNil());
  EXPECT_TRUE(q->Eof() && q->Bof());
  // Even with an empty text, the query is made and registered with its server.
  EXPECT_EQ(srv->aQueries.size(), 1u);
}

TEST_F(LoadingTest, AStatementWithoutResultLeavesTheQueryAtItsEnd) {
  auto q = Open("SELECT id, name FROM people ORDER BY id");
  ASSERT_FALSE(q->Eof());
  q->cQuery = "UPDATE people SET name = 'Eve' WHERE id = 6";
  q->LoadQuery();
  EXPECT_TRUE(TakeCodes().empty()) << "a statement that gives no result set reports nothing";
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecCount(), 6) << "counts and descriptions stay";
  // The step limit keeps a broken Eof from looping forever. Zero steps shows that Eof was already
  // set after the UPDATE.
  int steps = 0;
  while (!q->Eof() && steps < 10) {
    q->Skip();
    ++steps;
  }
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(q->GetRow(), 0);
  // GetRow without a result set returns 0, and it reports 9014 only here.
  EXPECT_EQ(TakeCodes(), std::vector<int>{9014});
}

TEST_F(LoadingTest, AFailedStatementKeepsThePreviousResult) {
  int loads = 0;
  auto q = Open("SELECT id, name FROM people ORDER BY id");
  q->bOnLoadQuery = Closure([&loads](const Args&) {
    ++loads;
    return Value();
  });
  // The failed SELECT reports 1054 but leaves the cursor on row 2 and the old rows readable.
  q->GoTo(2);
  q->cQuery = "SELECT nosuch FROM people";
  q->LoadQuery();
  EXPECT_EQ(loads, 1) << "the callback runs before the statement, also when it fails";
  EXPECT_EQ(TakeCodes(), std::vector<int>{1054});
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(q->FieldGet(1), Value(2));
}

TEST_F(LoadingTest, ARefreshKeepsTheRowNumberWithinTheNewCount) {
  auto q = Open("SELECT id, name FROM people ORDER BY id");
  q->GoTo(5);
  // After the delete, only 3 rows remain. Refresh reruns the same text, moves row 5 down to the
  // last row, 3, and sets Eof.
  Sql("DELETE FROM people WHERE id > 3");
  EXPECT_EQ(q->Refresh(), "SELECT id, name FROM people ORDER BY id");
  EXPECT_EQ(q->RecCount(), 3);
  EXPECT_EQ(q->RecNo(), 3);
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->FieldGet(1), Value(3));
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(LoadingTest, AQueryMadeWithoutTextRefreshesFromTheClausesItWasGiven) {
  auto q = TKestrelQry::New(Value(), srv);
  // The column list, the table list and the WHERE text are all the query has. Refresh builds its
  // statement from them, and ids 5 and 6 match.
  q->BuildQuery(Array{Value("id")}, Array{Value("people")}, "id > 4");
  EXPECT_EQ(q->Refresh(), "SELECT id FROM people WHERE id > 4");
  EXPECT_EQ(q->RecCount(), 2);
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(LoadingTest, RebuiltStatementsKeepTheirMeaning) {
  const char* statements[] = {
      "SELECT id, name FROM people WHERE name = 'x FROM y WHERE z' OR name LIKE 'A%' ORDER BY id DESC LIMIT 10",
      "SELECT id, CONCAT(name, ',|') AS tag FROM people WHERE id IN (SELECT id FROM people WHERE name <> 'ORDER BY')"
      " ORDER BY id",
      "SELECT id,\n  name\nFROM people\nWHERE id > 1\nORDER BY\n  id DESC",
      "SELECT id, 'Mixed CASE, FROM' AS lit FROM people WHERE name = 'Bob' OR name = \"it's\" OR name = 'it''s'",
      "SELECT id -- the key\n, name FROM people # every row\nORDER BY id",
      "SELECT name, COUNT(*) AS n FROM people GROUP BY name HAVING COUNT(*) >= 1 ORDER BY name ASC LIMIT 3, 2",
  };
  // Each statement is loaded and read, then rebuilt from its parsed clauses by Refresh, and read
  // again. Both reads must give the same rows, including comments, newlines, quotes inside
  // literals and the LIMIT offset form.
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    auto q = Open(statement);
    const std::vector<std::string> original = Rows(*q);
    ASSERT_FALSE(original.empty());
    const std::string rebuilt = q->Refresh();
    EXPECT_EQ(Rows(*q), original) << rebuilt;
  }
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(LoadingTest, ClauseChangesRebuildOrReparse) {
  auto q = Open("SELECT id, name FROM people ORDER BY id");
  // SetWhere returns the WHERE that was replaced (empty here) and puts the new one before ORDER
  // BY.
  EXPECT_EQ(q->SetWhere("id > 4"), Value(""));
  EXPECT_EQ(q->cQuery, Value("SELECT id, name FROM people WHERE id > 4 ORDER BY id"));
  EXPECT_EQ(q->RecCount(), 2);
  q->SetLimit(1);
  EXPECT_EQ(q->cLimit, Value("1"));
  EXPECT_EQ(q->RecCount(), 1);
  q->SetLimit(Array{Value(3)});
  EXPECT_EQ(q->cLimit, Value("1")) << "a value of another kind leaves the limit";
  // Passing nil removes the WHERE and returns the one removed. The LIMIT set earlier now ends the
  // text.
  EXPECT_EQ(q->SetWhere(Value()), Value("id > 4"));
  EXPECT_EQ(q->cQuery, Value("SELECT id, name FROM people ORDER BY id LIMIT 1"));

  // A callback that returns false declines the change: cOrder is updated, but cQuery keeps its old
  // text.
  q->bOnNewFilter = Closure([](const Args&) { return Value(false); });
  q->SetOrder("name DESC");
  EXPECT_EQ(q->cOrder, Value("name DESC"));
  EXPECT_EQ(q->cQuery, Value("SELECT id, name FROM people ORDER BY id LIMIT 1")) << "declined: the old text runs";
  EXPECT_EQ(q->SetNewFilter(9, "x"), Value());
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(LoadingTest, LoadNextQueryWalksTheResultsOfSeveralStatements) {
  // The connection has to accept several statements in one text.
  ASSERT_FALSE(_SETMULTISTATEMENT(srv->hMysql, 1));
  int loads = 0;
  auto q = TKestrelQry::New(Value(), srv);
  q->bOnLoadQuery = Closure([&loads](const Args&) {
    ++loads;
    return Value();
  });
  q->cQuery = "SELECT id FROM people WHERE id < 3; UPDATE people SET name = 'Zed' WHERE id = 6; "
              "SELECT name, id FROM people WHERE id = 6";
  // The first statement's two rows load, and the callback counts one load per result, the UPDATE
  // included.
  q->LoadQuery();
  EXPECT_EQ(q->RecCount(), 2);
  EXPECT_EQ(q->FCount(), 1);
  q->LoadNextQuery();
  EXPECT_TRUE(q->Eof()) << "the UPDATE gives no result set";
  q->LoadNextQuery();
  EXPECT_EQ(q->FCount(), 2);
  EXPECT_EQ(RTrim(q->FieldGet("name").AsText()), "Zed");
  EXPECT_EQ(loads, 3);
  // After the last result, a further call leaves the count, the columns and the current result as
  // they were.
  q->LoadNextQuery();
  EXPECT_EQ(loads, 3) << "no further result: nothing happens";
  EXPECT_EQ(q->FCount(), 2);
  EXPECT_TRUE(TakeCodes().empty());
}

}  // namespace
}  // namespace kestrel::testing
