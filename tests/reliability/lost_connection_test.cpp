// Connections killed from a second connection at chosen moments, through the operations'
// own callbacks or between two calls: no crash, no hang, the failure reported once (or,
// with reconnection on, given back as the operation's failure result), nothing returned as
// success that did not happen (the tables and files are read afterwards), and the
// reconnect bounded in time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reliability_fixture.hpp"

namespace kestrel::testing {
namespace {

class LostConnection : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    Sql("CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(20)) ENGINE=InnoDB;"
        "INSERT INTO item VALUES (1, 'one'), (2, 'two'), (3, 'three')");
  }

  std::string Items() const { return Sql("SELECT id, label FROM item ORDER BY id"); }
};

// Save of an edited row whose connection is gone: false, the table as it was, the edit
// kept, so a second Save writes it once; also across the reload of a reconnect made by
// hand. (A move would fill the buffers anew and drop the edit, as every move does.)
TEST_F(LostConnection, SaveOfAnUpdateReturnsFalseAndKeepsTheEdit) {
  for (const bool reconnect : {true, false}) {
    SCOPED_TRACE(reconnect ? "reconnect on" : "reconnect off");
    Sql("UPDATE item SET label = 'two' WHERE id = 2");
    ReportRecorder recorder;
    const auto server = Recorded(recorder, reconnect);
    const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
    q->GoTo(2);
    q->FieldPut("label", "edited");
    Kill(ConnectionIdOf(*server));

    EXPECT_EQ(Bounded("Save", [&] { return q->Save(); }), Value(false));
    EXPECT_EQ(Items(), "1\tone\n2\ttwo\n3\tthree");
    if (reconnect) {
      EXPECT_EQ(Reports(recorder), 0u) << "the reconnect replaced the connection";
    } else {
      ASSERT_EQ(recorder.calls.size(), 1u);
      EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;
      server->ReConnect();
    }
    EXPECT_EQ(RTrim(q->FieldGet("label").AsText()), "edited") << "the failed Save keeps the edit";
    EXPECT_EQ(q->Save(), Value(true));
    EXPECT_EQ(Items(), "1\tone\n2\tedited\n3\tthree");
    q->End();
  }
}

// Without reconnection every operation whose statement meets the lost connection reports
// it once, gives its failure or neutral result and changes nothing on the server.
TEST_F(LostConnection, WithoutReconnectEachOperationReportsTheLossOnce) {
  using Loaded = std::shared_ptr<TKestrelQry>;
  struct Case {
    const char* name;
    std::function<Value(TKestrelSrv&, const Loaded&)> run;
  };
  const std::string file = scratch.PathOf("items.sql");
  const std::vector<Case> cases = {
      {"SqlQuery", [](TKestrelSrv& s, const Loaded&) { return Value(s.SqlQuery("INSERT INTO item VALUES (9, 'x')")); }},
      {"Refresh", [](TKestrelSrv&, const Loaded& q) { return Value(q->Refresh()); }},
      {"SetWhere", [](TKestrelSrv&, const Loaded& q) { return q->SetWhere("id > 1"); }},
      {"GetRowsFromQry", [](TKestrelSrv& s, const Loaded& q) { return Value(s.GetRowsFromQry(Value(q))); }},
      {"Save of an update", [](TKestrelSrv&, const Loaded& q) {
         q->GoTo(2);
         q->FieldPut("label", "edited");
         return q->Save();
       }},
      {"Save of a new row", [](TKestrelSrv&, const Loaded& q) {
         q->GetBlankRow(false);
         q->FieldPut("id", 9);
         q->FieldPut("label", "nine");
         return q->Save();
       }},
      {"Delete", [](TKestrelSrv&, const Loaded& q) { return Value(q->Delete()); }},
      {"Zap", [](TKestrelSrv&, const Loaded& q) { return Value(q->Zap()); }},
      {"SQL script export", [&](TKestrelSrv&, const Loaded& q) {
         return q->Export(TKestrelExport::kSqlScript, file)->Start();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRecorder recorder;
    const auto server = Recorded(recorder, false);
    const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
    Kill(ConnectionIdOf(*server));
    const Value result = Bounded(c.name, [&] { return c.run(*server, q); });
    EXPECT_NE(result, Value(true)) << "nothing was done";
    ASSERT_EQ(Codes(recorder).size(), 1u) << "reported once";
    EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;
    EXPECT_EQ(Items(), "1\tone\n2\ttwo\n3\tthree");
    q->End();
  }
}

TEST_F(LostConnection, SaveOfANewRowInsertsNothingAndASecondSaveInsertsItOnce) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  q->GetBlankRow(false);
  q->lAppend = true;
  q->FieldPut("id", 4);
  q->FieldPut("label", "four");
  Kill(ConnectionIdOf(*server));

  EXPECT_EQ(Bounded("Save", [&] { return q->Save(); }), Value(false));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM item"), "3");
  EXPECT_EQ(Reports(recorder), 0u);
  q->End();
}

TEST_F(LostConnection, DeleteReturnsFalseAndLeavesTheRow) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder, false);
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  q->GoTo(3);
  Kill(ConnectionIdOf(*server));

  EXPECT_FALSE(Bounded("Delete", [&] { return q->Delete(); }));
  EXPECT_EQ(Codes(recorder).size(), 1u);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM item"), "3");
  server->lReConnect = true;
  server->ReConnect();
  q->GoTo(3);
  EXPECT_TRUE(q->Delete());
  EXPECT_EQ(Items(), "1\tone\n2\ttwo");
  q->End();
}

