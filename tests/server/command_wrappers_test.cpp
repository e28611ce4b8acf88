// Command-style wrappers: each runs its method on the server given or on the default server,
// passes the caller's cancel flags through, and reports 9036 when it has no server to run on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dump_test.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

// A default server chosen by name ("Alpha", in the test's database, with a table t) while
// another server ("Beta", in a database without t) was made last.
class CommandWrappers : public DumpTest {
 protected:
  // Alpha is connected before Beta, so Beta is the latest server; Beta then moves to a database
  // without t.
  void SetUp() override {
    DumpTest::SetUp();
    Sql("CREATE TABLE t (v INT PRIMARY KEY) ENGINE=InnoDB");
    alpha = Connect(Value(), "Alpha");
    beta = Connect(Value(), "Beta");
    ASSERT_TRUE(beta->SelectDB(SideDatabase("beta")));
    // The lowercase "alpha" selects the server registered as "Alpha", making it the default.
    ASSERT_EQ(_SELECTHOST("alpha"), Value("Alpha"));
  }

  // GROUP_CONCAT over no rows gives NULL, which reads as "NULL" for an empty t.
  std::string Rows() const { return Sql("SELECT GROUP_CONCAT(v ORDER BY v) FROM t"); }

  std::shared_ptr<TKestrelSrv> alpha;
  std::shared_ptr<TKestrelSrv> beta;
};

TEST_F(CommandWrappers, StatementWrappersRunOnTheDefaultServer) {
  ErrorRecorder recorder;
  // With no server given the transaction runs on Alpha; the rollback returns 0 and t stays empty.
  EXPECT_TRUE(_BEGINTRANSACTION());
  EXPECT_TRUE(_INSERTMYSQL(Value(), "t", Array{"v"}, Array{1}));
  EXPECT_TRUE(_UPDATEMYSQL(Value(), "t", Array{"v"}, Array{2}, "v = 1"));
  EXPECT_EQ(_ROLLBACK(), 0);
  EXPECT_EQ(Rows(), "NULL");

  // An explicit nil server acts as none, and a column list wrapped in an extra array is accepted
  // by the insert wrapper.
  EXPECT_TRUE(_BEGINTRANSACTION(Value()));
  EXPECT_TRUE(_INSERTMYSQL(Value(), "t", Array{Array{"v"}}, Array{3}));
  EXPECT_TRUE(_COMMITTRANSACTION());
  // Two CRLF-terminated statements; the script returns nil once both have run.
  WriteFile(Path("script.sql"), "INSERT INTO t VALUES (4);\r\nINSERT INTO t VALUES (5);\r\n");
  EXPECT_TRUE(_EXECUTESCRIPT(Value(), Path("script.sql")).IsNil());
  // A missing script file gives false and the one recorded error, kErrFile.
  EXPECT_EQ(_EXECUTESCRIPT(Value(), Path("missing.sql")), Value(false));  // reported: 9020
  EXPECT_EQ(Rows(), "3,4,5");

  // The column list wrapped once more reaches SelectTable unwrapped.
  const auto query = _SELECTTABLE(Value(), Array{Array{"v", "v * 10 AS w"}}, Array{"t"}, "v > 3", "", "", "v");
  ASSERT_NE(query, nullptr);
  // The query belongs to Alpha; its first row, v = 4, gives w = 40.
  EXPECT_EQ(query->oServer, alpha);
  EXPECT_EQ(query->FieldGet("w"), Value(40));
  query->End();

  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subCode, kErrFile);
}

TEST_F(CommandWrappers, AServerGivenIsUsedInsteadOfTheDefault) {
  ErrorRecorder recorder;
  // Giving Beta runs on Beta, whose database has no t, so the server's error is recorded under
  // "MYSQL".
  EXPECT_FALSE(_INSERTMYSQL(beta, "t", Array{"v"}, Array{1}));  // Beta's database has no t
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subSystem, "MYSQL");
  EXPECT_TRUE(_BEGINTRANSACTION(beta));
  // Alpha's insert commits on its own, so rolling back Beta's transaction leaves the 7.
  EXPECT_TRUE(_INSERTMYSQL(alpha, "t", Array{"v"}, Array{7}));  // not inside Beta's transaction
  EXPECT_EQ(_ROLLBACK(beta), 0);
  EXPECT_EQ(Rows(), "7");
}

