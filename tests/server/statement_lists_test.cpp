// Statement lists (MultiQuery): the run, its transaction, the progress callback, and what
// makes a list fail; script files (ExecuteScript).
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "kestrel/error_codes.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

// The (position, count) pairs a progress callback was called with.
struct Progress {
  // The closure holds this object's address, so the object must outlive every call. A server keeps
  // the callback it was given, as bOnMultiQry shows below.
  Value Callback() {
    return Closure([this](const Args& args) -> Value {
      // Argument 1 is the element's position in the list, counted from 1; argument 2 is recorded
      // alongside it.
      calls.emplace_back(Arg(args, 1).AsNumber().AsInt(), Arg(args, 2).AsNumber().AsInt());
      return Value();
    });
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
};

using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Builds a list of text elements in the given order, with positions counting from 1.
Array Texts(std::initializer_list<const char*> texts) {
  Array list;
  for (const char* text : texts) list.Append(Value(text));
  return list;
}

class StatementLists : public TransactionTest {
 protected:
  // The statements the connection `id` sent, as the server's general log holds them.
  std::string Logged(const std::string& id) const {
    // Rows come back one per line, so an LF inside a logged statement shows as a backslash and n,
    // while a CR stays as it is. Each expected log below starts with the SELECT CONNECTION_ID()
    // that ConnectionIdOf sent.
    return Sql("SELECT argument FROM mysql.general_log WHERE thread_id = " + id +
               " AND command_type = 'Query' ORDER BY event_time");
  }

  void TearDown() override {
    // Script files are removed before the base TearDown runs, and a failed remove is ignored.
    for (const std::string& file : files_) std::remove(file.c_str());
    TransactionTest::TearDown();
  }

  // Writes `content` to a new file of this test and returns its name.
  std::string ScriptFile(const std::string& content) {
    // The database name and the count of files so far make each name unique within and across
    // tests.
    const std::string name = ::testing::TempDir() + dbName() + "_" + std::to_string(files_.size()) + ".sql";
    // Binary mode writes CR LF exactly as given, which the line-break tests depend on.
    std::ofstream(name, std::ios::binary) << content;
    files_.push_back(name);
    return name;
  }

 private:
  std::vector<std::string> files_;
};

// A nil, an empty array and a plain text are each refused as an empty list, and so is a MultiQuery
// sent with no argument. That gives four reports of 9024, all internal, and no statement is sent.
TEST_F(StatementLists, EmptyListsReport9024AndSendNothing) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  SentStatements sent;
  for (const Value& empty : {Value(), Value(Array()), Value("DO 1")}) {
    EXPECT_FALSE(server->MultiQuery(empty));
  }
  EXPECT_EQ(server->Send("MultiQuery"), Value(false));
  EXPECT_TRUE(sent.texts.empty());
  ASSERT_EQ(recorder.calls.size(), 4u);
  for (const Reported& call : recorder.calls) {
    EXPECT_EQ(call.code, kErrEmptyStatementList);
    EXPECT_TRUE(call.internal);
  }
}

// With transaction false, no BEGIN or COMMIT is sent, and a blank element is skipped without a
// progress call. Statements go out with their line breaks unchanged. The progress positions 1 and
// 3 are the list indexes of the statements that ran.
TEST_F(StatementLists, WithoutTransactionBlankElementsAreSkippedAndLineBreaksKept) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, a INT) ENGINE=InnoDB");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const std::string id = ConnectionIdOf(*server);
  Progress progress;
  Array list = Texts({"INSERT INTO t\r\n VALUES (1, 1)", " \r\n\t", "UPDATE t\nSET a = 2"});
  SentStatements sent;

  EXPECT_TRUE(server->MultiQuery(list, false, progress.Callback()));
  EXPECT_EQ(sent.texts, (std::vector<std::string>{"INSERT INTO t\r\n VALUES (1, 1)", "UPDATE t\nSET a = 2"}));
  EXPECT_EQ(progress.calls, (Pairs{{1, 2}, {3, 2}}));
  // The caller's array is not changed.
  EXPECT_EQ(list[1], Value("INSERT INTO t\r\n VALUES (1, 1)"));
  EXPECT_EQ(list[2], Value(" \r\n\t"));
  EXPECT_EQ(list[3], Value("UPDATE t\nSET a = 2"));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(Logged(id),
            "SELECT CONNECTION_ID()\nINSERT INTO t\r\\n VALUES (1, 1)\nUPDATE t\\nSET a = 2");  // no BEGIN, no COMMIT
  EXPECT_EQ(Sql("SELECT a FROM t"), "2");
}

