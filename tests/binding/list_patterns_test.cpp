// The database and table lists put their pattern into SQL escaped with the connection's own
// escape: hostile patterns stay patterns under every session setting that changes
// escaping, with multi-statements on, so that a pattern that got out would run.
#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

using ListPatterns = BindingTest;

struct SessionCase {
  const char* name;
  std::vector<std::string> settings;
};

// Runs `statement` on `mysql`; fails the test when it fails.
void RunOn(const Handle& mysql, const std::string& statement) {
  EXPECT_EQ(MYSQLQUERY(mysql, statement, static_cast<double>(statement.size())), 0)
      << statement << ": " << MYSQLERROR(mysql);
}

TEST_F(ListPatterns, HostilePatternsStayPatternsInEverySession) {
  // Table names that hold quotes and backslashes, each with the LIKE pattern that names it
  // alone (a backslash in a LIKE pattern escapes the next character).
  struct Named {
    std::string table;
    std::string pattern;
  };
  const std::vector<Named> tables = {
      {"O'Brien", "O'Brien"},
      {"' , 2); DROP TABLE canary; -- x", "' , 2); DROP TABLE canary; -- x"},
      {"back\\slash'", "back\\\\slash'"},
      {"x\\", "x\\\\"},
  };
  const std::vector<std::string> matchingNothing = {
      "\xBF' OR 1=1; DROP TABLE canary; -- ",
      "\xBF\\' OR 1=1; DROP TABLE canary; -- ",
      "\\'; DROP TABLE canary; -- ",
      "'; DROP TABLE canary; -- ",
  };
  Sql("CREATE TABLE canary (i INT)");
  for (const Named& named : tables) RunOn(mysql, "CREATE TABLE `" + named.table + "` (i INT)");

  const std::vector<SessionCase> sessions = {
      {"default session", {}},
      {"NO_BACKSLASH_ESCAPES", {"SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}},
      {"GBK", {"SET NAMES gbk"}},
      {"GBK and NO_BACKSLASH_ESCAPES",
       {"SET NAMES gbk", "SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}},
  };
  for (const SessionCase& session : sessions) {
    SCOPED_TRACE(session.name);
    const Handle connection = ConnectTestAccount(dbName());
    ASSERT_FALSE(_SETMULTISTATEMENT(connection, 1));
    for (const std::string& setting : session.settings) RunOn(connection, setting);
    for (const Named& named : tables) {
      const Array found = MYSQLLISTTBLS(connection, named.pattern);
      ASSERT_EQ(found.Len(), 1u) << named.pattern << ": " << MYSQLERROR(connection);
      EXPECT_EQ(found[1], Value(named.table));
    }
    for (const std::string& pattern : matchingNothing) {
      EXPECT_TRUE(MYSQLLISTTBLS(connection, pattern).Empty()) << pattern;
      EXPECT_TRUE(MYSQLLISTDBS(connection, pattern).Empty()) << pattern;
    }
    const Array databases = MYSQLLISTDBS(connection, dbName());
    ASSERT_EQ(databases.Len(), 1u) << MYSQLERROR(connection);
    EXPECT_EQ(databases[1], Value(dbName()));
    EXPECT_EQ(Sql("SHOW TABLES LIKE 'canary'"), "canary");
  }
}

}  // namespace
}  // namespace kestrel::testing
