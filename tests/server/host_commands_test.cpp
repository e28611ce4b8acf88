// Choosing the default server and ending servers by object, by name and all at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_test.hpp"

namespace kestrel::testing {
namespace {

class HostCommands : public ServerTest {};

// The default follows the last selection. A name matches without regard to case and returns the
// spelling it was registered with. A query selects its own server. A nil, number or logical value
// selects nothing and returns the current default's name.
TEST_F(HostCommands, SelectHostTakesAServerAQueryOrARegisteredName) {
  ErrorRecorder recorder;
  const auto first = Connect(Value(), "Alpha");
  const auto second = Connect(Value(), "Beta");
  ASSERT_EQ(GETSERVERDEFAULT(), second);

  EXPECT_EQ(_SELECTHOST("alpha"), Value("Alpha"));  // the name as registered
  EXPECT_EQ(GETSERVERDEFAULT(), first);
  const auto query = second->Query("SELECT 1");
  EXPECT_EQ(_SELECTHOST(query), Value("Beta"));
  EXPECT_EQ(GETSERVERDEFAULT(), second);
  EXPECT_EQ(_SELECTHOST(first), Value("Alpha"));
  // Each of these returns "Alpha" because the default is still `first`, set by the server object
  // on the line before.
  for (const Value& nothing : {Value(), Value(5), Value(true)}) EXPECT_EQ(_SELECTHOST(nothing), Value("Alpha"));
  EXPECT_TRUE(recorder.errors.empty());
  query->End();
}

// Each wrong value returns nil and adds exactly one error, so the three values give three errors.
// The default is untouched throughout.
TEST_F(HostCommands, SelectHostReports9036AndKeepsTheDefault) {
  ErrorRecorder recorder;
  const auto server = Connect(Value(), "Alpha");
  const auto query = server->Query("SELECT 1");
  // " Alpha" fails because selection does not trim the name, unlike _CLOSEHOSTS below. A row
  // object counts as neither a server nor a query.
  const std::vector<Value> wrong = {Value(" Alpha"), Value("nobody"), Value(query->GetRowObj())};
  for (const Value& value : wrong) EXPECT_TRUE(_SELECTHOST(value).IsNil());
  ASSERT_EQ(recorder.errors.size(), wrong.size());
  for (const Error& error : recorder.errors) {
    EXPECT_EQ(error.subSystem, "TKESTREL");
    EXPECT_EQ(error.subCode, kErrUnknownHost);
    EXPECT_EQ(error.description, "Internal Error ");
  }
  EXPECT_EQ(GETSERVERDEFAULT(), server);
  query->End();
}

TEST_F(HostCommands, CloseHostsEndsByObjectAndByTrimmedName) {
  ErrorRecorder recorder;
  const auto server = Connect(Value(), "Alpha");
  const auto query = server->Query("SELECT 1");
  // Passing a query ends only that query: its result handle is cleared and it leaves the server's
  // query list.
  EXPECT_TRUE(_CLOSEHOSTS(query).IsNil());
  EXPECT_TRUE(query->hResult.IsNil());
  EXPECT_TRUE(server->aQueries.empty());

  const std::string id = ConnectionIdOf(*server);
  // The name is trimmed of the tab and spaces and matched without regard to case. This ends Alpha:
  // its handle is cleared, its server-side connection is gone and its registry entry is removed.
  EXPECT_TRUE(_CLOSEHOSTS("\t alpha ").IsNil());
  EXPECT_TRUE(server->hMysql.IsNil());
  EXPECT_TRUE(ServerDropped(id));
  EXPECT_EQ(GETSERVERFROMNAME("Alpha"), nullptr);
  EXPECT_EQ(GETSERVERDEFAULT(), server);  // the default stays, ended
  EXPECT_TRUE(recorder.errors.empty());

  // Alpha is no longer registered, so this close reports exactly one unknown-host error.
  _CLOSEHOSTS("Alpha");  // gone now
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subCode, kErrUnknownHost);
}

TEST_F(HostCommands, CloseHostsAllEndsEveryRegisteredServer) {
  std::vector<std::shared_ptr<TKestrelSrv>> servers = {Connect(Value(), "all"), Connect(), Connect()};
  std::vector<std::string> ids;
  for (const auto& server : servers) ids.push_back(ConnectionIdOf(*server));
  // Trimmed to "all", the argument ends all three servers, not only the one registered under the
  // name "all".
  EXPECT_TRUE(_CLOSEHOSTS(" all ").IsNil());
  for (std::size_t i = 0; i < servers.size(); ++i) {
    EXPECT_TRUE(servers[i]->hMysql.IsNil()) << i;
    EXPECT_TRUE(ServerDropped(ids[i])) << i;
  }
  EXPECT_EQ(GETSERVERFROMNAME("all"), nullptr);
  // Ending leaves the default pointing at the last server connected, even though it is ended.
  EXPECT_EQ(GETSERVERDEFAULT(), servers.back());
}

}  // namespace
}  // namespace kestrel::testing
