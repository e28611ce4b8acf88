// The tests' shared server: the fixture started it, the test account reaches it, and
// each test works in a database of its own.
#include <string>

#include "test_server.hpp"

namespace {

using kestrel::testing::DatabaseNameFor;
using kestrel::testing::ServerInfo;
using kestrel::testing::SqlError;

// An empty subclass, so the tests are named TestServer. DatabaseTest supplies Sql, SqlRoot and
// dbName.
class TestServer : public kestrel::testing::DatabaseTest {};

TEST_F(TestServer, AnswersTheTestAccountOnLoopback) {
  const ServerInfo& server = kestrel::testing::TestServer();
  EXPECT_EQ(server.host, "127.0.0.1");
  EXPECT_GT(server.port, 0);
  // The test account is defined for any host ('%'), the root account only for 127.0.0.1.
  EXPECT_EQ(Sql("SELECT CURRENT_USER()"), server.user + "@%");
  EXPECT_EQ(SqlRoot("SELECT CURRENT_USER()"), server.root_user + "@127.0.0.1");
}

TEST_F(TestServer, GivesEachTestItsOwnDatabase) {
  EXPECT_EQ(Sql("SELECT DATABASE()"), dbName());
  // One call may carry several statements separated by ';'.
  Sql("CREATE TABLE t (id INT, name VARCHAR(20)); INSERT INTO t VALUES (1, 'a\tb'), (2, NULL)");
  // Results come back as rows joined by newlines and columns joined by tabs. A tab inside a value
  // is written as backslash-t, and SQL NULL as the text NULL.
  EXPECT_EQ(Sql("SELECT id, name FROM t ORDER BY id"), "1\ta\\tb\n2\tNULL");
}

TEST_F(TestServer, ReportsFailedStatementsAsSqlError) {
  EXPECT_THROW(Sql("SELECT * FROM no_such_table"), SqlError);
}

TEST_F(TestServer, RecordsStatementsInTheGeneralLog) {
  // The marker holds the database name, so only this test's statement matches. QUOTE rebuilds the
  // quoted literal as the log records it.
  const std::string marker = "'marker " + dbName() + "'";
  Sql("SELECT " + marker);
  EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM mysql.general_log"
                    " WHERE argument = CONCAT('SELECT ', QUOTE(" + marker + "))"),
            "1");
}

TEST_F(TestServer, NamesDatabasesShortLowerCaseAndUniquePerTestAndProcess) {
  const std::string long_name(100, 'X');
  // The name must fit 64 bytes and use only lower-case letters, digits and '_', with '/' becoming
  // '_' and the start of the test name kept. A change past the kept part, or in the process
  // number, must still give another name.
  const std::string name = DatabaseNameFor("Suite/Param", long_name, 4711);
  EXPECT_LE(name.size(), 64u);
  EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos);
  EXPECT_EQ(name.rfind("suite_param_xxx", 0), 0u);
  EXPECT_NE(name, DatabaseNameFor("Suite/Param", long_name + "Y", 4711));
  EXPECT_NE(name, DatabaseNameFor("Suite/Param", long_name, 4712));
}

}  // namespace
