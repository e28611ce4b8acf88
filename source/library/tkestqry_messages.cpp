// TKestrelQry: the messages it answers by name (members and methods), for Send.
#include <memory>
#include <string>

#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestrow.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

namespace {

// Each ToValue overload wraps one member type as a Value, so a single getter lambda serves every
// member.
Value ToValue(const Value& value) { return value; }
Value ToValue(const Array& array) { return array; }
Value ToValue(const Hash& hash) { return hash; }
// An empty closure reads back as nil, not as an empty closure value.
Value ToValue(const Closure& closure) { return closure ? Value(closure) : Value(); }
Value ToValue(bool logical) { return logical; }
Value ToValue(std::int64_t number) { return number; }
// Object members are returned as the shared pointer itself, so the caller and the query refer to
// one object.
template <class T>
Value ToValue(const std::shared_ptr<T>& object) { return object; }

// Each Assign overload converts the first message argument to a member's type; a value of the
// wrong kind resets an array, hash or closure member to empty.
void Assign(Value& member, const Value& value) { member = value; }
void Assign(Array& member, const Value& value) { member = value.IsArray() ? value.AsArray() : Array(); }
void Assign(Hash& member, const Value& value) { member = value.IsHash() ? value.AsHash() : Hash(); }
void Assign(Closure& member, const Value& value) { member = value.IsClosure() ? value.AsClosure() : Closure(); }
// Logical and integer members take the argument through AsLogical and AsNumber, whatever kind it
// is.
void Assign(bool& member, const Value& value) { member = value.AsLogical(); }
void Assign(std::int64_t& member, const Value& value) { member = value.AsNumber().AsInt(); }
template <class T>
void Assign(std::shared_ptr<T>& member, const Value& value) { member = value.As<T>(); }

// Answers `name` with the member and "_name" by assigning its first argument to it.
template <auto Member>
void AddMember(MethodTable& table, const std::string& name) {
  // The getter ignores its arguments and returns the member's current value.
  table.Add<TKestrelQry>(name, [](TKestrelQry& query, const Args&) { return ToValue(query.*Member); });
  // The setter assigns only its first argument and then returns the member as stored, so a caller
  // sees the converted value, for example an empty array after passing a number to an array
  // member.
  table.Add<TKestrelQry>("_" + name, [](TKestrelQry& query, const Args& args) {
    Assign(query.*Member, Arg(args, 1));
    return ToValue(query.*Member);
  });
}

// Every member registered here answers both its plain name as a getter and "_" plus that name as a
// setter, built by the same template.
void AddMembers(MethodTable& t) {
  AddMember<&TKestrelQry::aColumns>(t, "aColumns");
  AddMember<&TKestrelQry::aTables>(t, "aTables");
  AddMember<&TKestrelQry::aRow>(t, "aRow");
  AddMember<&TKestrelQry::aStructure>(t, "aStructure");
  AddMember<&TKestrelQry::aOldRow>(t, "aOldRow");
  AddMember<&TKestrelQry::aRowOriginal>(t, "aRowOriginal");
  AddMember<&TKestrelQry::bBof>(t, "bBof");
  AddMember<&TKestrelQry::bEof>(t, "bEof");
  AddMember<&TKestrelQry::bOnFillArray>(t, "bOnFillArray");
  AddMember<&TKestrelQry::bOnChangePage>(t, "bOnChangePage");
  AddMember<&TKestrelQry::bOnLoadQuery>(t, "bOnLoadQuery");
  AddMember<&TKestrelQry::bOnNewFilter>(t, "bOnNewFilter");
  AddMember<&TKestrelQry::cQuery>(t, "cQuery");
  AddMember<&TKestrelQry::cWhere>(t, "cWhere");
  AddMember<&TKestrelQry::cGroup>(t, "cGroup");
  AddMember<&TKestrelQry::cHaving>(t, "cHaving");
  AddMember<&TKestrelQry::cOrder>(t, "cOrder");
  AddMember<&TKestrelQry::cLimit>(t, "cLimit");
  AddMember<&TKestrelQry::Cargo>(t, "Cargo");
  AddMember<&TKestrelQry::hOldRow>(t, "hOldRow");
  AddMember<&TKestrelQry::hResult>(t, "hResult");
  AddMember<&TKestrelQry::hRow>(t, "hRow");
  AddMember<&TKestrelQry::lBof>(t, "lBof");
  AddMember<&TKestrelQry::lEof>(t, "lEof");
  AddMember<&TKestrelQry::lAppend>(t, "lAppend");
  AddMember<&TKestrelQry::lPagination>(t, "lPagination");
  AddMember<&TKestrelQry::lInverted>(t, "lInverted");
  AddMember<&TKestrelQry::nFCount>(t, "nFCount");
  AddMember<&TKestrelQry::nRecCount>(t, "nRecCount");
  AddMember<&TKestrelQry::nRecNo>(t, "nRecNo");
  AddMember<&TKestrelQry::nQryId>(t, "nQryId");
  AddMember<&TKestrelQry::nCurrentPage>(t, "nCurrentPage");
  AddMember<&TKestrelQry::nTotalRows>(t, "nTotalRows");
  AddMember<&TKestrelQry::nPageStep>(t, "nPageStep");
  AddMember<&TKestrelQry::nMaxPages>(t, "nMaxPages");
  AddMember<&TKestrelQry::nCurrentLimit>(t, "nCurrentLimit");
  AddMember<&TKestrelQry::oServer>(t, "oServer");
  AddMember<&TKestrelQry::oRow>(t, "oRow");
}

using Q = TKestrelQry;

// Methods that return nothing answer nil, so every entry in the table produces a Value.
void AddLoading(MethodTable& t) {
  t.Add<Q>("End", [](Q& q, const Args&) { q.End(); return Value(); });
  t.Add<Q>("LoadQuery", [](Q& q, const Args& a) { q.LoadQuery(Arg(a, 1)); return Value(); });
  t.Add<Q>("LoadNextQuery", [](Q& q, const Args&) { q.LoadNextQuery(); return Value(); });
  t.Add<Q>("BuildDatas", [](Q& q, const Args& a) { q.BuildDatas(Arg(a, 1)); return Value(); });
  t.Add<Q>("BuildQuery", [](Q& q, const Args& a) {
    // BuildQuery receives its eight arguments by position, each taken through Arg.
    return Value(q.BuildQuery(Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6), Arg(a, 7), Arg(a, 8)));
  });
  t.Add<Q>("Refresh", [](Q& q, const Args& a) { return Value(q.Refresh(Arg(a, 1))); });
  // These setters return the method's own Value unchanged; the wrapper adds no conversion.
  t.Add<Q>("SetNewFilter", [](Q& q, const Args& a) { return q.SetNewFilter(Arg(a, 1), Arg(a, 2), Arg(a, 3)); });
  t.Add<Q>("SetWhere", [](Q& q, const Args& a) { return q.SetWhere(Arg(a, 1), Arg(a, 2)); });
  t.Add<Q>("SetGroup", [](Q& q, const Args& a) { return q.SetGroup(Arg(a, 1), Arg(a, 2)); });
  t.Add<Q>("SetHaving", [](Q& q, const Args& a) { return q.SetHaving(Arg(a, 1), Arg(a, 2)); });
  t.Add<Q>("SetOrder", [](Q& q, const Args& a) { return q.SetOrder(Arg(a, 1), Arg(a, 2)); });
  t.Add<Q>("SetLimit", [](Q& q, const Args& a) { return q.SetLimit(Arg(a, 1), Arg(a, 2)); });
  // Logical results are wrapped in Value like the numeric ones.
  t.Add<Q>("IsSingleTable", [](Q& q, const Args&) { return Value(q.IsSingleTable()); });
  t.Add<Q>("IsCommand", [](Q& q, const Args&) { return Value(q.IsCommand()); });
  t.Add<Q>("CheckError", [](Q& q, const Args& a) { q.CheckError(Arg(a, 1)); return Value(); });
}

