// The server registry, the default server, ending, identifiers and messages by name.
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

using Registry = ServerTest;

// Unnamed servers take "TEMP" and the class-wide nServerId. The embedded call also draws a number,
// so three servers advance the counter by 3.
TEST_F(Registry, UnnamedServersAreCalledTempAndANumberSharedWithEmbedded) {
  ReportRecorder recorder;
  const std::int64_t first = TKestrelSrv::nServerId;
  const auto a = Connect();
  const auto b = Connect();
  // The kestrel flavour has no embedded server: the connection fails with 9039.
  const auto c = Keep(TKestrelSrv::Embedded(Value(), Value(), Value(), recorder.Callback()));

  EXPECT_EQ(a->cNameHost, "TEMP" + std::to_string(first));
  EXPECT_EQ(b->cNameHost, "TEMP" + std::to_string(first + 1));
  EXPECT_EQ(c->cNameHost, "TEMP" + std::to_string(first + 2));
  EXPECT_EQ(TKestrelSrv::nServerId, first + 3);
  // The failed embedded server still registers and becomes the default.
  EXPECT_EQ(GETSERVERDEFAULT(), c);
  // The lower-case "temp" name still finds b because names match without regard to case.
  EXPECT_EQ(GETSERVERFROMNAME("temp" + std::to_string(first + 1)), b);

  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrNoConnection);
  EXPECT_TRUE(c->hMysql.IsNil());
  // The embedded server ends with lReConnect off, while an ordinary connection keeps it on.
  EXPECT_FALSE(c->lReConnect);
  EXPECT_TRUE(a->lReConnect);
}

// The leading space stays part of the name. Any case matches, but the trimmed form, nil and a
// number find nothing.
TEST_F(Registry, NamesMatchWithoutRegardToCaseButWithoutTrimming) {
  const std::string name = " Main" + dbName();
  const auto server = Connect(Value(), name);
  EXPECT_EQ(server->cNameHost, name);
  EXPECT_EQ(GETSERVERFROMNAME(Upper(name)), server);
  EXPECT_EQ(GETSERVERFROMNAME(Lower(name)), server);
  EXPECT_EQ(GETSERVERFROMNAME(AllTrim(name)), nullptr);
  EXPECT_EQ(GETSERVERFROMNAME(Value()), nullptr);
  EXPECT_EQ(GETSERVERFROMNAME(42), nullptr);
}

// A lookup returns the earliest entry of equal names. Ending the second server removes only its
// own entry, and once the first ends, the third is found.
TEST_F(Registry, DuplicateNamesFindTheFirstAndEndRemovesOnlyItsOwnEntry) {
  const std::string name = UniqueName("dup");
  const auto first = Connect(Value(), name);
  const auto second = Connect(Value(), name);
  EXPECT_EQ(GETSERVERFROMNAME(name), first);

  second->End();
  EXPECT_EQ(GETSERVERFROMNAME(name), first);
  const auto third = Connect(Value(), name);
  first->End();
  EXPECT_EQ(GETSERVERFROMNAME(name), third);
}

TEST_F(Registry, SetNameServerRenamesOwnEntryOnly) {
  const std::string a = UniqueName("a");
  const std::string b = UniqueName("b");
  const auto server = Connect(Value(), a);
  const auto namesake = Connect(Value(), b);
  namesake->SetNameServer(a);  // two entries named a now; the first is `server`'s

  // Only this server's own entry is renamed. Registered before namesake, it is the first entry
  // named b, and namesake is now the only entry named a.
  server->SetNameServer(b);
  EXPECT_EQ(server->cNameHost, b);
  EXPECT_EQ(GETSERVERFROMNAME(Upper(b)), server);
  EXPECT_EQ(GETSERVERFROMNAME(a), namesake);

  // An ended server has no entry: nothing changes.
  server->End();
  // SetNameServer on an ended server changes neither its name nor the registry.
  server->SetNameServer("c" + b);
  EXPECT_EQ(server->cNameHost, b);
  EXPECT_EQ(GETSERVERFROMNAME("c" + b), nullptr);
  EXPECT_EQ(GETSERVERFROMNAME(a), namesake);
}

