// The server's list of its queries: ending, closing, destroyed queries and the refresh
// after a reconnect.
#include "kestrel/tkestqry.hpp"
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

using QueryList = ServerTest;

// Queries made with the registry name join the server's list. A query destroyed without End
// removes its own entry and keeps the others in order. End then ends every listed query and clears
// the connection handle.
TEST_F(QueryList, EndEndsEveryListedQueryAndDestroyedQueriesLeaveTheList) {
  const auto server = Connect(Value(), UniqueName("queries"));
  // Queries find their server by its registry name.
  const Value name = server->cNameHost;
  auto kept = TKestrelQry::New("SELECT 1", name);
  auto dropped = TKestrelQry::New("SELECT 2", name);
  const auto other = TKestrelQry::New("SELECT 3", name);
  ASSERT_EQ(server->aQueries.size(), 3u);

  dropped.reset();  // destroyed without End
  ASSERT_EQ(server->aQueries.size(), 2u);
  EXPECT_EQ(server->aQueries[0].nQryId, kept->nQryId);
  EXPECT_EQ(server->aQueries[1].nQryId, other->nQryId);

  server->End();
  EXPECT_TRUE(server->aQueries.empty());
  EXPECT_TRUE(kept->hResult.IsNil());
  EXPECT_TRUE(other->hResult.IsNil());
  EXPECT_TRUE(server->hMysql.IsNil());
}

// CloseQuery by id drops that query's result and its list entry. CloseAllQuery drops the rest, but
// each query keeps its oServer.
TEST_F(QueryList, CloseAllQueryDropsResultsButLeavesQueriesUnended) {
  const auto server = Connect(Value(), UniqueName("queries"));
  // Queries find their server by its registry name.
  const Value name = server->cNameHost;
  const auto a = TKestrelQry::New("SELECT 1", name);
  const auto b = TKestrelQry::New("SELECT 2", name);
  server->CloseQuery(a->nQryId);
  EXPECT_TRUE(a->hResult.IsNil());
  EXPECT_FALSE(b->hResult.IsNil());
  ASSERT_EQ(server->aQueries.size(), 1u);
  server->CloseAllQuery();
  EXPECT_TRUE(server->aQueries.empty());
  EXPECT_TRUE(b->hResult.IsNil());
  EXPECT_EQ(b->oServer, server);
}

// The third row is added from another connection before the kill. After the silent reconnect, the
// listed query holds a new result handle with 3 rows, so it ran again on the new connection.
TEST_F(QueryList, ReconnectRefreshesEveryListedQueryOnTheNewConnection) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback(), UniqueName("queries"));
  const Value name = server->cNameHost;
  Sql("CREATE TABLE t (id INT); INSERT INTO t VALUES (1), (2)");
  const auto query = TKestrelQry::New("SELECT id FROM t", name);
  ASSERT_EQ(query->LastRec(), 2);
  const Value before = query->hResult;

  const std::string id = ConnectionIdOf(*server);
  Sql("INSERT INTO t VALUES (3)");
  SqlRoot("KILL " + id);
  ASSERT_TRUE(ServerDropped(id));
  EXPECT_FALSE(server->SqlQuery("SELECT 1"));

  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(query->oServer, server);
  EXPECT_FALSE(query->hResult == before);
  EXPECT_EQ(query->LastRec(), 3);
}

}  // namespace
}  // namespace kestrel::testing