// A nil transaction argument runs the list between BEGIN and COMMIT, so another connection sees
// the rows only after the run.
TEST_F(StatementLists, ARunInOneTransactionCommitsAtTheEndAndKeepsItsCallback) {
  CreateTable("t");
  const auto server = Connect();
  const std::string id = ConnectionIdOf(*server);
  Progress progress;
  EXPECT_TRUE(server->MultiQuery(Texts({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"}), Value(),
                                 progress.Callback()));
  EXPECT_EQ(Logged(id), "SELECT CONNECTION_ID()\nBEGIN\nINSERT INTO t VALUES (1)\nINSERT INTO t VALUES (2)\nCOMMIT");
  EXPECT_EQ(IdsSeenFromOutside("t"), "1\n2");

  // A second run given no callback calls the stored one.
  EXPECT_TRUE(server->bOnMultiQry.IsClosure());
  EXPECT_TRUE(server->Send("MultiQuery", {Texts({"INSERT INTO t VALUES (3)"})}).AsLogical());
  EXPECT_EQ(progress.calls, (Pairs{{1, 1}, {2, 1}, {1, 0}}));
}

// A list whose second of three statements fails: nothing of it stays, 9025 is reported with
// the statement as it stood in the list, and the third statement is never sent.
TEST_F(StatementLists, AFailingStatementRollsTheListBackAndReports9025WithIt) {
  CreateTable("t");
  const auto server = Connect();
  const Array list = Texts({"INSERT INTO t\r\n VALUES (1)", "INSERT INTO missing\r\n VALUES (2)",
                            "INSERT INTO t\r\n VALUES (3)"});
  ErrorRecorder errors;
  SentStatements sent;

  // Without a report callback, the failure rolls the list back and one error of subsystem TKESTREL
  // is recorded. Its text is Internal Error followed by the failing element exactly, CR LF
  // included.
  EXPECT_FALSE(server->MultiQuery(list));
  EXPECT_EQ(IdsSeenFromOutside("t"), "");
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].subSystem, "TKESTREL");
  EXPECT_EQ(errors.errors[0].subCode, kErrStatementListFailed);
  EXPECT_EQ(errors.errors[0].description, "Internal Error INSERT INTO missing\r\n VALUES (2)");
  EXPECT_EQ(sent.texts, (std::vector<std::string>{"BEGIN", "INSERT INTO t\r\n VALUES (1)",
                                                  "INSERT INTO missing\r\n VALUES (2)"}));  // the third never
  EXPECT_EQ(list[2], Value("INSERT INTO missing\r\n VALUES (2)"));
  // The same code stays in nInternalError, where it can be read later.
  EXPECT_EQ(server->nInternalError, kErrStatementListFailed);

  // The connection is left without an open transaction.
  EXPECT_TRUE(server->SqlQuery("INSERT INTO t VALUES (4)"));
  EXPECT_EQ(IdsSeenFromOutside("t"), "4");
}

// Here the report callback returns, so the failing statement's own server error, 1146 for the
// missing table, is reported with nothing in extra. The list goes on with statement 3, the
// transaction still commits, and no 9025 follows.
TEST_F(StatementLists, InATransactionABOnErrorThatReturnsLetsTheListGoOnAndCommit) {
  CreateTable("t");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const std::string id = ConnectionIdOf(*server);
  Progress progress;
  EXPECT_TRUE(server->MultiQuery(
      Texts({"INSERT INTO t VALUES (1)", "INSERT INTO missing VALUES (2)", "INSERT INTO t VALUES (3)"}), Value(),
      progress.Callback()));
  EXPECT_EQ(IdsSeenFromOutside("t"), "1\n3");
  EXPECT_EQ(progress.calls, (Pairs{{1, 2}, {2, 2}, {3, 2}}));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, 1146);  // the statement's own error, and no 9025
  EXPECT_FALSE(recorder.calls[0].internal);
  EXPECT_TRUE(recorder.calls[0].extra.IsNil());
  EXPECT_EQ(Logged(id),
            "SELECT CONNECTION_ID()\nBEGIN\nINSERT INTO t VALUES (1)\nINSERT INTO missing VALUES (2)\n"
            "INSERT INTO t VALUES (3)\nCOMMIT");
}

