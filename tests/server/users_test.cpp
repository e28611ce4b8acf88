// Accounts and privileges: the statements name exactly the accounts given, whatever their
// texts hold, and no password reaches an error object.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server_test.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

// Each account and database a test registers is dropped in TearDown, even when the test fails
// partway.
class Users : public ServerTest {
 protected:
  void TearDown() override {
    // IF EXISTS lets accounts that were registered but never made, or already renamed or dropped,
    // pass without error.
    for (const std::string& account : accounts_) SqlRoot("DROP USER IF EXISTS " + account);
    for (const std::string& name : databases_) SqlRoot("DROP DATABASE IF EXISTS " + Name(name));
    ServerTest::TearDown();
  }

  // A server of the fixture's root account, in the test's database.
  std::shared_ptr<TKestrelSrv> ConnectRoot(const Value& bOnError = {}) {
    const ServerInfo& info = TestServer();
    return Keep(TKestrelSrv::New(info.host, info.root_user, info.root_password, info.port, 0, dbName(), bOnError));
  }

  // A server of the account `user`@'%' with `password`, without a database.
  std::shared_ptr<TKestrelSrv> ConnectAs(const std::string& user, const std::string& password,
                                         const Value& bOnError = {}) {
    const ServerInfo& info = TestServer();
    // A null database means the login selects none, so the account's grants decide what it can
    // reach.
    return Keep(TKestrelSrv::New(info.host, user, password, info.port, 0, Value(), bOnError));
  }

  // A new database `name` (any text), dropped when the test ends.
  void CreateDatabase(const std::string& name) {
    databases_.push_back(name);
    SqlRoot("CREATE DATABASE " + Name(name));
  }

  // `name` quoted for the mariadb client.
  static std::string Name(const std::string& name) {
    // Each backtick is doubled inside the quotes, so "a`b" becomes "`a``b`".
    std::string out = "`";
    for (char c : name) {
      if (c == '`') out += c;
      out += c;
    }
    return out + "`";
  }

  // A user name of this test process ("stem_" and a suffix), dropped when the test ends at
  // the hosts `hosts`.
  std::string UserName(const std::string& stem, const std::vector<std::string>& hosts = {"%"}) {
    // The suffix is the last 12 characters of dbName(), which must be at least that long. Each
    // host is registered before the account exists, which works because TearDown uses IF EXISTS.
    const std::string name = stem + "_" + dbName().substr(dbName().size() - 12);
    for (const std::string& host : hosts) accounts_.push_back(Literal(name) + "@" + Literal(host));
    return name;
  }

  // `text` as a quoted literal for the mariadb client (quotes and backslashes doubled).
  static std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      // Quotes and backslashes are doubled, so "o'ne\il" becomes 'o''ne\\il'. This reads back as
      // the original only while backslash escapes are on.
      if (c == '\'' || c == '\\') out += c;
      out += c;
    }
    return out + "'";
  }

  std::string AccountCount(const std::string& user) const {
    return SqlRoot("SELECT COUNT(*) FROM mysql.user WHERE User = " + Literal(user));
  }

 private:
  std::vector<std::string> accounts_;
  std::vector<std::string> databases_;
};

// Tests that loop over this list run each case once with backslash escapes on and once with them
// off.
const std::vector<bool> kBothEscapeModes = {false, true};  // NO_BACKSLASH_ESCAPES off, on

// The mode is appended to or removed from the session's sql_mode. The ASSERT only returns from
// this helper, so a failure here does not stop the calling test.
void SetNoBackslashEscapes(TKestrelSrv& server, bool on) {
  ASSERT_TRUE(server.SqlQuery(on ? "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"
                                 : "SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')"));
}

