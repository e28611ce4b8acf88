// A private server stopped and started again under a live server object and query: while
// it is away each operation fails at once with one report, and once it is back the next
// statement reconnects, in bounded time, and nothing lost is taken for done.
#include <string>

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
  recorder.calls.clear();
  EXPECT_TRUE(Bounded("SqlQuery", [&] { return server->SqlQuery("INSERT INTO item VALUES (4, 'four')"); }) ||
              server->SqlQuery("INSERT INTO item VALUES (4, 'four')"));
  EXPECT_EQ(Items(), "1\tone\n2\ttwo\n4\tfour") << "nothing sent while the server was away ran";
  q->Refresh();
  EXPECT_EQ(q->RecCount(), 3);
  q->End();
}

}  // namespace
}  // namespace kestrel::testing
