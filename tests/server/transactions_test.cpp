// Transactions: commit, rollback, the multi-statement switch, and a transaction lost when
// a reconnect replaces its connection.
#include "kestrel/error_codes.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

using Transactions = TransactionTest;

// Rows inserted inside a transaction stay invisible to another connection until the commit. Send
// calls a method by name and wraps its result: BeginTransaction gives true, RollBack gives 0 on
// success, and a commit with nothing open gives true.
TEST_F(Transactions, CommitKeepsTheRowsAndRollBackDropsThem) {
  CreateTable("t");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());

  ASSERT_TRUE(server->BeginTransaction());
  ASSERT_TRUE(server->SqlQuery("INSERT INTO t VALUES (1)"));
  // IdsSeenFromOutside reads through a separate connection, which does not see the uncommitted
  // row.
  EXPECT_EQ(IdsSeenFromOutside("t"), "");
  EXPECT_TRUE(server->CommitTransaction());
  EXPECT_EQ(IdsSeenFromOutside("t"), "1");

  ASSERT_EQ(server->Send("BeginTransaction"), Value(true));
  ASSERT_TRUE(server->SqlQuery("INSERT INTO t VALUES (2)"));
  EXPECT_EQ(server->Send("RollBack"), Value(0));
  EXPECT_EQ(IdsSeenFromOutside("t"), "1");
  EXPECT_EQ(server->Send("CommitTransaction"), Value(true));  // nothing open: nothing to fail
  EXPECT_TRUE(recorder.calls.empty());
}

// The first statement after the kill fails and reconnects silently. While the transaction is lost,
// SqlQuery and Execute refuse locally with internal kErrNoConnection reports, and
// RunStatementQuietly refuses without one. Only the statement that met the lost connection was
// sent, and the killed transaction's row 1 never appears.
TEST_F(Transactions, AReconnectInsideATransactionLosesItAndNothingOfItRunsByAutocommit) {
  CreateTable("t");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->BeginTransaction());
  ASSERT_TRUE(server->SqlQuery("INSERT INTO t VALUES (1)"));
  Kill(ConnectionIdOf(*server));

  SentStatements sent;
  EXPECT_FALSE(server->SqlQuery("INSERT INTO t VALUES (2)"));  // meets the lost connection
  EXPECT_TRUE(recorder.calls.empty());                          // the reconnect is silent
  EXPECT_FALSE(server->SqlQuery("INSERT INTO t VALUES (3)"));
  EXPECT_FALSE(server->Execute("INSERT INTO t VALUES (4)"));
  EXPECT_FALSE(server->RunStatementQuietly("INSERT INTO t VALUES (6)"));  // refused too, without a report
  EXPECT_EQ(sent.texts, std::vector<std::string>{"INSERT INTO t VALUES (2)"});  // 3, 4 and 6 never left
  // These two reports come from the refused SqlQuery and Execute calls for rows 3 and 4.
  ASSERT_EQ(recorder.calls.size(), 2u);
  for (const Reported& call : recorder.calls) {
    EXPECT_EQ(call.code, kErrNoConnection);
    EXPECT_TRUE(call.internal);
  }

  // The commit fails with a third report, and ending the lost transaction this way lets later
  // statements through.
  EXPECT_FALSE(server->CommitTransaction());
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[2].code, kErrNoConnection);
  EXPECT_EQ(IdsSeenFromOutside("t"), "");

  // The commit ended the lost transaction: the new connection works again, for the quiet
  // form too, which the statement observer sees; its failure is not reported.
  EXPECT_TRUE(server->SqlQuery("INSERT INTO t VALUES (5)"));
  EXPECT_TRUE(server->RunStatementQuietly("INSERT INTO t VALUES (7)"));
  EXPECT_FALSE(server->RunStatementQuietly("INSERT INTO missing VALUES (8)"));
  EXPECT_EQ(sent.texts.back(), "INSERT INTO missing VALUES (8)");
  EXPECT_EQ(IdsSeenFromOutside("t"), "5\n7");
  // The quiet failure reached the server but raised no report, so the count stays at three.
  EXPECT_EQ(recorder.calls.size(), 3u);
}

