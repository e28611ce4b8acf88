// Accounts and privileges: the statements name exactly the accounts given, whatever their
// texts hold, and no password reaches an error object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_test.hpp"

namespace kestrel::testing {
namespace {

class Users : public ServerTest {
 protected:
  void TearDown() override {
    for (const std::string& account : accounts_) SqlRoot("DROP USER IF EXISTS " + account);
    ServerTest::TearDown();
  }

  // A user name of this test process ("stem_" and a suffix), dropped when the test ends at
  // the hosts `hosts`.
  std::string UserName(const std::string& stem, const std::vector<std::string>& hosts = {"%"}) {
    const std::string name = stem + "_" + dbName().substr(dbName().size() - 12);
    for (const std::string& host : hosts) accounts_.push_back(Literal(name) + "@" + Literal(host));
    return name;
  }

  // `text` as a quoted literal for the mariadb client (quotes and backslashes doubled).
  static std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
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
};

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

TEST_F(Users, RevokeWithEmptyAccountPartsSendsNothing) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  server->cHost = "";
  EXPECT_FALSE(server->RevokePrivileges(Value(), "someone"));
  EXPECT_FALSE(server->RevokePrivileges("%", " "));
  EXPECT_TRUE(recorder.calls.empty());
}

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
    all.emplace_back(Upper(line.substr(0, tab)), Upper(line.substr(tab + 1, second - tab - 1)));
    start = end + 1;
  }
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
  EXPECT_TRUE(server->aQueries.empty());
}

}  // namespace
}  // namespace kestrel::testing
