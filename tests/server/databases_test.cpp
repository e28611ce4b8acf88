// Creating, listing, testing and dropping databases.
#include <gtest/gtest.h>

#include <string>

#include "schema_test.hpp"

namespace kestrel::testing {
namespace {

using Databases = SchemaTest;

TEST_F(Databases, CreateTestAndDropWithTheirStatementTexts) {
  const std::string made = SideDatabase("made");
  // The name is trimmed and lowercased and the character set trimmed; a nil second argument gives
  // IF NOT EXISTS.
  EXPECT_TRUE(server->DBCreate(" " + Upper(made) + " ", Value(), " utf8mb4 ", "utf8mb4_bin"));
  EXPECT_EQ(SqlRoot("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                    made + "'"),
            "utf8mb4_bin");
  EXPECT_TRUE(server->DBCreate(made, true));
  // Without IF NOT EXISTS the existing database fails with the server's code.
  EXPECT_FALSE(server->DBCreate(made, false));
  EXPECT_TRUE(server->DBExist(Upper(made)));
  EXPECT_TRUE(server->DeleteDB(made));
  EXPECT_FALSE(server->DBExist(made));
  // DeleteDB with true adds IF EXISTS and succeeds on a missing database; without it the same drop
  // fails.
  EXPECT_TRUE(server->DeleteDB(made, true));
  EXPECT_FALSE(server->DeleteDB(made));
  EXPECT_EQ(TakeSent(), (Statements{
                            "CREATE DATABASE IF NOT EXISTS `" + made + "` CHARACTER SET utf8mb4 COLLATE  utf8mb4_bin",
                            "CREATE DATABASE IF NOT EXISTS `" + made + "`",
                            "CREATE DATABASE `" + made + "`",
                            "DROP DATABASE `" + made + "`",
                            "DROP DATABASE  IF EXISTS `" + made + "`",
                            "DROP DATABASE `" + made + "`",
                        }));
  EXPECT_EQ(TakeCodes(), (Codes{1007, 1008}));
}

TEST_F(Databases, CharacterSetAndCollationMustBePlainWords) {
  const std::string made = SideDatabase("plain");
  // Anything beyond one plain word is refused before sending: a space, semicolon, backtick, quote
  // or dash.
  for (const char* bad : {"utf8mb4 COLLATE utf8mb4_bin; DROP DATABASE x", "utf8 mb4", "utf8`", "'latin1'", "-"}) {
    EXPECT_FALSE(server->DBCreate(made, true, bad)) << bad;
    EXPECT_FALSE(server->DBCreate(made, true, "utf8mb4", bad)) << bad;
    ASSERT_EQ(recorder.calls.size(), 2u) << bad;
    for (const Reported& call : recorder.calls) {
      EXPECT_EQ(call.code, kErrNotAPlainName);
      EXPECT_TRUE(call.internal);
      // Each refusal is internal and carries the refused text.
      EXPECT_EQ(call.extra, Value(bad));
    }
    recorder.calls.clear();
  }
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_FALSE(server->DBExist(made));
}

TEST_F(Databases, ListsAndTestsTakeLikePatterns) {
  const Array all = server->ListDBs();
  bool listed = false;
  for (const Value& name : all) listed = listed || name == Value(dbName());
  EXPECT_TRUE(listed);
  EXPECT_EQ(Texts(server->ListDBs(dbName())), (Statements{dbName()}));
  // A pattern with a quote and a backslash matches nothing.
  EXPECT_TRUE(server->ListDBs("no_such_%_db'\\").Empty());

  std::string pattern = dbName();
  // In a LIKE pattern "_" matches any one character; an "x" in its place matches only itself, and
  // the name doesn't hold one.
  pattern[pattern.find('_')] = 'x';
  EXPECT_FALSE(server->DBExist(pattern));
  pattern[pattern.find('x')] = '_';
  EXPECT_TRUE(server->DBExist(pattern));
  // A prefix followed by "%" also matches.
  EXPECT_TRUE(server->DBExist(dbName().substr(0, 10) + "%"));
  // An empty name and nil both test false.
  EXPECT_FALSE(server->DBExist(""));
  EXPECT_FALSE(server->DBExist(Value()));
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Databases, AHostileNameIsOneDatabase) {
  // Backtick, quotes and a semicolon in one name; the suffix is cut to 24 characters.
  const std::string hostile = "d`b'x\"; drop database " + SideDatabase("h").substr(0, 24);
  const std::string count = "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ";
  ASSERT_TRUE(server->DBCreate(hostile));
  // Exactly one database of that name exists, and the test's own database survives its drop.
  EXPECT_EQ(SqlRoot(count + SqlText(hostile)), "1");
  EXPECT_TRUE(server->DBExist(hostile));
  EXPECT_TRUE(server->DeleteDB(hostile));
  EXPECT_EQ(SqlRoot(count + SqlText(hostile)), "0");
  EXPECT_EQ(SqlRoot(count + SqlText(dbName())), "1");
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Databases, WithoutAConnectionNothingIsListed) {
  // After End, listing gives nothing and the test gives false, each reporting kErrNoConnection.
  server->End();
  EXPECT_TRUE(server->ListDBs().Empty());
  EXPECT_FALSE(server->DBExist(dbName()));
  EXPECT_EQ(TakeCodes(), (Codes{kErrNoConnection, kErrNoConnection}));
}

}  // namespace
}  // namespace kestrel::testing
