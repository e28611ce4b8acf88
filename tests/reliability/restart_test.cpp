// A private server stopped and started again under a live server object and query: while
// it is away each operation fails at once with one report, and once it is back the next
// statement reconnects, in bounded time, and nothing lost is taken for done.
#include <chrono>
#include <string>
#include <thread>

#include "reliability_fixture.hpp"

namespace kestrel::testing {
namespace {

class Restart : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    const ServerInfo& info = privateServer.info();
    RunSql(info, Account::Root, "",
           "CREATE DATABASE shop; CREATE TABLE shop.item (id INT PRIMARY KEY, label VARCHAR(20)) ENGINE=InnoDB;"
           "INSERT INTO shop.item VALUES (1, 'one'), (2, 'two')");
    server = Keep(TKestrelSrv::New(info.host, info.user, info.password, info.port, 0, "shop", recorder.Callback()));
    ASSERT_TRUE(recorder.calls.empty());
  }

  std::string Items() const { return RunSql(privateServer.info(), Account::Root, "shop", "SELECT * FROM item ORDER BY id"); }

  // Once the server answers again: the next statement reconnects (the first one sent may
  // meet the lost connection and fail), and the table holds that insert of id 4 alone:
  // nothing sent while the server was away or did not answer ran.
  void ExpectBackWithOnlyTheLaterInsert() {
    recorder.calls.clear();
    EXPECT_TRUE(Bounded("SqlQuery", [&] { return server->SqlQuery("INSERT INTO item VALUES (4, 'four')"); }) ||
                server->SqlQuery("INSERT INTO item VALUES (4, 'four')"));
    EXPECT_EQ(Items(), "1\tone\n2\ttwo\n4\tfour");
  }

  // Kills the connection `id` on the private server and waits until it is gone.
  void KillOnPrivateServer(const std::string& id) const {
    const ServerInfo& info = privateServer.info();
    RunSql(info, Account::Root, "", "KILL " + id);
    const std::string listed = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id;
    for (int attempt = 0; attempt < 100 && RunSql(info, Account::Root, "", listed) != "0"; ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(RunSql(info, Account::Root, "", listed), "0");
  }

  PrivateServer privateServer;
  ReportRecorder recorder;
  std::shared_ptr<TKestrelSrv> server;
};

TEST_F(Restart, AfterARestartTheNextLoadReconnectsAndAnEditSavedThenIsNotLost) {
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  q->GoTo(2);
  q->FieldPut("label", "edited");
  privateServer.Halt();
  privateServer.Resume();

  const Value saved = Bounded("Save", [&] { return q->Save(); });
  if (saved == Value(true)) {
    EXPECT_EQ(Items(), "1\tone\n2\tedited");
  } else {
    EXPECT_EQ(Items(), "1\tone\n2\ttwo") << "a Save that failed wrote nothing";
    q->GoTo(2);
    q->FieldPut("label", "edited");
    EXPECT_EQ(q->Save(), Value(true));
    EXPECT_EQ(Items(), "1\tone\n2\tedited");
  }
  EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front().code;
  Bounded("Refresh", [&] { return q->Refresh(); });
  EXPECT_EQ(q->RecCount(), 2);
  q->End();
}

// A server that takes connections but answers nothing (its process stopped): the
// reconnect after a lost connection and a new connect each fail within the connect
// timeout, reported once; once the server goes on, the next statement reconnects.
TEST_F(Restart, ConnectAndReconnectToAServerThatDoesNotAnswerFailOnceInBoundedTime) {
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  KillOnPrivateServer(ConnectionIdOf(*server));
  privateServer.Freeze();

  EXPECT_FALSE(Bounded("SqlQuery", [&] { return server->SqlQuery("INSERT INTO item VALUES (3, 'three')"); }));
  ASSERT_EQ(recorder.calls.size(), 1u) << "the failed reconnect, once";
  EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;

  const ServerInfo& info = privateServer.info();
  ReportRecorder connecting;
  const Stopwatch watch;
  const auto other = Bounded("New", [&] {
    return Keep(TKestrelSrv::New(info.host, info.user, info.password, info.port, 0, "shop", connecting.Callback()));
  });
  EXPECT_LT(watch.Elapsed(), std::chrono::seconds(15)) << "one connect, no reconnect after it";
  ASSERT_EQ(connecting.calls.size(), 1u);
  EXPECT_TRUE(IsLost(connecting.calls[0].code)) << connecting.calls[0].code;
  EXPECT_TRUE(other->hMysql.IsNil()) << "the failed server holds no connection";

  privateServer.Thaw();
  ExpectBackWithOnlyTheLaterInsert();
  q->End();
}

TEST_F(Restart, WhileTheServerIsAwayEachStatementFailsOnceAndQuickly) {
  const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
  privateServer.Halt();

  EXPECT_FALSE(Bounded("SqlQuery", [&] { return server->SqlQuery("INSERT INTO item VALUES (3, 'three')"); }));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_TRUE(IsConnectFailure(recorder.calls[0].code)) << recorder.calls[0].code;
  Bounded("Refresh", [&] { return q->Refresh(); });
  EXPECT_EQ(recorder.calls.size(), 2u) << "one report for the refresh";
  q->GoTo(1);
  q->FieldPut("label", "edited");
  EXPECT_NE(Bounded("Save", [&] { return q->Save(); }), Value(true));
  EXPECT_EQ(recorder.calls.size(), 3u) << "one report for the save";

  privateServer.Resume();
  ExpectBackWithOnlyTheLaterInsert();
  q->Refresh();
  EXPECT_EQ(q->RecCount(), 3);
  q->End();
}

}  // namespace
}  // namespace kestrel::testing
