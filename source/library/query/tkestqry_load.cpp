// TKestrelQry: loading results, the clause members and rebuilding the statement.
#include <algorithm>

#include "kestrel/binding.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/query_state.hpp"
#include "connection_state.hpp"
#include "result_access.hpp"
#include "sql/sql_literals.hpp"
#include "query/tkestqry_paging.hpp"
#include "query/tkestqry_splitter.hpp"

namespace kestrel {

namespace {

bool HoldsResult(const Value& hResult) { return hResult.AsHandle().HoldsObject(); }

Array ListOrEmpty(const Value& list) { return list.IsArray() ? list.AsArray() : Array(); }

Value TextOrEmpty(const Value& text) { return text.IsNil() ? Value("") : text; }

// A case-insensitive hash with the entries of `hash` (the same hash when it already is one).
Hash CaseInsensitive(const Hash& hash) {
  // A hash that is already case-insensitive is returned as it is; otherwise its entries are copied
  // into a new case-insensitive one.
  if (hash.CaseInsensitive()) return hash;
  Hash converted(true);
  for (const auto& [key, value] : hash) converted.Set(key, value);
  return converted;
}

// Splits and rebuilds read the clauses' literals as the query's connection reads them
// (a backslash is no escape under NO_BACKSLASH_ESCAPES).
detail::BackslashReading LiteralReading(const TKestrelQry& query) {
  // Without a server a nil connection is passed to the escape lookup.
  return detail::BackslashReading(
      connection_state::BackslashEscapes(query.oServer ? query.oServer->hMysql : Value()));
}

}  // namespace

// The case setting is read before the load callback runs, and the callback runs before the
// statement is sent; when the statement fails, the members, result and buffers are left as they
// were.
void TKestrelQry::LoadQuery(const Value& lBuildDatas) {
  const bool caseSensitive = K_SETCASESENSITIVE();
  if (bOnLoadQuery) bOnLoadQuery(Self());
  if (!oServer->SqlQuery(detail::TextToLoad(*this))) return;
  // Only an explicit false skips splitting the text again; nil or true splits it.
  if (!lBuildDatas.IsLogical() || lBuildDatas.AsLogical()) BuildDatas();
  LoadStoredResult(caseSensitive);
}

void TKestrelQry::LoadNextQuery() {
  const bool caseSensitive = K_SETCASESENSITIVE();
  // -1 means no further result, a positive value an error that CheckError reports, and 0 a result
  // to load.
  const int next = oServer->NextResult();
  if (next == -1) return;
  if (next > 0) {
    oServer->CheckError();
    return;
  }
  if (bOnLoadQuery) bOnLoadQuery(Self());
  LoadStoredResult(caseSensitive);
}

void TKestrelQry::LoadStoredResult(bool caseSensitive) {
  state_->LetGoOfResult();
  hResult = Value();  // the old result goes before the new one is stored
  hResult = MYSQLSTORERESULT(oServer->hMysql);
  // True when no result was stored and the statement returned no columns, as a statement that
  // returns no rows does; Refresh tests this so that it does not run such a statement again.
  ranWithoutResultSet_ = !HoldsResult(hResult) && MYSQLFIELDCOUNT(oServer->hMysql) == 0;
  if (!HoldsResult(hResult)) {
    lEof = true;
    // A missing result is an error only when the statement should have returned columns.
    if (!ranWithoutResultSet_) oServer->CheckError();
    return;
  }
  aStructure = MYSQLRESULTSTRUCTURE(hResult, caseSensitive, K_LOGICALVALUE());
  nRecCount = MYSQLNUMROWS(hResult);
  // The record number never drops below 1, even for an empty result.
  nRecNo = std::max<std::int64_t>(1, nRecNo);
  nFCount = static_cast<std::int64_t>(aStructure.AsArray().Len());
  // The columns are planned before PrepareBuffers and GetRow, which read the plan.
  state_->Plan(aStructure.AsArray(), result_access::ColumnCharsets(hResult));
  PrepareBuffers();
  GetRow();
}

// Both buffers become case-insensitive and get every column's key with nil.
void TKestrelQry::PrepareBuffers() {
  hRow = CaseInsensitive(hRow);
  hOldRow = CaseInsensitive(hOldRow);
  // Setting every position to nil gives both buffers a key for each column before the first row is
  // read.
  for (std::int64_t position = 1; position <= nFCount; ++position) SetData(position, Value());
}

void TKestrelQry::BuildDatas(const Value& text) {
  const Value& source = text.IsNil() ? cQuery : text;
  if (!source.IsText()) return;
  detail::SelectClauses clauses{aColumns, aTables, cWhere, cGroup, cHaving, cOrder, cLimit};
  const detail::BackslashReading reading = LiteralReading(*this);
  split_ = detail::SplitSelect(source.AsText(), clauses);
}

std::string TKestrelQry::BuildQuery(const Value& columns, const Value& tables, const Value& where,
                                    const Value& group, const Value& having, const Value& order,
                                    const Value& limit, const Value& lWithRollUp) {
  // Nil or non-array lists become empty and nil texts become "", so BUILDQUERY always gets arrays
  // and texts.
  aColumns = ListOrEmpty(columns);
  aTables = ListOrEmpty(tables);
  cWhere = TextOrEmpty(where);
  cGroup = TextOrEmpty(group);
  cHaving = TextOrEmpty(having);
  cOrder = TextOrEmpty(order);
  cLimit = TextOrEmpty(limit);
  const detail::BackslashReading reading = LiteralReading(*this);
  return BUILDQUERY(aColumns, aTables, cWhere, cGroup, cHaving, cOrder, cLimit, lWithRollUp);
}

std::string TKestrelQry::Refresh(const Value& lBuildDatas) {
  detail::GiveBackOwnLimit(State());
  // A text that never split into the members is loaded again as it stands and returned unchanged,
  // unless its last run gave no result set.
  if (!split_ && !IsEmpty(cQuery)) {
    if (!ranWithoutResultSet_) LoadQuery(Value(true));
    return cQuery.AsText();
  }
  {
    const detail::BackslashReading reading = LiteralReading(*this);
    cQuery = BUILDQUERY(aColumns, aTables, cWhere, cGroup, cHaving, cOrder, cLimit);
  }
  split_ = true;  // the members are the split of the text built from them
  // Here the text is split again only when lBuildDatas is a logical true.
  LoadQuery(lBuildDatas.IsLogical() && lBuildDatas.AsLogical());
  return cQuery.AsText();
}

Value TKestrelQry::SetNewFilter(const Value& nType, const Value& uValue, const Value& lRefresh) {
  detail::GiveBackOwnLimit(State());
  if (!split_ && !IsEmpty(cQuery)) BuildDatas();  // a text whose first load failed is split now
  Value previous;
  // A non-numeric nType counts as 0 and changes no member, yet the query is still rebuilt and
  // reloaded.
  switch (nType.IsNumber() ? nType.AsNumber().AsInt() : 0) {
    case 1: previous = std::exchange(cWhere, uValue); break;
    case 2: previous = std::exchange(cGroup, uValue); break;
    case 3: previous = std::exchange(cHaving, uValue); break;
    case 4: previous = std::exchange(cOrder, uValue); break;
    case 5:
      previous = cLimit;
      if (uValue.IsText()) cLimit = uValue;
      // A numeric limit becomes its number text without leading blanks; a value that is neither
      // text nor number leaves cLimit as it was.
      if (uValue.IsNumber()) cLimit = LTrim(NumberText(uValue.AsNumber()));
      break;
    default: break;
  }
  // The filter callback, when set, decides whether the query is rebuilt; when it returns false,
  // cQuery is kept and split again, so the members follow its text rather than the new value.
  const bool rebuild = !bOnNewFilter || bOnNewFilter(Self(), nType).AsLogical();
  if (!rebuild) {
    BuildDatas(cQuery);
  } else if (split_ || IsEmpty(cQuery)) {
    cQuery = BuildQuery(aColumns, aTables, cWhere, cGroup, cHaving, cOrder, cLimit);
    split_ = true;
  }  // else a text that is not one SELECT keeps its own text (paging loads it as a derived table)
  // The reload passes false, so the text is not split again after the members were set.
  if (!lRefresh.IsLogical() || lRefresh.AsLogical()) LoadQuery(false);
  return previous;
}

Value TKestrelQry::SetWhere(const Value& value, const Value& lRefresh) { return SetNewFilter(1, value, lRefresh); }
Value TKestrelQry::SetGroup(const Value& value, const Value& lRefresh) { return SetNewFilter(2, value, lRefresh); }
Value TKestrelQry::SetHaving(const Value& value, const Value& lRefresh) { return SetNewFilter(3, value, lRefresh); }
Value TKestrelQry::SetOrder(const Value& value, const Value& lRefresh) { return SetNewFilter(4, value, lRefresh); }
Value TKestrelQry::SetLimit(const Value& value, const Value& lRefresh) { return SetNewFilter(5, value, lRefresh); }

}  // namespace kestrel
