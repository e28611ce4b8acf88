// Queries built from clauses and the lookups: row counts of queries, the greatest value of
// a column, the last auto-increment value; each lookup ends its own query.
#include "kestrel/error_codes.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

class Lookups : public TransactionTest {
 protected:
  // Ten rows: id 1 to 10, grp id % 3, amount id * 1.5.
  void CreateRows() const {
    // seq_1_to_10 supplies 1..10. This gives grp 0 for ids 3, 6 and 9, grp 1 for ids 1, 4, 7 and
    // 10, and grp 2 for ids 2, 5 and 8. The largest amount is 10 * 1.5 = 15.00.
    Sql("CREATE TABLE t (id INT PRIMARY KEY, grp INT, amount DECIMAL(8,2)) ENGINE=InnoDB;"
        "INSERT INTO t SELECT seq, seq % 3, seq * 1.5 FROM seq_1_to_10");
  }
};

TEST_F(Lookups, SelectTableRunsTheStatementItBuilds) {
  CreateRows();
  const auto server = Connect();
  SentStatements sent;
  // The final true adds WITH ROLLUP. With id > 1, ids 2..10 still cover all three groups, and the
  // roll-up row makes four rows.
  const auto rolled = server->SelectTable(Array{Value("grp"), Value("COUNT(*) AS n")}, Array{Value("t")}, "id > 1",
                                          "grp", "", "", "", true);
  EXPECT_EQ(rolled->LastRec(), 4);  // three groups and the roll-up row
  // Empty and nil clauses are left out of the statement. "T" reaches the server as t, and with
  // ORDER BY id DESC LIMIT 3 the first field of the first row is 10.
  const auto plain =
      server->Send("SelectTable", {Array{Value("id")}, "T", Value(), Value(), Value(), "id DESC", 3, true})
          .As<TKestrelQry>();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->FieldGet(1), Value(10));
  // The expected texts show column lists, table names and ORDER BY lowered to lower case, while
  // the WHERE text keeps its spelling.
  EXPECT_EQ(sent.texts, (std::vector<std::string>{
                            "SELECT grp, count(*) as n FROM t WHERE id > 1 GROUP BY grp WITH ROLLUP",
                            "SELECT id FROM t ORDER BY id desc LIMIT 3"}));
  EXPECT_EQ(server->aQueries.size(), 2u);  // the caller's to end
  rolled->End();
  plain->End();
}

// The count keeps the query's FROM and WHERE and drops ORDER BY and LIMIT. So ids 3..10 count as 8
// although the page itself holds 2 rows.
TEST_F(Lookups, GetRowsFromQryCountsEveryRowTheClausesSelect) {
  CreateRows();
  const auto server = Connect();
  const auto paged = server->Query("SELECT id FROM t WHERE id > 2 ORDER BY id DESC LIMIT 2");
  ASSERT_EQ(paged->LastRec(), 2);
  SentStatements sent;
  EXPECT_EQ(server->GetRowsFromQry(paged), 8);
  EXPECT_EQ(sent.texts, std::vector<std::string>{"SELECT count(*) FROM t WHERE id > 2"});
  // The counted query keeps its clauses and its result.
  EXPECT_EQ(paged->cWhere, Value("id > 2"));
  EXPECT_EQ(paged->cOrder, Value("id DESC"));
  EXPECT_EQ(paged->cLimit, Value("2"));
  EXPECT_EQ(paged->cQuery, Value("SELECT id FROM t WHERE id > 2 ORDER BY id DESC LIMIT 2"));
  EXPECT_EQ(paged->LastRec(), 2);
  // The counting statement was ended by GetRowsFromQry; only the counted query stays listed.
  EXPECT_EQ(server->aQueries.size(), 1u);
  paged->End();
}

// Grouped and DISTINCT queries are counted by the rows they return.
TEST_F(Lookups, GetRowsFromQryOfAGroupedQueryCountsItsRows) {
  CreateRows();
  const auto server = Connect();
  struct Case {
    const char* sql;
    std::int64_t rows;
  };
  // Worked counts. LIMIT 1 does not cut the three groups. HAVING COUNT(*) > 3 keeps only grp 1,
  // which has four ids. The lower-case distinctrow is recognised, and id < 3 gives grp 1 and 2.
  // Grouping by the alias g with LIMIT 2 still counts all three groups.
  const Case cases[] = {
      {"SELECT grp, COUNT(*) AS n FROM t GROUP BY grp ORDER BY n LIMIT 1", 3},
      {"SELECT grp FROM t WHERE id > 0 GROUP BY grp HAVING COUNT(*) > 3", 1},
      {"SELECT DISTINCT grp FROM t", 3},
      {"SELECT distinctrow grp FROM t WHERE id < 3", 2},
      {"SELECT grp AS g, SUM(amount) FROM t GROUP BY g LIMIT 2", 3},
  };
  for (const Case& c : cases) {
    const auto query = server->Query(c.sql);
    EXPECT_EQ(server->Send("GetRowsFromQry", {query}), Value(c.rows)) << c.sql;
    query->End();
  }
  EXPECT_TRUE(server->aQueries.empty());
}

// Nil, the server itself and plain SQL text each return 0. Each raises one internal not-a-query
// report, and no statement is sent.
TEST_F(Lookups, GetRowsFromQryOfSomethingElseReports9019) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  SentStatements sent;
  for (const Value& notAQuery : {Value(), Value(server), Value("SELECT 1")}) {
    EXPECT_EQ(server->GetRowsFromQry(notAQuery), 0);
  }
  ASSERT_EQ(recorder.calls.size(), 3u);
  for (const Reported& call : recorder.calls) {
    EXPECT_EQ(call.code, kErrNotAQuery);
    EXPECT_TRUE(call.internal);
  }
  EXPECT_TRUE(sent.texts.empty());
}