// RollBack ends a lost transaction, returning 0 without adding an error. Before that, a Query
// meets the refusal and records an error whose subCode is kErrNoConnection and whose subSystem is
// "TKESTREL".
TEST_F(Transactions, RollBackEndsALostTransactionWithoutAReport) {
  CreateTable("t");
  ErrorRecorder errors;
  const auto server = Connect();
  ASSERT_TRUE(server->BeginTransaction());
  Kill(ConnectionIdOf(*server));
  EXPECT_FALSE(server->SqlQuery("INSERT INTO t VALUES (1)"));  // lost, reconnected
  // Queries cannot read either while the transaction is lost; their load reports 9039.
  const auto query = server->Query("SELECT id FROM t");
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].subCode, kErrNoConnection);
  EXPECT_EQ(errors.errors[0].subSystem, "TKESTREL");
  // The refused query is still open and is ended before the rollback.
  query->End();

  EXPECT_EQ(server->RollBack(), 0);
  EXPECT_EQ(errors.errors.size(), 1u);
  EXPECT_TRUE(server->SqlQuery("INSERT INTO t VALUES (2)"));
  EXPECT_EQ(IdsSeenFromOutside("t"), "2");
}

// A connection lost outside a transaction only costs the statement that met the loss. That
// statement fails silently, the next one runs on the new connection, and nothing is reported.
TEST_F(Transactions, AReconnectOutsideATransactionLosesNothing) {
  CreateTable("t");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->BeginTransaction());
  ASSERT_TRUE(server->CommitTransaction());
  Kill(ConnectionIdOf(*server));
  EXPECT_FALSE(server->SqlQuery("INSERT INTO t VALUES (1)"));
  EXPECT_TRUE(server->SqlQuery("INSERT INTO t VALUES (2)"));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(IdsSeenFromOutside("t"), "2");
}

// After End, CommitTransaction returns false, RollBack returns 1 and SetMultiStatement returns
// true, all without a report. Only BeginTransaction reports, with kErrNoConnection marked as not
// internal.
TEST_F(Transactions, AnEndedServerCommitsNothingAndReportsOnlyTheBegin) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  server->End();
  EXPECT_FALSE(server->CommitTransaction());
  EXPECT_EQ(server->RollBack(), 1);
  EXPECT_TRUE(server->SetMultiStatement(1));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(server->BeginTransaction());
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrNoConnection);
  EXPECT_FALSE(recorder.calls[0].internal);
}

// With the switch off, a two-statement text is refused by the server with 1064. After
// SetMultiStatement(1) it runs. NextResult then gives 0 for the second result and -1 when none
// remain.
TEST_F(Transactions, TheMultiStatementSwitchHoldsForTheCurrentConnection) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  EXPECT_FALSE(server->SqlQuery("DO 1; DO 2"));  // refused while the switch is off
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, 1064);

  // The call returns false here, yet the switch takes effect, as the next query shows.
  EXPECT_EQ(server->Send("SetMultiStatement", {1}), Value(false));
  EXPECT_TRUE(server->SqlQuery("DO 1; DO 2"));
  EXPECT_EQ(server->NextResult(), 0);
  EXPECT_EQ(server->NextResult(), -1);

  // Each value other than 1 (0, true, "1" or null) returns false and leaves the switch off. The
  // four refused queries bring the reports to five.
  for (const Value& off : {Value(0), Value(true), Value("1"), Value()}) {
    EXPECT_FALSE(SETMULTISTATEMENT(server->hMysql, off));
    EXPECT_FALSE(server->SqlQuery("DO 1; DO 2"));
  }
  EXPECT_EQ(recorder.calls.size(), 5u);
  EXPECT_TRUE(SETMULTISTATEMENT(Value(), 1));

  // A reconnect does not set the switch again.
  EXPECT_FALSE(server->SetMultiStatement(7));
  server->ReConnect();
  // The sixth report shows that the connection made by ReConnect refuses multi-statement text
  // again.
  EXPECT_FALSE(server->SqlQuery("DO 1; DO 2"));
  EXPECT_EQ(recorder.calls.size(), 6u);
}

}  // namespace
}  // namespace kestrel::testing
