// TKestrelSrv: the messages the server object answers by name, one line each.
#include "kestrel/method_table.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

namespace {

using Srv = TKestrelSrv;

// Each field is registered under the same name it has in C++, so a renamed field must be renamed
// here too for lookups by message name to keep working.
void AddMembers(MethodTable& t) {
  t.Member<&Srv::nQueryId>("nQueryId");
  t.Member<&Srv::nServerId>("nServerId");
  t.Member<&Srv::bOnError>("bOnError");
  t.Member<&Srv::bOnBackUp>("bOnBackUp");
  t.Member<&Srv::bOnRestore>("bOnRestore");
  t.Member<&Srv::bOnMultiQry>("bOnMultiQry");
  t.Member<&Srv::cDBName>("cDBName");
  t.Member<&Srv::cPassword>("cPassword");
  t.Member<&Srv::cHost>("cHost");
  t.Member<&Srv::cUser>("cUser");
  t.Member<&Srv::cNameHost>("cNameHost");
  t.Member<&Srv::cBuild>("cBuild");
  t.Member<&Srv::hMysql>("hMysql");
  t.Member<&Srv::lReConnect>("lReConnect");
  t.Member<&Srv::Cargo>("Cargo");
  t.Member<&Srv::lError>("lError");
  t.Member<&Srv::nFlags>("nFlags");
  t.Member<&Srv::nInternalError>("nInternalError");
  t.Member<&Srv::nPort>("nPort");
  // aQueries is a std::vector<ListedQuery>, the type that the MemberValue and AssignMember
  // functions of the query-list code take.
  t.Member<&Srv::aQueries>("aQueries");
}

// Every method entry below uses the C++ member function's own name as its message name.
void AddConnectionMethods(MethodTable& t) {
  t.Method<&Srv::Connect>("Connect");
  t.Method<&Srv::ReConnect>("ReConnect");
  t.Method<&Srv::End>("End");
  t.Method<&Srv::SetNameServer>("SetNameServer");
}

// CheckError is registered here too, so callers can run the same failure decision that the
// server's own operations use.
void AddStatementMethods(MethodTable& t) {
  t.Method<&Srv::SqlQuery>("SqlQuery");
  t.Method<&Srv::Execute>("Execute");
  t.Method<&Srv::CheckError>("CheckError");
  t.Method<&Srv::ErrorNo>("ErrorNo");
  t.Method<&Srv::ErrorTxt>("ErrorTxt");
  t.Method<&Srv::GetServerInfo>("GetServerInfo");
  t.Method<&Srv::GetClientInfo>("GetClientInfo");
  t.Method<&Srv::Ping>("Ping");
  t.Method<&Srv::NextResult>("NextResult");
}

void AddTableInfoMethods(MethodTable& t) {
  t.Method<&Srv::SelectDB>("SelectDB");
  t.Method<&Srv::CreateInfo>("CreateInfo");
  t.Method<&Srv::GetRowsFromTable>("GetRowsFromTable");
}

// This group holds the database, table, engine, index and structure operations, including
// DBCreate, DeleteDB, CreateIndex and DeleteIndex.
void AddSchemaMethods(MethodTable& t) {
  t.Method<&Srv::ListDBs>("ListDBs");
  t.Method<&Srv::ListTables>("ListTables");
  t.Method<&Srv::DBExist>("DBExist");
  t.Method<&Srv::TableExist>("TableExist");
  t.Method<&Srv::DBCreate>("DBCreate");
  t.Method<&Srv::DeleteDB>("DeleteDB");
  t.Method<&Srv::DeleteTables>("DeleteTables");
  t.Method<&Srv::ChangeEngine>("ChangeEngine");
  t.Method<&Srv::ChangeEngineAll>("ChangeEngineAll");
  t.Method<&Srv::Compact>("Compact");
  t.Method<&Srv::TableStructure>("TableStructure");
  t.Method<&Srv::IsAutoIncrement>("IsAutoIncrement");
  t.Method<&Srv::GetAutoIncrement>("GetAutoIncrement");
  t.Method<&Srv::TableInitValues>("TableInitValues");
  t.Method<&Srv::CreateIndex>("CreateIndex");
  t.Method<&Srv::DeleteIndex>("DeleteIndex");
  t.Method<&Srv::CreateTable>("CreateTable");
}

// The h-prefixed variants are registered separately from Insert and Update, under their own names.
void AddRowMethods(MethodTable& t) {
  t.Method<&Srv::Insert>("Insert");
  t.Method<&Srv::hInsert>("hInsert");
  t.Method<&Srv::Update>("Update");
  t.Method<&Srv::hUpdate>("hUpdate");
}

// MultiQuery and ExecuteScript sit with the transaction methods they call.
void AddTransactionMethods(MethodTable& t) {
  t.Method<&Srv::BeginTransaction>("BeginTransaction");
  t.Method<&Srv::CommitTransaction>("CommitTransaction");
  t.Method<&Srv::RollBack>("RollBack");
  t.Method<&Srv::SetMultiStatement>("SetMultiStatement");
  t.Method<&Srv::MultiQuery>("MultiQuery");
  t.Method<&Srv::ExecuteScript>("ExecuteScript");
}

void AddLookupMethods(MethodTable& t) {
  t.Method<&Srv::SelectTable>("SelectTable");
  t.Method<&Srv::GetRowsFromQry>("GetRowsFromQry");
  t.Method<&Srv::LastDownData>("LastDownData");
  t.Method<&Srv::LastInsertID>("LastInsertID");
}

void AddUserMethods(MethodTable& t) {
  t.Method<&Srv::AddUser>("AddUser");
  t.Method<&Srv::RevokePrivileges>("RevokePrivileges");
  t.Method<&Srv::RenameUser>("RenameUser");
  t.Method<&Srv::DropUser>("DropUser");
  t.Method<&Srv::GetPrivileges>("GetPrivileges");
}

void AddBackupMethods(MethodTable& t) {
  t.Method<&Srv::Backup>("Backup");
  t.Method<&Srv::Restore>("Restore");
}

// Query, AddQuery and the close methods share the aQueries list and the nQueryId counter
// registered above.
void AddQueryListMethods(MethodTable& t) {
  t.Method<&Srv::Query>("Query");
  t.Method<&Srv::GetQueryId>("GetQueryId");
  t.Method<&Srv::AddQuery>("AddQuery");
  t.Method<&Srv::CloseQuery>("CloseQuery");
  t.Method<&Srv::CloseAllQuery>("CloseAllQuery");
}

// The table is named "TKestrelSrv" and given base as its parent. The groups are added in a
// different order from the one they are defined in, and each group adds distinct names.
MethodTable MakeTable(const MethodTable* base) {
  MethodTable table("TKestrelSrv", base);
  AddMembers(table);
  AddConnectionMethods(table);
  AddStatementMethods(table);
  AddTableInfoMethods(table);
  AddSchemaMethods(table);
  AddRowMethods(table);
  AddTransactionMethods(table);
  AddUserMethods(table);
  AddBackupMethods(table);
  AddQueryListMethods(table);
  AddLookupMethods(table);
  return table;
}

}  // namespace

const MethodTable& TKestrelSrv::Methods() const {
  // A function-local static is built once, on the first call, and shared by every TKestrelSrv.
  // Only the base table's address is kept, so that table must outlive this one.
  static const MethodTable table = MakeTable(&Object::Methods());
  return table;
}

}  // namespace kestrel