void AddNavigation(MethodTable& t) {
  // Navigation methods return integers or logicals, which each lambda wraps in a Value.
  t.Add<Q>("GetRow", [](Q& q, const Args& a) { return Value(q.GetRow(Arg(a, 1))); });
  t.Add<Q>("Skip", [](Q& q, const Args& a) { return Value(q.Skip(Arg(a, 1))); });
  t.Add<Q>("GoTo", [](Q& q, const Args& a) { return Value(q.GoTo(Arg(a, 1))); });
  t.Add<Q>("GoTop", [](Q& q, const Args&) { return Value(q.GoTop()); });
  t.Add<Q>("GoBottom", [](Q& q, const Args&) { return Value(q.GoBottom()); });
  t.Add<Q>("RecNo", [](Q& q, const Args&) { return Value(q.RecNo()); });
  t.Add<Q>("LastRec", [](Q& q, const Args&) { return Value(q.LastRec()); });
  t.Add<Q>("RecCount", [](Q& q, const Args&) { return Value(q.RecCount()); });
  t.Add<Q>("Bof", [](Q& q, const Args&) { return Value(q.Bof()); });
  t.Add<Q>("Eof", [](Q& q, const Args&) { return Value(q.Eof()); });
  t.Add<Q>("FCount", [](Q& q, const Args&) { return Value(q.FCount()); });
}

