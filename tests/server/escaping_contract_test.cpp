// The escaping contract of the statement writers: texts escaped with the connection they
// are sent on stay values under every session setting that changes escaping (backslashes
// as ordinary characters, a multi-byte character set whose second bytes include the
// backslash), with multi-statements on, so that a value that got out would run.
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

using namespace std::string_literals;

struct SessionCase {
  const char* name;
  std::vector<std::string> settings;
};

const std::vector<SessionCase>& Sessions() {
  static const std::vector<SessionCase> sessions = {
      {"default session", {}},
      {"NO_BACKSLASH_ESCAPES", {"SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}},
      {"GBK", {"SET NAMES gbk"}},
      {"GBK and NO_BACKSLASH_ESCAPES",
       {"SET NAMES gbk", "SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}},
  };
  return sessions;
}

// A hostile value and the bytes the table holds afterwards ("C" literals are trimmed).
struct HostileValue {
  std::string text;
  std::string stored;
};

const std::vector<HostileValue>& HostileValues() {
  static const std::vector<HostileValue> values = {
      {"' , 2); DROP TABLE canary; -- ", "' , 2); DROP TABLE canary; --"},
      {"\xBF' , 2); DROP TABLE canary; -- x", "\xBF' , 2); DROP TABLE canary; -- x"},
      {"\xBF\\' , 2); DROP TABLE canary; -- x", "\xBF\\' , 2); DROP TABLE canary; -- x"},
      {"\\'); DROP TABLE canary; -- x", "\\'); DROP TABLE canary; -- x"},
      {"ends with a backslash\\", "ends with a backslash\\"},
      {"\xBF\\", "\xBF\\"},
      {"two \\\\ and ''", "two \\\\ and ''"},
      {"nul\0byte"s, "nul\0byte"s},
  };
  return values;
}

class EscapingContract : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The value comes first, so that "' , 2); DROP TABLE canary; -- " let out of its
    // literal makes a row of two values and the DROP runs.
    Sql("CREATE TABLE canary (i INT); CREATE TABLE vals (v BLOB, id INT PRIMARY KEY)");
  }

  // A server of the test account in the test's database, with multi-statements on and
  // the session's settings made.
  std::shared_ptr<TKestrelSrv> SessionServer(const SessionCase& session) {
    const auto server = Connect();
    EXPECT_FALSE(_SETMULTISTATEMENT(server->hMysql, 1));
    for (const std::string& setting : session.settings) EXPECT_TRUE(server->SqlQuery(setting)) << setting;
    return server;
  }

  // Sends `sql` and reads past any further results (there are some only when a value got
  // out of its literal); true when the statement succeeded.
  static bool Send(TKestrelSrv& server, const std::string& sql) {
    const bool sent = server.SqlQuery(sql);
    while (server.NextResult() == 0) {
    }
    return sent;
  }

  // Checks that the canary survived and that `vals` holds exactly the stored bytes of the
  // hostile values, read through a connection of its own; empties `vals`.
  void ExpectValuesKept(const std::string& what) {
    EXPECT_EQ(Sql("SHOW TABLES LIKE 'canary'"), "canary") << what;
    const auto reader = Connect();
    ASSERT_TRUE(reader->SqlQuery("SELECT id, v FROM vals ORDER BY id"));
    const Handle result = MYSQLSTORERESULT(reader->hMysql);
    ASSERT_EQ(MYSQLNUMROWS(result), static_cast<std::int64_t>(HostileValues().size())) << what;
    for (const HostileValue& value : HostileValues()) {
      const Array row = MYSQLFETCHROW(result);
      EXPECT_TRUE(row[2].AsText() == value.stored) << what << ", row " << row[1].AsText();
    }
    Sql("DELETE FROM vals");
  }
};

TEST_F(EscapingContract, BuildInsertOfConnectionEscapedTextsKeepsEveryValue) {
  for (const SessionCase& session : Sessions()) {
    const auto server = SessionServer(session);
    for (std::size_t i = 0; i < HostileValues().size(); ++i) {
      const Value escaped = MYSQLESCAPE(HostileValues()[i].text, server->hMysql);
      EXPECT_TRUE(Send(*server, BUILDINSERT("vals", Array{"v", "id"}, Array{escaped, Value(i)}, true)))
          << session.name << ", value " << i;
    }
    ExpectValuesKept(session.name);
  }
}

TEST_F(EscapingContract, TextLiteralsOfConnectionEscapedTextsKeepEveryValue) {
  for (const SessionCase& session : Sessions()) {
    const auto server = SessionServer(session);
    for (std::size_t i = 0; i < HostileValues().size(); ++i) {
      const std::string literal = CLIPVALUE2SQL(MYSQLESCAPE(HostileValues()[i].text, server->hMysql), "C");
      EXPECT_TRUE(Send(*server, "INSERT INTO vals VALUES (" + literal + ", " + std::to_string(i) + ")"))
          << session.name << ", value " << i;
    }
    ExpectValuesKept(session.name);
  }
}

// The server's account statements write user and host as literals escaped with the
// connection: a hostile user name arrives whole in RENAME USER and REVOKE.
TEST_F(EscapingContract, AccountLiteralsKeepEveryName) {
  const std::string host = "h_" + dbName();
  const std::vector<std::string> everywhere = {"O'Brien", "'; DROP TABLE canary; --x",
                                               "\\'; DROP TABLE canary; --x", "back\\slash\\"};
  for (const SessionCase& session : Sessions()) {
    const auto server = SessionServer(session);
    const bool gbk = std::string_view(session.name).find("GBK") != std::string_view::npos;
    std::vector<std::string> names = everywhere;
    // A character of the session's own set: in GBK 0xBF 0x5C is one character ending in a
    // backslash byte.
    names.push_back(gbk ? "\xBF\x5C'; DROP TABLE canary; --x" : "caf\xC3\xA9'; DROP TABLE canary; --x");
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(session.name) + ": " + name);
      Sql("CREATE USER 'kx'@'" + host + "'; GRANT SELECT ON `" + dbName() + "`.* TO 'kx'@'" + host + "'");
      ASSERT_TRUE(server->RenameUser("kx", host, name));
      ASSERT_TRUE(server->SqlQuery("SELECT User FROM mysql.user WHERE Host = '" + host + "'"));
      const Handle users = MYSQLSTORERESULT(server->hMysql);
      ASSERT_EQ(MYSQLNUMROWS(users), 1);
      EXPECT_TRUE(MYSQLFETCHROW(users)[1].AsText() == name);
      EXPECT_TRUE(server->RevokePrivileges(host, name, dbName(), "SELECT"));
      EXPECT_EQ(Sql("SELECT COUNT(*) FROM mysql.db WHERE Host = '" + host + "'"), "0");
      ASSERT_TRUE(server->SqlQuery("DROP USER '" + MYSQLESCAPE(name, server->hMysql) + "'@'" + host + "'"));
      EXPECT_EQ(Sql("SHOW TABLES LIKE 'canary'"), "canary");
    }
  }
}

}  // namespace
}  // namespace kestrel::testing