// End clears the handle and the registry entry but keeps the name and the default, and a second
// End changes nothing. Ping and SqlQuery each then report no connection once, and NextResult
// returns 1.
TEST_F(Registry, EndLeavesTheDefaultAndMakesTheServerReport9039) {
  ReportRecorder recorder;
  const std::string name = UniqueName("ended");
  const auto server = Connect(recorder.Callback(), name);
  ASSERT_EQ(GETSERVERDEFAULT(), server);

  server->End();
  EXPECT_TRUE(server->hMysql.IsNil());
  EXPECT_EQ(GETSERVERFROMNAME(name), nullptr);
  EXPECT_EQ(GETSERVERDEFAULT(), server);
  EXPECT_EQ(server->cNameHost, name);
  server->End();
  EXPECT_EQ(GETSERVERDEFAULT(), server);

  EXPECT_FALSE(server->Ping());
  EXPECT_FALSE(server->SqlQuery("SELECT 1"));
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].code, kErrNoConnection);
  EXPECT_EQ(recorder.calls[1].code, kErrNoConnection);
  EXPECT_EQ(server->NextResult(), 1);
}

TEST_F(Registry, SetServerDefaultTakesAnyServerOrNone) {
  const auto server = Connect();
  const auto other = Connect();
  SETSERVERDEFAULT(server);
  EXPECT_EQ(GETSERVERDEFAULT(), server);
  SETSERVERDEFAULT(nullptr);
  EXPECT_EQ(GETSERVERDEFAULT(), nullptr);
  // Text converted to a server pointer sets no default; the default ends up null.
  SETSERVERDEFAULT(Value("not a server").As<TKestrelSrv>());
  EXPECT_EQ(GETSERVERDEFAULT(), nullptr);
  SETSERVERDEFAULT(other);
  EXPECT_EQ(GETSERVERDEFAULT(), other);
}

// The query counter is shared by all servers, so identifiers alternate between a and b without
// repeating.
TEST_F(Registry, QueryIdentifiersAreUniqueAcrossServers) {
  const auto a = Connect();
  const auto b = Connect();
  const std::int64_t first = a->GetQueryId();
  EXPECT_EQ(b->GetQueryId(), first + 1);
  EXPECT_EQ(a->GetQueryId(), first + 2);
  EXPECT_EQ(TKestrelSrv::nQueryId, first + 2);
}

// An unknown id, an empty list and a null query all leave the list empty; AddQuery(nullptr)
// returns nullptr.
TEST_F(Registry, QueryListWithoutQueriesStaysEmpty) {
  const auto server = Connect();
  server->CloseQuery(12345);
  server->CloseAllQuery();
  EXPECT_TRUE(server->aQueries.empty());
  EXPECT_EQ(server->AddQuery(nullptr), nullptr);
  EXPECT_TRUE(server->aQueries.empty());
}

TEST_F(Registry, MessagesByNameReachTheMethods) {
  const std::string name = UniqueName("sent");
  const auto server = Connect(Value(), name);
  EXPECT_EQ(server->ClassName(), "TKESTRELSRV");
  // Message names match without regard to case.
  EXPECT_EQ(server->Send("sqlquery", {"SELECT 1"}), Value(true));
  // Storing the SELECT 1 result leaves no further result, so NEXTRESULT returns -1.
  const Handle result = MYSQLSTORERESULT(server->hMysql);
  EXPECT_EQ(server->Send("NEXTRESULT"), Value(-1));
  EXPECT_EQ(server->Send("Ping"), Value(true));
  EXPECT_EQ(server->Send("ErrorNo"), Value(0));
  EXPECT_EQ(server->Send("GetServerInfo"), Value(server->GetServerInfo()));

  // End sent by name clears the handle and the registry entry, as a direct call does.
  server->Send("End");
  EXPECT_TRUE(server->hMysql.IsNil());
  EXPECT_EQ(GETSERVERFROMNAME(name), nullptr);
}

// Each unknown message returns nil and raises a BASE error: 1004 "Message not found" for a read,
// and 1005 for its assignment form.
TEST_F(Registry, UnknownMessagesRaiseMessageNotFound) {
  const auto server = Connect();
  ErrorRecorder recorder;
  EXPECT_TRUE(server->Send("Frobnicate").IsNil());
  EXPECT_TRUE(server->Send("_Frobnicate", {1}).IsNil());
  ASSERT_EQ(recorder.errors.size(), 2u);
  EXPECT_EQ(recorder.errors[0].subSystem, "BASE");
  EXPECT_EQ(recorder.errors[0].subCode, 1004);
  EXPECT_EQ(recorder.errors[0].description, "Message not found");
  EXPECT_EQ(recorder.errors[1].subCode, 1005);
}

}  // namespace
}  // namespace kestrel::testing
