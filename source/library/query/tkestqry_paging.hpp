// The query's paging unit: pages of a LIMIT over the statement's rows. The contracts are
// TKestrelQry's (SetPages, NextPage, PrevPage, FirstPage, LastPage, GoToPage in
// kestrel/tkestqry.hpp); the rows are counted by the server's GetRowsFromQry and each page
// is loaded through SetLimit.
//
// Internal to the library; not thread-safe (one query, one thread).
#pragma once

#include "query/query_state.hpp"
#include "kestrel/value.hpp"

namespace kestrel {
class TKestrelQry;
}

namespace kestrel::detail {

void SetPages(QueryState& state, const Value& nStep);
void NextPage(QueryState& state, const Value& nSkip, const Value& lRefresh);
void PrevPage(QueryState& state, const Value& nSkip, const Value& lRefresh);
void FirstPage(QueryState& state);
void LastPage(QueryState& state);
void GoToPage(QueryState& state, const Value& nPage);

// The text a load of the query sends: `cQuery`, except while paging is on over a text that
// is not split (a UNION, a WITH, ...; see TKestrelQry::BuildDatas): then its page as a
// derived table, SELECT * FROM (<cQuery>) AS t LIMIT <cLimit>, a trailing ORDER BY of the
// text kept (DerivedTableBody).
Value TextToLoad(const TKestrelQry& query);

// Once the caller has switched paging off (`lPagination` false), puts the LIMIT text that
// the query held before its first SetPages back into `cLimit`; otherwise changes nothing.
// Called before every rebuild of the statement from its clauses.
void GiveBackOwnLimit(QueryState& state);

}  // namespace kestrel::detail