TEST_F(CommandWrappers, CancelFlagsSetByACallbackReachTheCaller) {
  ASSERT_TRUE(alpha->Insert("t", Array{"v"}, Array{Array{1}, Array{2}}));
  Cell backupCancel;
  // Sets the caller's cell when the backup callback reports phase 2, before any row is written.
  const Value cancelAtTable = Closure([&](const Args& args) -> Value {
    if (PhaseOf(args) == 2) backupCancel.Set(true);
    return Value();
  });
  EXPECT_TRUE(_BACKUPMYSQL(Value(), Array{"t"}, Path("cut.sql"), true, Value(), Value(), Value(), Value(),
                           backupCancel, cancelAtTable));
  // The flag set inside the callback is seen by the caller, and the file holds no INSERT lines.
  EXPECT_EQ(backupCancel.Get(), Value(true));
  EXPECT_TRUE(InsertLines(ReadFile(Path("cut.sql"))).empty());

  ASSERT_FALSE(_BACKUPMYSQL(Value(), Array{"t"}, Path("full.sql")));
  Sql("DELETE FROM t");
  Cell restoreCancel;
  ProgressLog log;
  // Cancels once the restore reports phase 3; the log keeps every phase reported.
  const Value cancelAtFirstLine = log.Callback([&](const Args& args) {
    if (PhaseOf(args) == 3) restoreCancel.Set(true);
  });
  EXPECT_FALSE(_RESTOREMYSQL(Value(), Path("full.sql"), restoreCancel, cancelAtFirstLine));
  EXPECT_EQ(restoreCancel.Get(), Value(true));
  // The restore reports phase 1, stops after the first phase 3, then reports 0, and t stays empty.
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(Rows(), "NULL");

  // Without a cancel flag the same file restores both rows.
  EXPECT_TRUE(_RESTOREMYSQL(Value(), Path("full.sql")));
  EXPECT_EQ(Rows(), "1,2");
}

// Every wrapper run once with `server` as its first argument; true for each that gave its
// failure result.
std::vector<bool> RunEveryWrapper(const Value& server, const std::string& file) {
  const Array names{"v"};
  const Array values{1};
  return {
      !_BACKUPMYSQL(server, Array{"t"}, file),
      !_BEGINTRANSACTION(server),
      !_COMMITTRANSACTION(server),
      _ROLLBACK(server) == 1,
      _EXECUTESCRIPT(server, file).IsNil(),
      !_INSERTMYSQL(server, "t", names, values),
      !_UPDATEMYSQL(server, "t", names, values),
      !_RESTOREMYSQL(server, file),
      _SELECTTABLE(server, names, Array{"t"}) == nullptr,
  };
}

TEST_F(CommandWrappers, WithoutAServerNothingRunsAnd9036IsReported) {
  WriteFile(Path("script.sql"), "INSERT INTO t VALUES (1)");
  const auto query = alpha->Query("SELECT 1");
  struct Case {
    const char* name;
    std::function<Value()> server;
  };
  // Only a server object or nil picks a server: a registered name, an unknown name, a query and a
  // number each fail.
  const std::vector<Case> cases = {
      {"a registered name", [] { return Value("Alpha"); }},
      {"an unknown name", [] { return Value("nobody"); }},
      {"a query", [&] { return Value(query); }},
      {"a number", [] { return Value(5); }},
      {"nil without a default server",
       [] {
         // The default is cleared inside the last case so earlier cases still have one.
         SETSERVERDEFAULT(nullptr);
         return Value();
       }},
  };
  for (const Case& c : cases) {
    ErrorRecorder recorder;
    SentStatements statements;
    // Each case gets a fresh recorder and statement capture, so reports and texts are counted per
    // case.
    const std::vector<bool> failed = RunEveryWrapper(c.server(), Path("script.sql"));
    EXPECT_EQ(failed, std::vector<bool>(failed.size(), true)) << c.name;
    EXPECT_TRUE(statements.texts.empty()) << c.name;
    // One report per wrapper, each from TKESTREL with kErrUnknownHost, and no statement reaches
    // the server.
    ASSERT_EQ(recorder.errors.size(), failed.size()) << c.name;
    for (const Error& error : recorder.errors) {
      EXPECT_EQ(error.subSystem, "TKESTREL") << c.name;
      EXPECT_EQ(error.subCode, kErrUnknownHost) << c.name;
    }
  }
  // The script never ran, so t is still empty.
  EXPECT_EQ(Rows(), "NULL");
  query->End();
}

}  // namespace
}  // namespace kestrel::testing
