// The server object answers every data member, class-wide datum and method by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_test.hpp"

namespace kestrel::testing {
namespace {

class ServerMessages : public ServerTest {};

// Every name the server class answers; an assignment form "_name" for each data member.
const std::vector<std::string> kServerMembers = {
    "nQueryId", "nServerId", "bOnError", "bOnBackUp", "bOnRestore", "bOnMultiQry", "cDBName",
    "cPassword", "cHost",    "cUser",    "cNameHost", "cBuild",     "hMysql",     "lReConnect",
    "Cargo",    "lError",    "nFlags",   "nInternalError", "nPort", "aQueries"};
// Only the plain name of each method is checked; assignment forms are checked for data members
// alone.
const std::vector<std::string> kServerMethods = {
    "Connect",       "ReConnect",     "End",       "SetNameServer", "SqlQuery",   "Execute",
    "CheckError",    "ErrorNo",       "ErrorTxt",  "GetServerInfo", "GetClientInfo", "Ping",
    "NextResult",    "AddUser", "RevokePrivileges", "RenameUser", "DropUser", "GetPrivileges", "SelectDB", "CreateInfo", "GetRowsFromTable", "Backup", "Restore", "Query",         "GetQueryId", "AddQuery",     "CloseQuery", "CloseAllQuery",
    "ListDBs", "ListTables", "DBExist", "TableExist", "DBCreate", "DeleteDB", "DeleteTables", "ChangeEngine",
    "ChangeEngineAll", "Compact", "TableStructure", "IsAutoIncrement", "GetAutoIncrement", "TableInitValues",
    "CreateIndex", "DeleteIndex", "CreateTable", "Insert", "hInsert", "Update", "hUpdate",
    "BeginTransaction", "CommitTransaction", "RollBack", "SetMultiStatement", "MultiQuery", "ExecuteScript",
    "SelectTable", "GetRowsFromQry", "LastDownData", "LastInsertID"};

// Each data member must resolve both as itself and as its "_name" assignment form.
TEST_F(ServerMessages, EveryMemberAndMethodIsAnsweredByName) {
  const auto server = Connect();
  const MethodTable& table = server->Methods();
  for (const std::string& name : kServerMembers) {
    EXPECT_NE(table.Find(name), nullptr) << name;
    EXPECT_NE(table.Find("_" + name), nullptr) << "_" << name;
  }
  for (const std::string& name : kServerMethods) EXPECT_NE(table.Find(name), nullptr) << name;
}

TEST_F(ServerMessages, DataMembersReadAndAssignByName) {
  const auto server = Connect();
  EXPECT_EQ(server->Send("cBuild"), Value("22-Sep-10 9:27:25 PM"));
  // Member names match without regard to case: "LERROR" reads lError.
  EXPECT_EQ(server->Send("LERROR"), Value(false));
  EXPECT_TRUE(server->Send("hMysql").IsHandle());
  EXPECT_EQ(server->Send("cDBName"), Value(dbName()));

  // An assignment by name writes the field and returns the assigned value.
  EXPECT_EQ(server->Send("_lReConnect", {false}), Value(false));
  EXPECT_FALSE(server->lReConnect);
  server->Send("_Cargo", {"kept"});
  EXPECT_EQ(server->Cargo, Value("kept"));
  server->Send("_nInternalError", {9012});
  EXPECT_EQ(server->nInternalError, 9012);
  EXPECT_EQ(server->Send("nInternalError"), Value(9012));

  // nQueryId is class-wide. It is read before the call because GetQueryId advances it by one and
  // returns the new value, which then also reads back by name.
  const std::int64_t next = TKestrelSrv::nQueryId + 1;
  EXPECT_EQ(server->GetQueryId(), next);
  EXPECT_EQ(server->Send("nQueryId"), Value(next));
}

// The list reads as an array indexed from 1 in creation order. Ending both queries empties it.
TEST_F(ServerMessages, TheQueryListReadsAsItsLiveQueries) {
  const auto server = Connect();
  const auto first = server->Query("SELECT 1");
  const auto second = server->Query("SELECT 2");
  const Value list = server->Send("aQueries");
  ASSERT_TRUE(list.IsArray());
  ASSERT_EQ(list.AsArray().Len(), 2u);
  EXPECT_EQ(list.AsArray()[1].As<TKestrelQry>(), first);
  EXPECT_EQ(list.AsArray()[2].As<TKestrelQry>(), second);
  first->End();
  second->End();
  EXPECT_EQ(server->Send("aQueries").AsArray().Len(), 0u);
}

TEST_F(ServerMessages, MethodsTakeTheirArgumentsAndGiveTheirResultsByName) {
  const auto server = Connect();
  // Results come back as Values: a logical for SqlQuery and Ping, nil from CheckError when there
  // is no error, and text for the server info.
  EXPECT_EQ(server->Send("SqlQuery", {"DO 1"}), Value(true));
  EXPECT_EQ(server->Send("Ping"), Value(true));
  EXPECT_TRUE(server->Send("CheckError").IsNil());
  EXPECT_TRUE(server->Send("GetServerInfo").IsText());
  // A query made by name carries the sending server as its oServer.
  const auto query = server->Send("Query", {"SELECT 1"}).As<TKestrelQry>();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->oServer, server);
  query->End();
}

TEST_F(ServerMessages, SchemaAndRowMethodsTakeTheirArgumentsByName) {
  const auto server = Connect();
  const Array structure = {Array{"id", "N", 5, 0, true, Value()}};
  EXPECT_EQ(server->Send("CreateTable", {"t", structure, "id", Value(), "id"}), Value(true));
  EXPECT_EQ(server->Send("Insert", {"t", Array{"id"}, Array{7}}), Value(true));
  // After the row with id 7, the next auto-increment value reads as 8.
  EXPECT_EQ(server->Send("GetAutoIncrement", {"t"}), Value(8));
  // TableExist finds "T" for the table created as "t". The list of tables is indexed from 1.
  EXPECT_EQ(server->Send("TableExist", {"T"}), Value(true));
  EXPECT_EQ(server->Send("ListTables").AsArray()[1], Value("t"));
  EXPECT_TRUE(server->Send("Compact", {"t"}).IsNil());
  EXPECT_TRUE(server->Send("TableInitValues", {"t"}).IsHash());
  EXPECT_EQ(server->Send("DeleteTables", {"t"}), Value(true));
}

}  // namespace
}  // namespace kestrel::testing
