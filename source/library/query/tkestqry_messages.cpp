// TKestrelQry: the messages it answers by name (members and methods), for Send.
#include <memory>
#include <string>

#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestrow.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

namespace {

using Q = TKestrelQry;

// Registers each data member under its own spelling so that Send can read and assign it by name.
// Entries go in by member pointer, so a renamed or removed member stops this file from compiling
// rather than failing later at run time.
void AddMembers(MethodTable& t) {
  t.Member<&Q::aColumns>("aColumns");
  t.Member<&Q::aTables>("aTables");
  t.Member<&Q::aRow>("aRow");
  t.Member<&Q::aStructure>("aStructure");
  t.Member<&Q::aOldRow>("aOldRow");
  t.Member<&Q::aRowOriginal>("aRowOriginal");
  t.Member<&Q::bBof>("bBof");
  t.Member<&Q::bEof>("bEof");
  t.Member<&Q::bOnFillArray>("bOnFillArray");
  t.Member<&Q::bOnChangePage>("bOnChangePage");
  t.Member<&Q::bOnLoadQuery>("bOnLoadQuery");
  t.Member<&Q::bOnNewFilter>("bOnNewFilter");
  t.Member<&Q::cQuery>("cQuery");
  t.Member<&Q::cWhere>("cWhere");
  t.Member<&Q::cGroup>("cGroup");
  t.Member<&Q::cHaving>("cHaving");
  t.Member<&Q::cOrder>("cOrder");
  t.Member<&Q::cLimit>("cLimit");
  t.Member<&Q::Cargo>("Cargo");
  t.Member<&Q::hOldRow>("hOldRow");
  t.Member<&Q::hResult>("hResult");
  t.Member<&Q::hRow>("hRow");
  t.Member<&Q::lBof>("lBof");
  t.Member<&Q::lEof>("lEof");
  t.Member<&Q::lAppend>("lAppend");
  t.Member<&Q::lPagination>("lPagination");
  t.Member<&Q::lInverted>("lInverted");
  t.Member<&Q::nFCount>("nFCount");
  t.Member<&Q::nRecCount>("nRecCount");
  t.Member<&Q::nRecNo>("nRecNo");
  t.Member<&Q::nQryId>("nQryId");
  t.Member<&Q::nCurrentPage>("nCurrentPage");
  t.Member<&Q::nTotalRows>("nTotalRows");
  t.Member<&Q::nPageStep>("nPageStep");
  t.Member<&Q::nMaxPages>("nMaxPages");
  t.Member<&Q::nCurrentLimit>("nCurrentLimit");
  // oServer is the only member registered with Assignment::NotNil; every other member here takes
  // the default assignment rule.
  t.Member<&Q::oServer, Assignment::NotNil>("oServer");  // a query never loses its server
  t.Member<&Q::oRow>("oRow");
}

// Registers the methods that load, rebuild and filter the statement, and the one that checks for
// errors. Like the members, each is keyed by a member pointer and a name string, and the string is
// what a caller sends.
void AddLoading(MethodTable& t) {
  t.Method<&Q::End>("End");
  t.Method<&Q::LoadQuery>("LoadQuery");
  t.Method<&Q::LoadNextQuery>("LoadNextQuery");
  t.Method<&Q::BuildDatas>("BuildDatas");
  t.Method<&Q::BuildQuery>("BuildQuery");
  t.Method<&Q::Refresh>("Refresh");
  t.Method<&Q::SetNewFilter>("SetNewFilter");
  t.Method<&Q::SetWhere>("SetWhere");
  t.Method<&Q::SetGroup>("SetGroup");
  t.Method<&Q::SetHaving>("SetHaving");
  t.Method<&Q::SetOrder>("SetOrder");
  t.Method<&Q::SetLimit>("SetLimit");
  t.Method<&Q::IsSingleTable>("IsSingleTable");
  t.Method<&Q::IsCommand>("IsCommand");
  t.Method<&Q::CheckError>("CheckError");
}

// Registers the cursor methods, GetRow, Skip, GoTo and the rest, together with the row-count and
// field-count queries.
void AddNavigation(MethodTable& t) {
  t.Method<&Q::GetRow>("GetRow");
  t.Method<&Q::Skip>("Skip");
  t.Method<&Q::GoTo>("GoTo");
  t.Method<&Q::GoTop>("GoTop");
  t.Method<&Q::GoBottom>("GoBottom");
  t.Method<&Q::RecNo>("RecNo");
  t.Method<&Q::LastRec>("LastRec");
  t.Method<&Q::RecCount>("RecCount");
  t.Method<&Q::Bof>("Bof");
  t.Method<&Q::Eof>("Eof");
  t.Method<&Q::FCount>("FCount");
}

// Registers the per-field access methods and the methods that copy rows out, as a row object, an
// array of rows or a hash.
void AddFields(MethodTable& t) {
  t.Method<&Q::FieldGet>("FieldGet");
  t.Method<&Q::FieldPut>("FieldPut");
  t.Method<&Q::FieldPos>("FieldPos");
  t.Method<&Q::FieldName>("FieldName");
  t.Method<&Q::FieldLen>("FieldLen");
  t.Method<&Q::FieldDec>("FieldDec");
  t.Method<&Q::FieldType>("FieldType");
  t.Method<&Q::FieldMySqlType>("FieldMySqlType");
  t.Method<&Q::VerifyValue>("VerifyValue");
  t.Method<&Q::GetRowObj>("GetRowObj");
  t.Method<&Q::FillArray>("FillArray");
  t.Method<&Q::FillHRow>("FillHRow");
}

// Registers the search methods and the paging methods side by side.
void AddSearchAndPaging(MethodTable& t) {
  t.Method<&Q::Find>("Find");
  t.Method<&Q::Locate>("Locate");
  t.Method<&Q::Seek>("Seek");
  t.Method<&Q::IsEqual>("IsEqual");
  t.Method<&Q::SetPages>("SetPages");
  t.Method<&Q::NextPage>("NextPage");
  t.Method<&Q::PrevPage>("PrevPage");
  t.Method<&Q::FirstPage>("FirstPage");
  t.Method<&Q::LastPage>("LastPage");
  t.Method<&Q::GoToPage>("GoToPage");
}

// Registers the methods that create, save, delete and undo rows, and the ones that build a WHERE
// for a row.
void AddEditing(MethodTable& t) {
  t.Method<&Q::GetBlankRow>("GetBlankRow");
  t.Method<&Q::Save>("Save");
  t.Method<&Q::Delete>("Delete");
  t.Method<&Q::Zap>("Zap");
  t.Method<&Q::Undo>("Undo");
  t.Method<&Q::MakePrimaryKeyWhere>("MakePrimaryKeyWhere");
  t.Method<&Q::BuildDataWhere>("BuildDataWhere");
}

void AddExport(MethodTable& t) { t.Method<&Q::Export>("Export"); }

// Builds the table that is named "TKestrelQry" and chained to `base`, then fills it group by
// group. The groups are added in this call order, which is not the order their functions appear in
// the file.
MethodTable MakeTable(const MethodTable* base) {
  MethodTable table("TKestrelQry", base);
  AddMembers(table);
  AddLoading(table);
  AddNavigation(table);
  AddFields(table);
  AddEditing(table);
  AddSearchAndPaging(table);
  AddExport(table);
  return table;
}

}  // namespace

// The table is a function-local static, so it is built once, on the first call, and every later
// call returns that same table. Object's table is fetched during that first build and passed in as
// the base, so it must already be usable by then.
const MethodTable& TKestrelQry::Methods() const {
  static const MethodTable table = MakeTable(&Object::Methods());
  return table;
}

}  // namespace kestrel