void AddFields(MethodTable& t) {
  // FieldGet, FieldPut, FieldMySqlType and VerifyValue already return Value; the other field
  // methods are wrapped.
  t.Add<Q>("FieldGet", [](Q& q, const Args& a) { return q.FieldGet(Arg(a, 1)); });
  t.Add<Q>("FieldPut", [](Q& q, const Args& a) { return q.FieldPut(Arg(a, 1), Arg(a, 2)); });
  t.Add<Q>("FieldPos", [](Q& q, const Args& a) { return Value(q.FieldPos(Arg(a, 1))); });
  t.Add<Q>("FieldName", [](Q& q, const Args& a) { return Value(q.FieldName(Arg(a, 1))); });
  t.Add<Q>("FieldLen", [](Q& q, const Args& a) { return Value(q.FieldLen(Arg(a, 1))); });
  t.Add<Q>("FieldDec", [](Q& q, const Args& a) { return Value(q.FieldDec(Arg(a, 1))); });
  t.Add<Q>("FieldType", [](Q& q, const Args& a) { return Value(q.FieldType(Arg(a, 1))); });
  t.Add<Q>("FieldMySqlType", [](Q& q, const Args& a) { return q.FieldMySqlType(Arg(a, 1)); });
  t.Add<Q>("VerifyValue", [](Q& q, const Args& a) { return q.VerifyValue(Arg(a, 1), Arg(a, 2)); });
  // GetRowObj, FillArray and FillHRow are passed through with their results wrapped.
  t.Add<Q>("GetRowObj", [](Q& q, const Args& a) { return Value(q.GetRowObj(Arg(a, 1))); });
  t.Add<Q>("FillArray", [](Q& q, const Args& a) { return Value(q.FillArray(Arg(a, 1), Arg(a, 2))); });
  t.Add<Q>("FillHRow", [](Q& q, const Args& a) { return Value(q.FillHRow(Arg(a, 1))); });
}

// The table carries the class name and the base table; the four groups add disjoint names.
MethodTable MakeTable(const MethodTable* base) {
  MethodTable table("TKestrelQry", base);
  AddMembers(table);
  AddLoading(table);
  AddNavigation(table);
  AddFields(table);
  return table;
}

}  // namespace

const MethodTable& TKestrelQry::Methods() const {
  // The local static is built on the first call and then shared by every later call and every
  // TKestrelQry.
  static const MethodTable table = MakeTable(&Object::Methods());
  return table;
}

}  // namespace kestrel