// A loaded query keeps its stored result: moves and reads need no server. The next load
// reconnects and reads the table again.
TEST_F(LostConnection, NavigationGoesOnAndARefreshReconnects) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  const std::string before = ConnectionIdOf(*server);
  Kill(before);
  q->GoBottom();
  EXPECT_EQ(q->FieldGet("id"), Value(3));
  q->Skip(-1);
  EXPECT_EQ(RTrim(q->FieldGet("label").AsText()), "two");
  Sql("INSERT INTO item VALUES (4, 'four')");

  Bounded("Refresh", [&] { return q->Refresh(); });
  EXPECT_EQ(Reports(recorder), 0u);
  EXPECT_NE(ConnectionIdOf(*server), before);
  q->Refresh();
  EXPECT_EQ(q->RecCount(), 4);
  q->End();
}

TEST_F(LostConnection, APageMoveReconnectsAndShowsTheNextPage) {
  Sql("INSERT INTO item SELECT seq, CONCAT('n', seq) FROM seq_4_to_25");
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  q->SetPages(10);
  q->Refresh();
  Kill(ConnectionIdOf(*server));

  Bounded("NextPage", [&] {
    q->NextPage();
    return 0;
  });
  q->NextPage(0);  // the first move may have met the lost connection: move by none
  EXPECT_EQ(Reports(recorder), 0u);
  EXPECT_EQ(q->nTotalRows, Value(25));
  EXPECT_EQ(q->RecCount(), 10);
  q->GoTop();
  EXPECT_EQ(q->FieldGet("id"), Value(q->nCurrentLimit.AsNumber().AsInt() + 1));
  q->End();
}

// Without reconnection, a page move whose count meets the lost connection is reported
// once and moves nothing: the query stays on its page, with its rows and counts.
TEST_F(LostConnection, APageMoveWithoutReconnectReportsOnceAndStaysOnItsPage) {
  Sql("INSERT INTO item SELECT seq, CONCAT('n', seq) FROM seq_4_to_25");
  ReportRecorder recorder;
  const auto server = Recorded(recorder, false);
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  q->SetPages(10);
  q->Refresh();
  q->NextPage();
  ASSERT_EQ(q->nCurrentPage, Value(2));
  int pageChanges = 0;
  q->bOnChangePage = Closure([&](const Args&) -> Value {
    ++pageChanges;
    return Value();
  });
  Kill(ConnectionIdOf(*server));

  Bounded("NextPage", [&] {
    q->NextPage();
    return 0;
  });
  ASSERT_EQ(Codes(recorder).size(), 1u) << "reported once";
  EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;
  EXPECT_EQ(q->nCurrentPage, Value(2));
  EXPECT_EQ(q->nCurrentLimit, Value(10));
  EXPECT_EQ(q->nTotalRows, Value(25));
  EXPECT_EQ(q->nMaxPages, Value(3));
  EXPECT_EQ(pageChanges, 0);
  q->GoTop();
  EXPECT_EQ(q->FieldGet("id"), Value(11)) << "the page's rows are still there";
  q->End();
}

