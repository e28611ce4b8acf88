// TKestrelSrv: queries built from clauses, and single values read through queries of the
// server's own (each ended before the method returns, also when a report breaks out).
#include <optional>
#include <string>

#include "kestrel/error_codes.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/tkestqry_splitter.hpp"
#include "server/scoped_query.hpp"
#include "connection_state.hpp"
#include "sql/sql_literals.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

// True when BUILDQUERY writes the clause part `part` (a number, or a text that is not blank).
bool WritesClause(const Value& part) { return part.IsNumber() || (part.IsText() && !IsBlank(part.AsText())); }

bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$'; }

// True when the column list starts with DISTINCT or DISTINCTROW.
bool SelectsDistinct(const Array& columns) {
  if (columns.Empty() || !columns[1].IsText()) return false;
  const std::string entry = LTrim(columns[1].AsText());
  std::size_t end = 0;
  while (end < entry.size() && IsWordChar(entry[end])) ++end;
  const std::string word = Upper(entry.substr(0, end));
  return word == "DISTINCT" || word == "DISTINCTROW";
}

// The statement that counts the rows `query` selects, whatever its ORDER BY and LIMIT.
// A grouped or DISTINCT query is counted by the rows it returns; a text that is not split
// (a UNION, a WITH, ...) by the rows of its own text, its LIMIT included. Its clauses'
// literals are read as its connection reads them.
std::string CountStatement(const TKestrelQry& query) {
  if (!query.IsSplit() && query.cQuery.IsText() && !IsBlank(query.cQuery.AsText())) {
    return "SELECT COUNT(*) FROM (" + detail::DerivedTableBody(query.cQuery.AsText(), false) + ") AS t";
  }
  const detail::BackslashReading reading(
      connection_state::BackslashEscapes(query.oServer ? query.oServer->hMysql : Value()));
  if (WritesClause(query.cGroup) || WritesClause(query.cHaving) || SelectsDistinct(query.aColumns)) {
    return "SELECT COUNT(*) FROM (" +
           BUILDQUERY(query.aColumns, query.aTables, query.cWhere, query.cGroup, query.cHaving) + ") AS t";
  }
  return BUILDQUERY(Array{Value("COUNT(*)")}, query.aTables, query.cWhere);
}

}  // namespace

std::shared_ptr<TKestrelQry> TKestrelSrv::SelectTable(const Value& aColumns, const Value& aTables,
                                                      const Value& cWhere, const Value& cGroup,
                                                      const Value& cHaving, const Value& cOrder,
                                                      const Value& cLimit, const Value& lWithRollUp) {
  std::string statement;
  {
    const detail::BackslashReading reading(connection_state::BackslashEscapes(hMysql));
    statement = BUILDQUERY(aColumns, aTables, cWhere, cGroup, cHaving, cOrder, cLimit, lWithRollUp);
  }
  return Query(statement);
}

std::int64_t TKestrelSrv::GetRowsFromQry(const Value& oQuery) { return CountRowsOf(oQuery).value_or(0); }

std::optional<std::int64_t> TKestrelSrv::CountRowsOf(const Value& oQuery) {
  const std::shared_ptr<TKestrelQry> counted = oQuery.As<TKestrelQry>();
  if (!counted) {
    ReportInternal(kErrNotAQuery);
    return std::nullopt;
  }
  const detail::ScopedQuery query(Query(CountStatement(*counted)));
  if (!query.HasRow()) return std::nullopt;
  return query->FieldGet(1).AsNumber().AsInt();
}

Value TKestrelSrv::LastDownData(const Value& cTable, const Value& cField, const Value& uDefault) {
  if (!cTable.IsText() || !cField.IsText() || IsBlank(cTable.AsText()) || IsBlank(cField.AsText())) {
    return uDefault;
  }
  const std::string field = detail::SqlName(cField);
  const detail::ScopedQuery query(
      Query("SELECT " + field + " FROM " + detail::SqlName(cTable) + " ORDER BY " + field + " DESC LIMIT 1"));
  return query.HasRow() ? query->FieldGet(1) : uDefault;
}

Value TKestrelSrv::LastInsertID() {
  const detail::ScopedQuery query(Query("SELECT LAST_INSERT_ID() AS last"));
  return query.HasRow() ? query->FieldGet(1) : Value();
}

}  // namespace kestrel
