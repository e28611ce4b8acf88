// Lost connections: a connection killed by the server, and a server that goes away.
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

using Reconnect = ServerTest;

TEST_F(Reconnect, KilledConnectionIsReplacedSilentlyAndTheStatementFails) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const std::string before = ConnectionIdOf(*server);
  SqlRoot("KILL " + before);
  ASSERT_TRUE(ServerDropped(before));

  EXPECT_FALSE(server->SqlQuery("SELECT 1"));  // lost with its connection: a failure
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(server->lError);

  const std::string after = ConnectionIdOf(*server);
  EXPECT_NE(after, before);
  EXPECT_TRUE(recorder.calls.empty());
  // The new connection opened the server's database.
  EXPECT_TRUE(server->SqlQuery("CREATE TABLE t (id INT)"));
  EXPECT_EQ(Sql("SHOW TABLES"), "t");
}

TEST_F(Reconnect, WithoutReconnectALostConnectionIsReportedOnce) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  server->lReConnect = false;
  const std::string id = ConnectionIdOf(*server);
  SqlRoot("KILL " + id);
  ASSERT_TRUE(ServerDropped(id));

  EXPECT_FALSE(server->SqlQuery("SELECT 1"));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_TRUE(recorder.calls[0].code == 2006 || recorder.calls[0].code == 2013) << recorder.calls[0].code;
  EXPECT_FALSE(recorder.calls[0].internal);
}

TEST_F(Reconnect, ServerThatWentAwayEndsEachReconnectWithOneReport) {
  PrivateServer privateServer;
  ReportRecorder recorder;
  const auto server = ConnectTo(privateServer.info(), recorder.Callback());
  ASSERT_TRUE(recorder.calls.empty());
  ASSERT_TRUE(server->SqlQuery("SELECT 1"));
  const Handle result = MYSQLSTORERESULT(server->hMysql);
  privateServer.Stop();

  // The statement meets the lost connection; the reconnect cannot connect and says so once.
  EXPECT_FALSE(server->SqlQuery("SELECT 1"));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_TRUE(IsConnectFailure(recorder.calls[0].code)) << recorder.calls[0].code;
  EXPECT_FALSE(recorder.calls[0].internal);
  EXPECT_TRUE(server->lError);

  // The next statement tries once more, again with one report, and never loops.
  EXPECT_FALSE(server->SqlQuery("SELECT 1"));
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_TRUE(IsConnectFailure(recorder.calls[1].code)) << recorder.calls[1].code;
  EXPECT_FALSE(server->Ping());
  EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(Reconnect, ExplicitReconnectOpensANewConnection) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const std::string before = ConnectionIdOf(*server);
  server->ReConnect();
  EXPECT_NE(ConnectionIdOf(*server), before);
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
}  // namespace kestrel::testing
