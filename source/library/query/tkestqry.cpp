// TKestrelQry: creation, ending, reporting and the column properties.
#include "kestrel/tkestqry.hpp"

#include "kestrel/error.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestrow.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/query_state.hpp"

namespace kestrel {

namespace {

// Chooses the server by the kind of `uServer`: nil gives the default server, an object that
// server, a text the server of that name. Any other kind gives nullptr, which New reports as
// having no server.
std::shared_ptr<TKestrelSrv> FindServer(const Value& uServer) {
  if (uServer.IsNil()) return GETSERVERDEFAULT();
  if (uServer.IsObject()) return uServer.As<TKestrelSrv>();
  if (uServer.IsText()) return GETSERVERFROMNAME(uServer);
  return nullptr;
}

}  // namespace

// The query takes its id and joins the server before it loads, so the load runs on a registered
// query. A nil `cQuery` gives a query with nothing loaded.
std::shared_ptr<TKestrelQry> TKestrelQry::New(const Value& cQuery, const Value& uServer) {
  std::shared_ptr<TKestrelSrv> server = FindServer(uServer);
  if (!server) {
    KESTREL_DEFERROR(nullptr, kErrNoServer, true);
    return nullptr;
  }
  std::shared_ptr<TKestrelQry> query(new TKestrelQry());
  query->oServer = std::move(server);
  query->cQuery = cQuery;
  query->nQryId = query->oServer->GetQueryId();
  query->oServer->AddQuery(query);
  if (!cQuery.IsNil()) query->LoadQuery();
  return query;
}

TKestrelQry::TKestrelQry() : state_(std::make_unique<detail::QueryState>(*this)) {}

TKestrelQry::~TKestrelQry() {
  if (oServer) oServer->CloseQuery(nQryId);
}

// Closes on the server before the state lets go of its result, the order LetGoOfResult expects.
void TKestrelQry::End() {
  oServer->CloseQuery(nQryId);
  state_->LetGoOfResult();
  oRow.reset();
}

bool TKestrelQry::IsSingleTable() const { return aTables.Len() == 1; }

// True for one table with no columns, or for no tables with some columns.
bool TKestrelQry::IsCommand() const {
  return (IsSingleTable() && aColumns.Empty()) || (aTables.Empty() && !aColumns.Empty());
}

void TKestrelQry::CheckError(const Value& nError) { oServer->CheckError(nError); }

Value TKestrelQry::Self() { return Value(std::static_pointer_cast<TKestrelQry>(shared_from_this())); }

// A message "_Price" with argument 1 set to 5 becomes FieldPut("price", 5) while `hRow` has
// "_price". A nil argument reads the field instead. An unknown column raises 1005 for an
// assignment and 1004 otherwise.
Value TKestrelQry::OnError(std::string_view message, const Args& args) {
  const bool assignment = !message.empty() && message.front() == '_';
  const std::string column = Lower(assignment ? message.substr(1) : message);
  const std::string key = "_" + column;
  const Value& value = Arg(args, 1);
  if (hRow.Has(key)) {
    if (value.IsNil()) return FieldGet(column);
    FieldPut(column, value);
    return value;
  }
  Error error("BASE", assignment ? 1005 : 1004, "Message not found", "TKESTRYLQRY: " + column);
  RaiseError(error);
  return Value();
}

// Gives nil when `oQuery` holds no query.
Value VERIFYVALUE(const Value& oQuery, const Value& nField, const Value& uValue) {
  std::shared_ptr<TKestrelQry> query = oQuery.As<TKestrelQry>();
  return query ? query->VerifyValue(nField, uValue) : Value();
}

}  // namespace kestrel