// A password holding a quote and a backslash must log in under both escape modes. The padded user
// name is trimmed by AddUser, and the grant on dbName() must hold. RenameUser and DropUser then
// move and remove exactly that account.
TEST_F(Users, AnAccountAddedWithQuotesLogsInIsRenamedAndDropped) {
  const std::string password = "it's a \\ secret";
  for (const bool noBackslashEscapes : kBothEscapeModes) {
    SCOPED_TRACE(noBackslashEscapes ? "NO_BACKSLASH_ESCAPES" : "backslash escapes");
    // Each mode gets its own names, so the second pass does not meet accounts left by the first.
    const std::string user = UserName(noBackslashEscapes ? "o'neil_n" : "o'neil");
    const std::string renamed = UserName(noBackslashEscapes ? "O'Neil_n" : "O'Neil");
    ReportRecorder recorder;
    const auto root = ConnectRoot(recorder.Callback());
    SetNoBackslashEscapes(*root, noBackslashEscapes);

    EXPECT_TRUE(root->AddUser("%", " " + user + " ", password, dbName(), false, Array{"SELECT"}));
    EXPECT_EQ(AccountCount(user), "1");
    ReportRecorder login;
    const auto account = ConnectAs(user, password, login.Callback());
    EXPECT_TRUE(login.calls.empty());
    EXPECT_TRUE(account->SelectDB(dbName()));  // the grant on the named database holds

    EXPECT_TRUE(root->RenameUser(user, "%", renamed));
    EXPECT_EQ(AccountCount(user), "0");
    EXPECT_EQ(AccountCount(renamed), "1");
    EXPECT_TRUE(root->DropUser(Literal(renamed) + "@'%'"));  // no backslash: reads in both modes
    EXPECT_EQ(AccountCount(renamed), "0");
    EXPECT_TRUE(recorder.calls.empty());
  }
}

// The database argument must name one database and nothing more. Text after the name, or a
// backtick closing it, must neither create the intruder account nor grant beyond
// information_schema. Select_priv stays "N" for every case, so no global grant slips through.
TEST_F(Users, ADatabaseArgumentGrantsOnThatOneDatabase) {
  const std::string named = "kw" + dbName().substr(dbName().size() - 12);
  CreateDatabase(named);
  const std::string intruder = UserName("intruder");
  struct Case {
    const char* name;
    std::string database;
    std::vector<Value> visible;  // the databases the account then sees
  };
  const std::vector<Case> cases = {
      {"a plain name", named, {"information_schema", named}},
      {"statement text after the name", "*.* TO " + Literal(intruder) + "@'%' IDENTIFIED BY 'x' -- ",
       {"information_schema"}},
      {"a backtick closing the name", named + "`.* TO " + Literal(intruder) + "@'%' IDENTIFIED BY 'x' -- ",
       {"information_schema"}},
  };
  ReportRecorder recorder;  // a name the server refuses is reported there
  const auto root = ConnectRoot(recorder.Callback());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string user = UserName("grantee" + std::to_string(i));
    SqlRoot("CREATE USER " + Literal(user) + "@'%' IDENTIFIED BY 'pw'");
    // The result is not checked because a name the server refuses ends in the recorder, and the
    // effects are checked directly.
    root->AddUser("%", user, Value(), cases[i].database, false, "SELECT");
    EXPECT_EQ(SqlRoot("SELECT Select_priv FROM mysql.user WHERE User = " + Literal(user)), "N");
    const Array seen = ConnectAs(user, "pw")->ListDBs();
    EXPECT_EQ(std::vector<Value>(seen.begin(), seen.end()), cases[i].visible);
    EXPECT_EQ(AccountCount(intruder), "0");
  }
}

// When the server refuses AddUser and quotes the statement back, the error object's description
// and operation must omit the password. Only the server's own ErrorTxt may hold it. This is
// checked in both escape modes, for a quote that is whole and for one cut short.
TEST_F(Users, ARefusedAddUserKeepsThePasswordOutOfTheErrorObject) {
  const std::string password = "Sesame'0pen\\now";
  for (const bool noBackslashEscapes : kBothEscapeModes) {
    SCOPED_TRACE(noBackslashEscapes ? "NO_BACKSLASH_ESCAPES" : "backslash escapes");
    const std::string user = UserName(noBackslashEscapes ? "refused_n" : "refused");
    const auto root = ConnectRoot();
    SetNoBackslashEscapes(*root, noBackslashEscapes);
    // The server quotes the statement back from the unknown privilege on: the password
    // whole, or cut short with "..." after the server's first 80 bytes.
    for (const auto& [privilege, cut] : {std::pair{"BOGUS", false}, std::pair{"NO_SUCH_PRIV", true}}) {
      SCOPED_TRACE(privilege);
      ErrorRecorder recorder;
      EXPECT_FALSE(root->AddUser("%", user, password, "*", false, std::string("SELECT, ") + privilege));
      EXPECT_EQ(root->ErrorTxt().find("...") != std::string::npos, cut) << root->ErrorTxt();
      ASSERT_EQ(recorder.errors.size(), 1u);
      const Error& error = recorder.errors[0];
      EXPECT_EQ(error.subSystem, "MYSQL");
      EXPECT_NE(error.description.find("IDENTIFIED BY"), std::string::npos) << error.description;
      EXPECT_NE(root->ErrorTxt().find("Sesame"), std::string::npos) << "the server's own text quotes it";
      for (const std::string& text : {error.description, error.operation}) {
        EXPECT_EQ(text.find("Sesame"), std::string::npos) << text;
        // "pen" follows the quote inside the password, so this also catches a password that was
        // only partly removed.
        EXPECT_EQ(text.find("pen"), std::string::npos) << text;
      }
    }
    // Neither refused call created the account.
    EXPECT_EQ(AccountCount(user), "0");
  }
}