// The same run with transaction false: each statement is committed on its own, and the run still
// returns true.
TEST_F(StatementLists, WithoutTransactionABOnErrorThatReturnsLetsTheRunGoOn) {
  CreateTable("t");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  Progress progress;
  EXPECT_TRUE(server->MultiQuery(
      Texts({"INSERT INTO t VALUES (1)", "INSERT INTO missing VALUES (2)", "INSERT INTO t VALUES (3)"}), false,
      progress.Callback()));
  EXPECT_EQ(IdsSeenFromOutside("t"), "1\n3");
  EXPECT_EQ(progress.calls, (Pairs{{1, 2}, {2, 2}, {3, 2}}));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, 1146);
}

// The progress callback kills the list's connection after the first statement.
struct KilledCase {
  const char* name;
  bool reconnect;
  bool transaction;
  const char* idsLeft;  // what the table holds afterwards
};

TEST_F(StatementLists, AConnectionKilledBetweenStatementsFailsTheListWithOneReport) {
  const KilledCase cases[] = {
      {"reconnect, transaction", true, true, ""},
      {"no reconnect, transaction", false, true, ""},
      {"reconnect, no transaction", true, false, "1"},  // autocommitted before the kill
  };
  for (const KilledCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DROP TABLE IF EXISTS t");
    CreateTable("t");
    const auto server = Connect();
    server->lReConnect = c.reconnect;
    const std::string id = ConnectionIdOf(*server);
    // The progress call for position 1 comes after statement 1 ran, so killing the connection
    // there makes statement 2 the one that fails, as the report text shows.
    const Value killer = Closure([&](const Args& args) -> Value {
      if (Arg(args, 1).AsNumber().AsInt() == 1) Kill(id);
      return Value();
    });
    ErrorRecorder errors;
    SentStatements sent;

    EXPECT_FALSE(server->MultiQuery(
        Texts({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)", "INSERT INTO t VALUES (3)"}),
        c.transaction, killer));
    // Whether or not the connection is opened again, the list fails with one 9025. Inside a
    // transaction, the insert of 1 is lost along with the connection.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].subCode, kErrStatementListFailed);
    EXPECT_EQ(errors.errors[0].description, "Internal Error INSERT INTO t VALUES (2)");
    EXPECT_EQ(sent.texts.back(), "INSERT INTO t VALUES (2)");  // the third is never sent
    EXPECT_EQ(IdsSeenFromOutside("t"), c.idsLeft);
    if (c.reconnect) {
      // After the failure, a reopened connection runs new statements without another error.
      EXPECT_TRUE(server->SqlQuery("INSERT INTO t VALUES (4)"));  // the new connection works
      EXPECT_EQ(errors.errors.size(), 1u);
    }
    // Ends the connection, so the next case starts with a new one and a freshly created table.
    server->End();
  }
}

TEST_F(StatementLists, AFailedCommitFailsTheListWithTheLastElement) {
  CreateTable("t");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const std::string id = ConnectionIdOf(*server);
  // Killing at position 2, the last statement, leaves only the COMMIT to fail. The blank third
  // element is skipped, yet the 9025 report carries it, as empty text, in extra, and nothing is
  // committed.
  const Value killLast = Closure([&](const Args& args) -> Value {
    if (Arg(args, 1).AsNumber().AsInt() == 2) Kill(id);
    return Value();
  });
  EXPECT_FALSE(server->MultiQuery(Texts({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)", ""}), Value(),
                                  killLast));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrStatementListFailed);
  EXPECT_EQ(recorder.calls[0].extra, Value(""));
  EXPECT_EQ(IdsSeenFromOutside("t"), "");
}

TEST_F(StatementLists, ErrorsInsideTheRunFailTheListAndRollBack) {
  CreateTable("t");
  const auto server = Connect();
  ErrorRecorder errors;

  // An error raised by the progress callback.
  const Value raising = Closure([](const Args&) -> Value { return RaiseError(Error("APP", 7, "stop")); });
  EXPECT_FALSE(server->MultiQuery(Texts({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"}), Value(), raising));
  // An element that is no text.
  server->bOnMultiQry = Value();
  Array list = Texts({"INSERT INTO t VALUES (3)"});
  // A number as an element makes the list fail with 9025, and the element stays in the caller's
  // list.
  list.Append(Value(42));
  EXPECT_FALSE(server->MultiQuery(list));
  ASSERT_EQ(errors.errors.size(), 2u);
  EXPECT_EQ(errors.errors[0].description, "Internal Error INSERT INTO t VALUES (1)");
  EXPECT_EQ(errors.errors[1].subCode, kErrStatementListFailed);
  EXPECT_EQ(list[2], Value(42));

  // An exception of the caller's own passes through, and no transaction stays open.
  const Value throwing = Closure([](const Args&) -> Value { throw std::runtime_error("caller"); });
  EXPECT_THROW(server->MultiQuery(Texts({"INSERT INTO t VALUES (5)"}), Value(), throwing), std::runtime_error);
  EXPECT_TRUE(server->SqlQuery("COMMIT"));
  EXPECT_EQ(IdsSeenFromOutside("t"), "");
  EXPECT_EQ(errors.errors.size(), 2u);
}

TEST_F(StatementLists, The9025ErrorObjectMasksAPasswordInTheStatement) {
  const auto server = Connect();
  ErrorRecorder errors;
  // The statement fails, and the text of its 9025 error hides the quoted password as '***'.
  EXPECT_FALSE(server->MultiQuery(Texts({"SET PASSWORD FOR 'nobody_here'@'%' = PASSWORD('s3cr3t-pw')"})));
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].subCode, kErrStatementListFailed);
  EXPECT_EQ(errors.errors[0].description.find("s3cr3t-pw"), std::string::npos) << errors.errors[0].description;
  EXPECT_NE(errors.errors[0].description.find("'***'"), std::string::npos) << errors.errors[0].description;
}

// ---- Script files ----------------------------------------------------------------------

TEST_F(StatementLists, AScriptRunsItsPiecesInOneTransaction) {
  const auto server = Connect();
  const std::string id = ConnectionIdOf(*server);
  Progress progress;
  // Each semicolon ends a piece. The empty piece after the last one runs nothing, and the CR LF
  // after a semicolon begins the next piece.
  const std::string file =
      ScriptFile("CREATE TABLE s (id INT PRIMARY KEY) ENGINE=InnoDB;\r\nINSERT INTO s\r\n VALUES (1);\r\n");
  // A script that runs returns nil, not true, and its two pieces run between BEGIN and COMMIT.
  EXPECT_TRUE(server->ExecuteScript(file, progress.Callback()).IsNil());
  EXPECT_EQ(progress.calls, (Pairs{{1, 2}, {2, 2}}));
  EXPECT_EQ(Logged(id),
            "SELECT CONNECTION_ID()\nBEGIN\nCREATE TABLE s (id INT PRIMARY KEY) ENGINE=InnoDB\n"
            "INSERT INTO s\r\\n VALUES (1)\nCOMMIT");  // the log leaves out the leading CR LF
  EXPECT_EQ(IdsSeenFromOutside("s"), "1");
}

TEST_F(StatementLists, AScriptSkipsBlankPiecesAndKeepsLoneLineBreaks) {
  CreateTable("t");
  const auto server = Connect();
  Progress progress;
  SentStatements sent;
  // The piece holding only a space and a tab is skipped, so progress jumps from 1 to 3, while the
  // third piece keeps its leading LF when sent.
  EXPECT_TRUE(server->Send("ExecuteScript", {ScriptFile("INSERT INTO t VALUES (1);\r\n \t;\nINSERT INTO t\nVALUES (2)"),
                                             progress.Callback()})
                  .IsNil());
  EXPECT_EQ(progress.calls, (Pairs{{1, 2}, {3, 2}}));
  EXPECT_EQ(sent.texts, (std::vector<std::string>{"BEGIN", "INSERT INTO t VALUES (1)", "\nINSERT INTO t\nVALUES (2)"}));
  EXPECT_EQ(IdsSeenFromOutside("t"), "1\n2");
}

// A "--" comment ends at its line, and a literal keeps its CR LF, in a script and in a
// statement list, under either backslash mode.
TEST_F(StatementLists, LineBreaksReachTheServerAsWritten) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // A -- or # comment at the start of a piece ends at its CR LF. The CR LF inside the first
  // literal is stored, which gives 610D0A62 in hex.
  EXPECT_TRUE(server->ExecuteScript(ScriptFile("-- the rows\r\nINSERT INTO t VALUES (1, 'a\r\nb');\r\n"
                                               "# more\r\nINSERT INTO t VALUES (2, 'c');\r\n"))
                  .IsNil());
  // With NO_BACKSLASH_ESCAPES, the backslash in the third row's literal is stored as itself, 5C
  // before the e.
  ASSERT_TRUE(server->SqlQuery("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
  EXPECT_TRUE(server->MultiQuery(Texts({"-- one more\r\nINSERT INTO t VALUES (3, 'd\r\n\\e')"})));
  EXPECT_TRUE(server->ExecuteScript(ScriptFile("INSERT INTO t VALUES (4, 'f\r\n')")).IsNil());
  // Any report here counts as a failure and is printed with its code and extra text.
  for (const Reported& report : recorder.calls) ADD_FAILURE() << report.code << " " << report.extra.AsText();
  EXPECT_EQ(Sql("SELECT id, HEX(v) FROM t ORDER BY id"), "1\t610D0A62\n2\t63\n3\t640D0A5C65\n4\t660D0A");
}

TEST_F(StatementLists, AScriptIsCutAtASemicolonInsideAQuotedText) {
  Sql("CREATE TABLE t (v VARCHAR(10)) ENGINE=InnoDB");
  const auto server = Connect();
  ErrorRecorder errors;
  // Splitting ignores quotes, so the first piece ends inside the literal and the server rejects
  // it. That gives one 9025 naming the cut piece and no stored row, while ExecuteScript still
  // returns nil.
  EXPECT_TRUE(server->ExecuteScript(ScriptFile("INSERT INTO t VALUES ('a;b');")).IsNil());
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].subCode, kErrStatementListFailed);
  EXPECT_EQ(errors.errors[0].description, "Internal Error INSERT INTO t VALUES ('a");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), "0");
}

TEST_F(StatementLists, AMissingScriptReports9020AndABlankNameRunsNothing) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  SentStatements sent;
  // An empty or nil name runs nothing and reports nothing.
  EXPECT_TRUE(server->ExecuteScript("").IsNil());
  EXPECT_TRUE(server->ExecuteScript(Value()).IsNil());
  EXPECT_TRUE(recorder.calls.empty());
  const std::string missing = ::testing::TempDir() + dbName() + "_missing.sql";
  // A missing file, a real script name followed by a NUL and more text, and a number as name each
  // return false. Each gives an internal 9020 file report, and nothing is sent.
  for (const Value& name : {Value(missing), Value(std::string(ScriptFile("DO 1")) + std::string(1, '\0') + "x"),
                            Value(7)}) {
    EXPECT_EQ(server->ExecuteScript(name), Value(false));
  }
  ASSERT_EQ(recorder.calls.size(), 3u);
  for (const Reported& call : recorder.calls) {
    EXPECT_EQ(call.code, kErrFile);
    EXPECT_TRUE(call.internal);
  }
  EXPECT_TRUE(sent.texts.empty());
}

}  // namespace
}  // namespace kestrel::testing
