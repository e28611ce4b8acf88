// Selecting the current database, and the CREATE TABLE text and row count of a table.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/error_codes.hpp"
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

class TableInfo : public ServerTest {
 protected:
  // A database name of this test process that fits the server's 64 characters.
  std::string SideDatabase(const std::string& stem) const {
    return stem + "_" + dbName().substr(dbName().size() - 20);
  }
};

// Blank input, meaning null, whitespace or a number, is refused locally and leaves cDBName as it
// was. An unknown name reaches the server, and its failure empties cDBName and sets lError. A
// padded real name is trimmed, succeeds and clears lError. The recorder then holds three local
// reports and one from the server.
TEST_F(TableInfo, SelectDbChangesTheCurrentDatabaseOnlyOnSuccess) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // Each pass adds one kErrNoDatabaseName report, so these three fill calls[0] to calls[2].
  for (const Value& blank : {Value(), Value(" \t"), Value(5)}) {
    EXPECT_FALSE(server->SelectDB(blank));
    EXPECT_EQ(server->cDBName, dbName());
  }
  // Unlike the blank cases, this call does change cDBName: a failed switch leaves it empty rather
  // than keeping the old name.
  EXPECT_FALSE(server->SelectDB("no_such_database_here"));
  EXPECT_EQ(server->cDBName, "");
  EXPECT_TRUE(server->lError);
  EXPECT_TRUE(server->SelectDB("  " + dbName() + " "));
  EXPECT_EQ(server->cDBName, dbName());
  EXPECT_FALSE(server->lError);
  // Only the unknown database produced a server code; the successful switch added nothing.
  ASSERT_EQ(recorder.calls.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recorder.calls[i].code, kErrNoDatabaseName) << i;
  EXPECT_EQ(recorder.calls[3].code, 1049);
}

// After the connection is killed, the reconnect selects the database chosen last with SelectDB,
// not the one given when the server was made. No report is raised for either the loss or the
// reconnect.
TEST_F(TableInfo, AReconnectReturnsToTheDatabaseSelectedLast) {
  const std::string other = SideDatabase("other");
  SqlRoot("CREATE DATABASE `" + other + "`");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->SelectDB(other));
  SqlRoot("KILL " + ConnectionIdOf(*server));
  EXPECT_FALSE(server->SqlQuery("DO 1"));  // lost, then replaced
  ASSERT_TRUE(server->SqlQuery("SELECT DATABASE()"));
  EXPECT_EQ(MYSQLFETCHROW(MYSQLSTORERESULT(server->hMysql))[1], Value(other));
  // The failed "DO 1" met the lost connection, yet nothing was reported.
  EXPECT_TRUE(recorder.calls.empty());
  SqlRoot("DROP DATABASE `" + other + "`");
}

// CreateInfo returns the table's CREATE text flattened to one line. The reserved column names, a
// doubled quote in a default and an escaped newline in a comment must all survive, so the text can
// be run again in another database.
TEST_F(TableInfo, CreateInfoRunsAgainForReservedColumnNames) {
  Sql("CREATE TABLE t (`order` INT NOT NULL, `select` VARCHAR(10) DEFAULT 'it''s', "
      "note TEXT COMMENT 'two\\nlines', PRIMARY KEY (`order`))");
  const auto server = Connect();
  // The table was created as "t", so this lookup in another case still finds it.
  const std::string text = server->CreateInfo("T");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("`order`"), std::string::npos) << text;

  const std::string copy = SideDatabase("copy");
  SqlRoot("CREATE DATABASE `" + copy + "`");
  ASSERT_TRUE(server->SelectDB(copy));
  ASSERT_TRUE(server->SqlQuery(text)) << text;
  // The unqualified name now resolves in the copy database, and the qualified name reaches the
  // original. Both return the same text, so the text carries no database name.
  EXPECT_EQ(server->CreateInfo("t"), text);
  EXPECT_EQ(server->CreateInfo(dbName() + ".t"), text);
  SqlRoot("DROP DATABASE `" + copy + "`");
}

// A missing table gives 0 rows or "" and one report per lookup. The first report is the server's
// missing-table code. The name with a backtick also yields "" with a report of its own.
TEST_F(TableInfo, LookupsOfMissingTablesGiveEmptyResultsAndEndTheirQueries) {
  Sql("CREATE TABLE counted (id INT); INSERT INTO counted VALUES (1), (2), (3)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  EXPECT_EQ(server->GetRowsFromTable("counted"), 3);
  EXPECT_EQ(server->GetRowsFromTable("missing"), 0);
  EXPECT_EQ(server->CreateInfo("missing"), "");
  EXPECT_EQ(server->CreateInfo("bad`name"), "");
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[0].code, 1146);
  // Every query these lookups opened was ended, including those that failed.
  EXPECT_TRUE(server->aQueries.empty());
}

// When the error handler throws, the Error leaves both lookups, yet aQueries is still empty. This
// shows that queries are also ended on the exception path.
TEST_F(TableInfo, LookupsEndTheirQueriesWhenAReportBreaksOut) {
  const auto server = Connect();
  ErrorHandlerScope throwing([](const Error& error) -> Value { throw error; });
  EXPECT_THROW(server->GetRowsFromTable("missing"), Error);
  EXPECT_THROW(server->CreateInfo("missing"), Error);
  EXPECT_TRUE(server->aQueries.empty());
}

}  // namespace
}  // namespace kestrel::testing