// With the creation flag set, a missing database is created before the grant. "*" is read as every
// database, giving a global grant (Select_priv "Y"), and no database named "*" is made.
TEST_F(Users, AddUserCreatesAMissingDatabaseButNeverOneNamedStar) {
  const std::string created = "kc" + dbName().substr(dbName().size() - 12);
  CreateDatabase(created);
  // The database is registered for teardown, then dropped, so AddUser finds it missing.
  SqlRoot("DROP DATABASE " + Name(created));
  ReportRecorder recorder;
  const auto root = ConnectRoot(recorder.Callback());
  const std::string user = UserName("creator");
  EXPECT_TRUE(root->AddUser("%", user, "pw", created, true, "SELECT"));
  const Array seen = ConnectAs(user, "pw")->ListDBs();
  EXPECT_EQ(std::vector<Value>(seen.begin(), seen.end()), (std::vector<Value>{"information_schema", created}));

  EXPECT_TRUE(root->AddUser("%", user, Value(), "*", true, "SELECT"));  // "*" is every database
  EXPECT_EQ(SqlRoot("SELECT Select_priv FROM mysql.user WHERE User = " + Literal(user)), "Y");
  EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '*'"), "0");
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Users, AddUserWithoutHostUserOrDatabaseSendsNothing) {
  ReportRecorder recorder;
  const auto root = ConnectRoot(recorder.Callback());
  SentStatements statements;
  // cHost is emptied first, and a null host is still refused without a statement.
  root->cHost = "";
  EXPECT_FALSE(root->AddUser(Value(), "someone"));
  EXPECT_FALSE(root->AddUser("%", " \t"));
  EXPECT_FALSE(root->AddUser("%", "someone", "pw", "\r\n"));
  EXPECT_FALSE(root->AddUser("%", 5));                   // no text: never the anonymous account
  EXPECT_FALSE(root->AddUser("%", "someone", 1234));     // never an account without its password
  EXPECT_TRUE(statements.texts.empty());
  EXPECT_TRUE(recorder.calls.empty());
}

// The two accounts differ only in case, and the rename must touch only the exact one named.
TEST_F(Users, RenameUserRenamesExactlyTheNamedAccount) {
  const std::string upper = UserName("Ann");
  const std::string lower = UserName("ann");
  const std::string renamed = UserName("Bob");
  SqlRoot("CREATE USER " + Literal(upper) + "@'%'; CREATE USER " + Literal(lower) + "@'%'");
  const auto server = Connect();
  EXPECT_TRUE(server->RenameUser(upper, "%", renamed));
  EXPECT_EQ(AccountCount(upper), "0");
  EXPECT_EQ(AccountCount(lower), "1");
  EXPECT_EQ(AccountCount(renamed), "1");
}

