// Connection handles and the server calls on a connection.
#include <chrono>
#include <thread>

#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

using Connection = BindingTest;

class ConnectionLife : public BindingTest {
 protected:
  std::string ProcessCount(const std::string& id) const {
    return Sql("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id);
  }
  // Waits up to 5 s for the server to drop the connection `id`.
  bool ServerDropped(const std::string& id) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (ProcessCount(id) == "0") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST(ConnectionArguments, RefusedLoginGivesLiveHandleWithTheClientsError) {
  const ServerInfo& server = TestServer();
  const Handle handle = MYSQLCONNECT(server.host, server.user, "wrong password", server.port);
  EXPECT_TRUE(handle.HoldsObject());
  EXPECT_EQ(MYSQLGETERRNO(handle), 1045);
  EXPECT_NE(MYSQLERROR(handle).find("Access denied"), std::string::npos) << MYSQLERROR(handle);
  EXPECT_EQ(MYSERVERINFO(handle), "");
  EXPECT_EQ(MYSQLPING(handle), 1);
  EXPECT_EQ(MYSQLQUERY(handle, "SELECT 1", 8), 1);
  EXPECT_EQ(MYSQLESCAPE("O'Brien", handle), "O\\'Brien");
}

TEST(ConnectionArguments, PortAndFlagsAreReadAsNumbersOnly) {
  const ServerInfo& server = TestServer();
  // A fractional port is cut toward zero.
  const Handle fractional = MYSQLCONNECT(server.host, server.user, server.password, server.port + 0.9, 0.0);
  EXPECT_EQ(MYSQLGETERRNO(fractional), 0) << MYSQLERROR(fractional);
  // A port given as text is no number: the default port 3306, where no server listens.
  const Handle textPort =
      MYSQLCONNECT(server.host, server.user, server.password, std::to_string(server.port), "0");
  const int refused = MYSQLGETERRNO(textPort);
  EXPECT_TRUE(refused == 2002 || refused == 2003) << MYSQLERROR(textPort);
}

TEST(ConnectionArguments, HostThatIsNoTextLeavesTheChoiceToTheClient) {
  const ServerInfo& server = TestServer();
  // No host means localhost over the default socket, where no server of this test listens.
  const Handle handle = MYSQLCONNECT(127, server.user, server.password, server.port);
  EXPECT_TRUE(handle.HoldsObject());
  EXPECT_NE(MYSQLGETERRNO(handle), 0);
}

// A server that takes the TCP connection but never sends its greeting (its process
// stopped) fails the connect with 2013 once the connect timeout has passed, in both
// flavours; a statement that runs longer than that timeout on a live connection still
// gets its answer.
TEST(ConnectionArguments, ConnectingIsBoundedButStatementsAreNot) {
  using Clock = std::chrono::steady_clock;
  constexpr int kTimeoutSeconds = 10;  // the bound binding.hpp gives MYSQLCONNECT
  const auto timeout = std::chrono::seconds(kTimeoutSeconds);
  PrivateServer server;
  const ServerInfo& info = server.info();
  const Handle live = MYSQLCONNECT(info.host, info.user, info.password, info.port);
  ASSERT_EQ(MYSQLGETERRNO(live), 0) << MYSQLERROR(live);

  server.Freeze();
  const Clock::time_point start = Clock::now();
  const Handle frozen = MYSQLCONNECT(info.host, info.user, info.password, info.port);
  const Clock::duration waited = Clock::now() - start;
  server.Thaw();
  EXPECT_EQ(MYSQLGETERRNO(frozen), 2013) << MYSQLERROR(frozen);
  EXPECT_GE(waited, timeout - std::chrono::seconds(1));
  EXPECT_LT(waited, timeout + std::chrono::seconds(5));

  const std::string sleep = "SELECT SLEEP(" + std::to_string(kTimeoutSeconds + 2) + ")";
  ASSERT_EQ(MYSQLQUERY(live, sleep, static_cast<int>(sleep.size())), 0) << MYSQLERROR(live);
  const Handle result = MYSQLSTORERESULT(live);
  EXPECT_EQ(MYSQLFETCHROW(result)[1].AsText(), "0");
}

TEST_F(Connection, QuerySendsExactlyTheGivenByteCount) {
  enum class Sent { Whole, Cut, Keyword, Nothing };
  struct Case {
    Value length;
    Sent sent;
  };
  const std::vector<Case> cases = {
      {9, Sent::Whole},    {100, Sent::Whole},  {8, Sent::Cut},        {8.7, Sent::Cut},
      {6, Sent::Keyword},  {0, Sent::Nothing},  {-5, Sent::Nothing},   {Value(), Sent::Nothing},
      {"9", Sent::Nothing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length.IsNumber() ? std::to_string(c.length.AsNumber().AsDouble()) : "not a number");
    const int status = MYSQLQUERY(mysql, "SELECT 12", c.length);
    const Handle result = MYSQLSTORERESULT(mysql);
    switch (c.sent) {
      case Sent::Whole:
      case Sent::Cut:
        EXPECT_EQ(status, 0) << MYSQLERROR(mysql);
        EXPECT_EQ(MYSQLFETCHROW(result)[1], Value(c.sent == Sent::Whole ? "12" : "1"));
        break;
      case Sent::Keyword:  // "SELECT" alone
        EXPECT_EQ(status, 1);
        EXPECT_EQ(MYSQLGETERRNO(mysql), 1064);
        break;
      case Sent::Nothing:  // the empty statement
        EXPECT_EQ(status, 1);
        EXPECT_EQ(MYSQLGETERRNO(mysql), 1065) << MYSQLERROR(mysql);
        EXPECT_FALSE(result.HoldsObject());
        break;
    }
  }
}

TEST_F(Connection, QuerySendsNulBytesInsideTheStatement) {
  Sql("CREATE TABLE t (b BLOB)");
  const std::string statement("INSERT INTO t VALUES ('a\0b')", 28);
  ASSERT_EQ(MYSQLQUERY(mysql, statement, static_cast<int>(statement.size())), 0) << MYSQLERROR(mysql);
  EXPECT_EQ(Sql("SELECT HEX(b) FROM t"), "610062");
}

TEST_F(Connection, StatusCallsOnALiveConnection) {
  EXPECT_EQ(MYSQLPING(mysql), 0);
  EXPECT_EQ(MYSQLSELECTDB(mysql, dbName()), 0);
  EXPECT_EQ(MYSQLSELECTDB(mysql, "no_such_database_here"), 1);
  EXPECT_EQ(MYSQLGETERRNO(mysql), 1049);
  EXPECT_EQ(MYSQLSELECTDB(mysql, 5), 1);
  EXPECT_EQ(MYSQLCOMMIT(mysql), 0);
  EXPECT_EQ(MYSQLROLLBACK(mysql), 0);
  EXPECT_EQ(MYSQL_NEXT_RESULT(mysql), -1);
  EXPECT_NE(MYSERVERINFO(mysql).find("MariaDB"), std::string::npos) << MYSERVERINFO(mysql);
  EXPECT_FALSE(MYCLIENTINFO().empty());
}

TEST_F(Connection, FieldCountOfTheLastStatement) {
  Sql("CREATE TABLE t (a INT)");
  EXPECT_EQ(MYSQLQUERY(mysql, "UPDATE t SET a = 1", 18), 0);
  EXPECT_FALSE(MYSQLSTORERESULT(mysql).HoldsObject());
  EXPECT_EQ(MYSQLFIELDCOUNT(mysql), 0);
  EXPECT_EQ(MYSQLQUERY(mysql, "SELECT 1, 2, 3", 14), 0);
  EXPECT_EQ(MYSQLFIELDCOUNT(mysql), 3);
}

TEST_F(Connection, MultiStatementSwitchAndNextResult) {
  const std::string twoStatements = "SELECT 1; SELECT 2";
  const int length = static_cast<int>(twoStatements.size());
  EXPECT_FALSE(_SETMULTISTATEMENT(mysql, 1));
  ASSERT_EQ(MYSQLQUERY(mysql, twoStatements, length), 0) << MYSQLERROR(mysql);
  EXPECT_EQ(MYSQLFETCHROW(MYSQLSTORERESULT(mysql))[1], Value("1"));
  EXPECT_EQ(MYSQL_NEXT_RESULT(mysql), 0);
  EXPECT_EQ(MYSQLFETCHROW(MYSQLSTORERESULT(mysql))[1], Value("2"));
  EXPECT_EQ(MYSQL_NEXT_RESULT(mysql), -1);
  // Only numbers switch it on: the logical true switches it off.
  EXPECT_FALSE(_SETMULTISTATEMENT(mysql, true));
  EXPECT_EQ(MYSQLQUERY(mysql, twoStatements, length), 1);
  EXPECT_EQ(MYSQLGETERRNO(mysql), 1064);
}

TEST_F(Connection, KilledConnectionFailsEveryStatusCall) {
  const std::string id = ConnectionId(mysql);
  Sql("KILL " + id);
  // Every status reads 1: Connector/C's -1 for a lost server must never pass for success
  // or for another outcome. The next result keeps -1: no further result is pending.
  EXPECT_EQ(MYSQLPING(mysql), 1);
  EXPECT_EQ(MYSQLQUERY(mysql, "SELECT 1", 8), 1);
  EXPECT_EQ(MYSQLSELECTDB(mysql, dbName()), 1);
  EXPECT_EQ(MYSQLCOMMIT(mysql), 1);
  EXPECT_EQ(MYSQLROLLBACK(mysql), 1);
  EXPECT_EQ(MYSQL_NEXT_RESULT(mysql), -1);
  EXPECT_TRUE(_SETMULTISTATEMENT(mysql, 1));
  EXPECT_EQ(MYSQLGETERRNO(mysql), 2006);
  EXPECT_FALSE(MYSQLSTORERESULT(mysql).HoldsObject());
}

TEST_F(ConnectionLife, CopiedHandleClosesOnceAfterTheLastCopy) {
  Value original = ConnectTestAccount();
  const std::string id = ConnectionId(original.AsHandle());
  Value first = original;
  Value second = first;
  original = Value();
  first = Value();
  EXPECT_EQ(ProcessCount(id), "1");
  EXPECT_EQ(MYSQLPING(second), 0);
  second = Value();
  EXPECT_TRUE(ServerDropped(id));
}

TEST_F(ConnectionLife, HandleInsideAnArrayLivesAsLongAsTheArray) {
  Handle connection = ConnectTestAccount();
  const std::string id = ConnectionId(connection);
  Array holder{connection};
  connection = Handle();
  EXPECT_EQ(ProcessCount(id), "1");
  holder.Resize(0);
  EXPECT_TRUE(ServerDropped(id));
}

TEST_F(Connection, ResultOutlivesItsConnection) {
  Value result = Store("SELECT 'kept'");
  mysql = Handle();
  EXPECT_EQ(MYSQLFETCHROW(result)[1], Value("kept"));
}

// Every function that needs a connection gives its neutral result for each value that is
// none, without touching the client library.
TEST(WithoutConnection, EveryFunctionGivesItsNeutralResult) {
  const Handle result = StoreOf(ConnectTestAccount(), "SELECT 1");
  const std::vector<Value> noConnections = {Value(), Handle(), result, 0, "text", Array{}};
  for (const Value& none : noConnections) {
    SCOPED_TRACE(none.ValType());
    EXPECT_EQ(MYSQLSELECTDB(none, "mysql"), 1);
    EXPECT_EQ(MYSQLQUERY(none, "SELECT 1", 8), 1);
    EXPECT_EQ(MYSQLCOMMIT(none), 1);
    EXPECT_EQ(MYSQLROLLBACK(none), 1);
    EXPECT_EQ(MYSQLPING(none), 1);
    EXPECT_EQ(MYSQL_NEXT_RESULT(none), 1);
    EXPECT_EQ(MYSQLFIELDCOUNT(none), 0);
    EXPECT_EQ(MYSQLGETERRNO(none), 0);
    EXPECT_EQ(MYSQLERROR(none), "");
    EXPECT_EQ(MYSERVERINFO(none), "");
    EXPECT_TRUE(_SETMULTISTATEMENT(none, 1));
    EXPECT_FALSE(MYSQLSTORERESULT(none).HoldsObject());
    EXPECT_FALSE(MYSQLLISTFIELDS(none, "t").HoldsObject());
    EXPECT_TRUE(MYSQLLISTDBS(none).Empty());
    EXPECT_TRUE(MYSQLLISTTBLS(none, "%").Empty());
    EXPECT_EQ(MYSQLESCAPE("O'Brien", none), "O\\'Brien");
  }
}

}  // namespace
}  // namespace kestrel::testing
