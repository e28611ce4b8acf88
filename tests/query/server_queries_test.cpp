// The server's list of queries with real queries: registration, ending, destruction, and
// reconnection refreshing every listed query, also after its connection was killed.
#include <string>
#include <vector>

#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

class ServerQueriesTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // Four rows with ids 1 to 4 give the record count of 4 and the id lists the tests expect; row
    // 5 appears only where a test inserts it.
    Sql("CREATE TABLE items (id INT PRIMARY KEY, label VARCHAR(10));"
        "INSERT INTO items VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');");
  }

  // Reads srv->aQueries in list order, so a comparison checks both which queries are listed and
  // the order in which they joined.
  std::vector<std::int64_t> ListedIds() const {
    std::vector<std::int64_t> ids;
    for (const ListedQuery& listed : srv->aQueries) ids.push_back(listed.nQryId);
    return ids;
  }

  // Starts with GoTop, so it can walk a query again after an earlier read; it collects the first
  // field of each record as an integer.
  std::vector<std::int64_t> Ids(TKestrelQry& q) {
    std::vector<std::int64_t> ids;
    for (q.GoTop(); !q.Eof(); q.Skip()) ids.push_back(q.FieldGet(1).AsNumber().AsInt());
    return ids;
  }

  // Kills the server's connection from outside, as a server restart or a timeout would.
  void KillConnection() {
    auto id = TKestrelQry::New("SELECT CONNECTION_ID()", srv);
    const std::string connection = std::to_string(id->FieldGet(1).AsNumber().AsInt());
    // Ending the helper query takes it out of srv->aQueries before the kill, so it plays no part
    // in the list or in a later reconnect.
    id->End();
    SqlRoot("KILL CONNECTION " + connection);
  }
};

TEST_F(ServerQueriesTest, QueriesJoinAndLeaveTheList) {
  auto first = srv->Query("SELECT id FROM items");
  auto second = srv->Query("SELECT label FROM items");
  // A query made without text is still listed but has no result, which hResult being nil shows.
  auto unloaded = srv->Query();
  ASSERT_TRUE(first && second && unloaded);
  EXPECT_EQ(first->RecCount(), 4);
  EXPECT_TRUE(unloaded->hResult.IsNil());
  EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{first->nQryId, second->nQryId, unloaded->nQryId}));
  // Ids grow in the order the queries were made.
  EXPECT_LT(first->nQryId, second->nQryId);

  first->End();
  EXPECT_TRUE(first->hResult.IsNil());
  EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{second->nQryId, unloaded->nQryId}));
  // A second End on an ended query changes nothing: the list still holds two members.
  first->End();
  EXPECT_EQ(ListedIds().size(), 2u);

  // Destroying the last owner of a query takes it out of the list, just as End does.
  unloaded.reset();
  EXPECT_EQ(ListedIds(), std::vector<std::int64_t>{second->nQryId}) << "a destroyed query leaves the list";

  // Ending the server ends every listed query and empties the list; the ended query's Skip then
  // returns -1 and reports one code.
  srv->End();
  EXPECT_TRUE(srv->aQueries.empty());
  EXPECT_TRUE(second->hResult.IsNil());
  EXPECT_EQ(second->Skip(), -1);
  EXPECT_TRUE(second->Eof());
  EXPECT_EQ(TakeCodes(), std::vector<int>{9039}) << "9014 on a server without connection reports as 9039";
}

TEST_F(ServerQueriesTest, TheServerOpensAQueryByName) {
  // Send reaches query creation by the name "query"; the Value it returns holds the new
  // TKestrelQry, which is loaded and listed.
  const Value q = srv->Send("query", {Value("SELECT id FROM items")});
  ASSERT_TRUE(q.As<TKestrelQry>());
  EXPECT_EQ(q.As<TKestrelQry>()->RecCount(), 4);
  EXPECT_EQ(ListedIds(), std::vector<std::int64_t>{q.As<TKestrelQry>()->nQryId});
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(ServerQueriesTest, AReconnectRefreshesEveryListedQuery) {
  auto q = srv->Query("SELECT id, label FROM items WHERE id > 1 ORDER BY id");
  auto other = srv->Query("SELECT COUNT(*) FROM items");
  // Row 5 is inserted after both queries loaded, so only a reload shows it: q's ids become 2 to 5
  // and the count becomes 5.
  Sql("INSERT INTO items VALUES (5, 'e')");
  srv->ReConnect();
  EXPECT_EQ(q->cQuery, Value("SELECT id, label FROM items WHERE id > 1 ORDER BY id"));
  EXPECT_EQ(Ids(*q), (std::vector<std::int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(other->FieldGet(1), Value(5));
  EXPECT_EQ(q->oServer, srv);
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(ServerQueriesTest, AKilledConnectionReloadsTheRebuiltTextOnTheNewOne) {
  auto q = srv->Query("SELECT id,\n label FROM items\nWHERE label <> 'x FROM y'\nORDER BY id DESC");
  const std::vector<std::int64_t> before = Ids(*q);
  KillConnection();
  // This statement meets the killed connection and fails; the reconnect that follows reloads q on
  // the new connection.
  EXPECT_FALSE(srv->SqlQuery("SELECT 1")) << "the statement met the lost connection";
  // cQuery now holds the text rebuilt from its clauses: line breaks become single blanks, the
  // literal 'x FROM y' stays whole, and the direction reads "desc".
  EXPECT_EQ(q->cQuery, Value("SELECT id, label FROM items WHERE label <> 'x FROM y' ORDER BY id desc"));
  EXPECT_EQ(Ids(*q), before);
  EXPECT_TRUE(srv->SqlQuery("SELECT 1")) << "the new connection works";
  EXPECT_TRUE(TakeCodes().empty()) << "a reconnect reports nothing";
}

TEST_F(ServerQueriesTest, AQueryWhoseFirstLoadMetTheLostConnectionReloadsItsOwnText) {
  // The kill comes first, so the query's very first load meets the lost connection.
  KillConnection();
  auto q = srv->Query("SELECT id FROM items ORDER BY id");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->cQuery, Value("SELECT id FROM items ORDER BY id"));
  EXPECT_EQ(Ids(*q), (std::vector<std::int64_t>{1, 2, 3, 4}));
  // cOrder comes from splitting the query's own text, so the reload also fills its clauses.
  EXPECT_EQ(q->cOrder, Value("id"));
  EXPECT_TRUE(TakeCodes().empty());
}

}  // namespace
}  // namespace kestrel::testing