TEST_F(Users, QuotesInNamesStayInsideTheirLiterals) {
  const std::string user = UserName("o'ne\\il");
  // The name holds both a quote and a backslash, so Literal's doubling is needed in this setup
  // SQL.
  SqlRoot("CREATE USER " + Literal(user) + "@'%' IDENTIFIED BY 'x'; GRANT SELECT ON *.* TO " + Literal(user) + "@'%'");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  EXPECT_TRUE(server->RevokePrivileges("%", user, "*", "SELECT"));
  EXPECT_EQ(SqlRoot("SELECT Select_priv FROM mysql.user WHERE User = " + Literal(user)), "N");
  // Under NO_BACKSLASH_ESCAPES the connection's escape doubles quotes instead.
  ASSERT_TRUE(server->SqlQuery("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
  const std::string renamed = UserName("o'x\\y");
  EXPECT_TRUE(server->RenameUser(user, "%", renamed));
  EXPECT_EQ(AccountCount(user), "0");
  EXPECT_EQ(AccountCount(renamed), "1");
  // DropUser's account is trusted SQL, written here for backslash escapes.
  ASSERT_TRUE(server->SqlQuery("SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')"));
  EXPECT_TRUE(server->DropUser(Literal(renamed) + "@'%'"));
  EXPECT_EQ(AccountCount(renamed), "0");
  EXPECT_TRUE(recorder.calls.empty());
}

// RevokePrivileges trims the database name just as AddUser does and sends the exact REVOKE text. A
// blank database makes it return false without sending anything.
TEST_F(Users, RevokeTrimsTheDatabaseNameAsAddUserDoes) {
  const std::string named = "rv" + dbName().substr(dbName().size() - 12);
  CreateDatabase(named);
  const std::string user = UserName("revoked");
  SqlRoot("CREATE USER " + Literal(user) + "@'%' IDENTIFIED BY 'pw'");
  ReportRecorder recorder;
  const auto root = ConnectRoot(recorder.Callback());
  SentStatements statements;
  ASSERT_TRUE(root->AddUser("%", user, Value(), "  " + named + "  ", false, "SELECT"));
  EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM mysql.db WHERE User = " + Literal(user) + " AND Db = '" + named + "'"), "1");
  EXPECT_TRUE(root->RevokePrivileges("%", user, "  " + named + "  ", "SELECT"));
  EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM mysql.db WHERE User = " + Literal(user) + " AND Select_priv = 'Y'"), "0");
  ASSERT_FALSE(statements.texts.empty());
  EXPECT_EQ(statements.texts.back(), "REVOKE SELECT ON `" + named + "`.* FROM " + Literal(user) + "@'%'");
  EXPECT_TRUE(recorder.calls.empty());
  const std::size_t sent = statements.texts.size();
  // The count of sent statements is unchanged, which shows nothing reached the server.
  EXPECT_FALSE(root->RevokePrivileges("%", user, "   "));  // a blank database names none
  EXPECT_EQ(statements.texts.size(), sent);
}

// A null host or a blank user makes RevokePrivileges return false with no report, even with cHost
// emptied.
TEST_F(Users, RevokeWithEmptyAccountPartsSendsNothing) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  server->cHost = "";
  EXPECT_FALSE(server->RevokePrivileges(Value(), "someone"));
  EXPECT_FALSE(server->RevokePrivileges("%", " "));
  EXPECT_TRUE(recorder.calls.empty());
}

// GetPrivileges filters the server's SHOW PRIVILEGES list by context. 1 keeps ADMIN contexts, the
// default drops SERVER contexts, 3 keeps TABLE contexts and 4 keeps all. 5 and the text "2" give
// an empty array.
TEST_F(Users, GetPrivilegesFiltersTheServersListByContext) {
  K_SETPADRIGHT(false);
  const auto server = Connect();
  const std::string rows = SqlRoot("SHOW PRIVILEGES");
  // Every line of the client's output: privilege, context, comment, separated by tabs.
  std::vector<std::pair<std::string, std::string>> all;
  std::size_t start = 0;
  while (start < rows.size()) {
    std::size_t end = rows.find('\n', start);
    if (end == std::string::npos) end = rows.size();
    const std::string line = rows.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    const std::size_t second = line.find('\t', tab + 1);
    // For example, "Select\tTables\tcomment" gives ("SELECT", "TABLES"). A line with one tab keeps
    // the rest as its context.
    all.emplace_back(Upper(line.substr(0, tab)), Upper(line.substr(tab + 1, second - tab - 1)));
    start = end + 1;
  }
  // This guards against comparing two empty lists, which would always match.
  ASSERT_GT(all.size(), 10u);
  const auto expected = [&](auto keep) {
    std::vector<Value> names;
    for (const auto& [name, context] : all) {
      if (keep(context)) names.push_back(name);
    }
    return names;
  };
  const auto has = [](const std::string& text, const char* word) { return text.find(word) != std::string::npos; };
  const auto names = [](const Array& array) { return std::vector<Value>(array.begin(), array.end()); };
  EXPECT_EQ(names(server->GetPrivileges(1)), expected([&](const std::string& c) { return has(c, "ADMIN"); }));
  EXPECT_EQ(names(server->GetPrivileges()), expected([&](const std::string& c) { return !has(c, "SERVER"); }));
  EXPECT_EQ(names(server->GetPrivileges(3)), expected([&](const std::string& c) { return has(c, "TABLE"); }));
  EXPECT_EQ(names(server->GetPrivileges(4)).size(), all.size());
  EXPECT_EQ(server->GetPrivileges(5).Len(), 0u);
  EXPECT_EQ(server->GetPrivileges("2").Len(), 0u);
  // Each GetPrivileges call ended the query it opened.
  EXPECT_TRUE(server->aQueries.empty());
}

}  // namespace
}  // namespace kestrel::testing