TEST_F(Lookups, LastDownDataReadsTheGreatestValueOrTheDefault) {
  CreateRows();
  Sql("CREATE TABLE empty_one (id INT) ENGINE=InnoDB");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  SentStatements sent;
  // An empty or blank table name, or a nil column, returns the default before any statement is
  // sent.
  EXPECT_EQ(server->LastDownData("", "id", "none"), Value("none"));
  EXPECT_EQ(server->LastDownData("t", Value(), "none"), Value("none"));
  EXPECT_EQ(server->LastDownData(" \t", "id", -1), Value(-1));
  EXPECT_TRUE(sent.texts.empty());

  // An empty table has no row, so its lookup gives the default. Names are lowered and quoted in
  // backticks, so "T" and "Amount" read `amount` from `t` and give 15.0.
  EXPECT_EQ(server->LastDownData("empty_one", "id", "none"), Value("none"));
  EXPECT_EQ(server->LastDownData("T", "Amount").AsNumber().AsDouble(), 15.0);
  EXPECT_EQ(server->Send("LastDownData", {"t", "ID"}), Value(10));
  EXPECT_EQ(sent.texts, (std::vector<std::string>{
                            "SELECT `id` FROM `empty_one` ORDER BY `id` DESC LIMIT 1",
                            "SELECT `amount` FROM `t` ORDER BY `amount` DESC LIMIT 1",
                            "SELECT `id` FROM `t` ORDER BY `id` DESC LIMIT 1"}));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(server->aQueries.empty());
}

// Each injected text stays inside one quoted identifier. The server therefore reports an unknown
// column or table, the default comes back, and the table keeps its ten rows.
TEST_F(Lookups, LastDownDataNamesCannotChangeTheStatement) {
  CreateRows();
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  EXPECT_EQ(server->LastDownData("t", "id` FROM t; DROP TABLE t; -- ", "kept"), Value("kept"));
  EXPECT_EQ(server->LastDownData("t` WHERE 1=0 UNION SELECT 99 FROM dual; --", "id", "kept"), Value("kept"));
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].code, 1054);  // no such column
  EXPECT_EQ(recorder.calls[1].code, 1146);  // no such table
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), "10");
}

TEST_F(Lookups, LastInsertIdGivesTheValueGeneratedLastOnThisConnection) {
  // AUTO_INCREMENT=40 makes the first generated id 40. The two-row insert then generates 41 and
  // 42.
  Sql("CREATE TABLE a (id INT AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=InnoDB AUTO_INCREMENT=40");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // Before any insert on this connection the value is 0.
  EXPECT_EQ(server->LastInsertID(), Value(0));
  ASSERT_TRUE(server->SqlQuery("INSERT INTO a (v) VALUES (1)"));
  EXPECT_EQ(server->LastInsertID(), Value(40));
  ASSERT_TRUE(server->SqlQuery("INSERT INTO a (v) VALUES (2), (3)"));
  EXPECT_EQ(server->Send("LastInsertID"), Value(41));  // the first row of the statement
  Sql("INSERT INTO a (v) VALUES (4)");                 // another connection's value is not seen
  EXPECT_EQ(server->LastInsertID(), Value(41));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(server->aQueries.empty());

  // Once ended, the lookup returns nil and makes a single no-connection report.
  server->End();
  EXPECT_TRUE(server->LastInsertID().IsNil());
  ASSERT_EQ(recorder.calls.size(), 1u);  // the failed load, nothing else
  EXPECT_EQ(recorder.calls[0].code, kErrNoConnection);
}

// Dropping t makes every lookup's statement fail. The throwing handler carries each error out, yet
// only `counted` stays listed, so each lookup ended its own query on the way out.
TEST_F(Lookups, LookupsEndTheirQueriesWhenAReportBreaksOut) {
  CreateRows();
  const auto server = Connect();
  const auto counted = server->Query("SELECT id FROM t GROUP BY id");
  Sql("DROP TABLE t");
  {
    ErrorHandlerScope throwing([](const Error& error) -> Value { throw error; });
    EXPECT_THROW(server->GetRowsFromQry(counted), Error);
    EXPECT_THROW(server->LastDownData("t", "id"), Error);
    EXPECT_THROW(server->SelectTable(Array{Value("id")}, Array{Value("t")}), Error);
  }
  ASSERT_EQ(server->aQueries.size(), 1u);
  EXPECT_EQ(server->aQueries[0].nQryId, counted->nQryId);
  counted->End();

  // LastInsertID's statement is refused while a transaction is lost.
  ASSERT_TRUE(server->BeginTransaction());
  // Killing the connection inside a transaction loses the transaction; the next statement fails
  // while the connection is replaced.
  Kill(ConnectionIdOf(*server));
  EXPECT_FALSE(server->SqlQuery("DO 1"));  // lost with its connection, replaced
  {
    ErrorHandlerScope throwing([](const Error& error) -> Value { throw error; });
    EXPECT_THROW(server->LastInsertID(), Error);
  }
  EXPECT_TRUE(server->aQueries.empty());
  // RollBack returns 0 here, after the lost transaction.
  EXPECT_EQ(server->RollBack(), 0);
}

}  // namespace
}  // namespace kestrel::testing