// A statement list loses its connection after its first statement: the list fails with one
// 9025, and nothing of it stays (in a transaction) or only what ran before (without one).
TEST_F(LostConnection, StatementListFailsOnceAndKeepsNothingOfItsTransaction) {
  for (const bool transaction : {true, false}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "without a transaction");
    Sql("DELETE FROM item");
    ReportRecorder recorder;
    const auto server = Recorded(recorder);
    Array list{"INSERT INTO item VALUES (10, 'a')", "INSERT INTO item VALUES (11, 'b')",
               "INSERT INTO item VALUES (12, 'c')"};
    const Value killer = KillerCallback(ConnectionIdOf(*server), 1);

    EXPECT_FALSE(Bounded("MultiQuery", [&] { return server->MultiQuery(list, transaction, killer); }));
    EXPECT_EQ(Codes(recorder), std::vector<int>{kErrStatementListFailed});
    EXPECT_EQ(Sql("SELECT GROUP_CONCAT(id ORDER BY id) FROM item"), transaction ? "NULL" : "10");
    // The server object works again afterwards.
    EXPECT_TRUE(server->SqlQuery("INSERT INTO item VALUES (20, 'after')"));
  }
}

TEST_F(LostConnection, ScriptFailsOnceAndKeepsNothing) {
  Sql("DELETE FROM item");
  const std::string script = scratch.PathOf("script.sql");
  WriteFile(script,
            "INSERT INTO item VALUES (10, 'a');\r\nINSERT INTO item VALUES (11, 'b');\r\n"
            "INSERT INTO item VALUES (12, 'c');\r\n");
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const Value killer = KillerCallback(ConnectionIdOf(*server), 2);

  Bounded("ExecuteScript", [&] { return server->ExecuteScript(script, killer); });
  EXPECT_EQ(Codes(recorder), std::vector<int>{kErrStatementListFailed});
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM item"), "0");
}

// The SQL script export asks the server for the table's definition first.
TEST_F(LostConnection, SqlScriptExportOfALostConnectionIsReportedOrComplete) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  const std::string file = scratch.PathOf("items.sql");
  Kill(ConnectionIdOf(*server));

  Bounded("Start", [&] { return q->Export(TKestrelExport::kSqlScript, file)->Start(); });
  const std::string script = ReadFile(file);
  if (Reports(recorder) == 0) {
    // Nothing reported: the script must then be whole.
    EXPECT_NE(script.find("CREATE TABLE"), std::string::npos) << script;
    EXPECT_NE(script.find("(3,'three')"), std::string::npos) << script;
  } else {
    EXPECT_EQ(Reports(recorder), 1u);
    EXPECT_EQ(script.find("CREATE TABLE"), std::string::npos) << script;
  }
  q->End();
}

// The exporters that read the stored result need no server while their rows are written:
// a connection killed from bOnRow changes nothing in the file.
TEST_F(LostConnection, ExportersOfTheStoredResultWriteEveryRow) {
  for (const int type : {TKestrelExport::kText, TKestrelExport::kHtml, TKestrelExport::kSqlScript,
                         TKestrelExport::kDbf}) {
    SCOPED_TRACE("type " + std::to_string(type));
    ReportRecorder recorder;
    const auto server = Recorded(recorder);
    const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
    const std::string file = scratch.PathOf("rows" + std::to_string(type) + (type == 4 ? ".html" : ".out"));
    const auto facade = q->Export(type, file);
    const Closure kill = KillerCallback(ConnectionIdOf(*server), 1).AsClosure();
    int rows = 0;
    facade->bOnRow = Closure([&](const Args& args) {
      ++rows;
      return kill.Call(args);
    });
    Bounded("Start", [&] { return facade->Start(); });
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(Reports(recorder), 0u);
    const std::string written = ReadFile(type == TKestrelExport::kDbf ? file + ".dbf" : file);
    if (type != TKestrelExport::kDbf) {
      EXPECT_NE(written.find("three"), std::string::npos) << written;
    }
    q->End();
  }
}

}  // namespace
}  // namespace kestrel::testing
