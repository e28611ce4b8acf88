// The query's paging unit: counting pages, moving between them and the page LIMIT text.
#include "query/tkestqry_paging.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/saturating.hpp"
#include "query/tkestqry_splitter.hpp"

namespace kestrel::detail {

namespace {

constexpr std::int64_t kDefaultPageStep = 100;

// The whole part of `value` when it is a number, else `fallback`.
std::int64_t WholeOr(const Value& value, std::int64_t fallback) {
  return value.IsNumber() ? value.AsNumber().AsInt() : fallback;
}

// Rows per page: a number of at least 1, else the default.
std::int64_t PageStep(const Value& nStep) {
  const std::int64_t step = WholeOr(nStep, kDefaultPageStep);
  return step >= 1 ? step : kDefaultPageStep;
}

// Where paging stands, read from the query's members (members a caller left without a
// number read as the first page).
struct PagePosition {
  std::int64_t step = kDefaultPageStep;
  std::int64_t page = 1;
  std::int64_t offset = 0;
  std::int64_t totalRows = 0;
  std::int64_t maxPages = 0;
};

PagePosition CurrentPosition(const TKestrelQry& query) {
  PagePosition at;
  at.step = PageStep(query.nPageStep);
  at.page = WholeOr(query.nCurrentPage, 1);
  at.offset = WholeOr(query.nCurrentLimit, 0);
  return at;
}

// Counts the statement's rows on the server into `nTotalRows` and `nMaxPages` (and `at`);
// a count that failed (reported) counts 0. False when it failed.
bool CountPages(TKestrelQry& query, PagePosition& at) {
  const Value self(std::static_pointer_cast<TKestrelQry>(query.shared_from_this()));
  const std::optional<std::int64_t> rows = query.oServer->CountRowsOf(self);
  at.totalRows = std::max<std::int64_t>(0, rows.value_or(0));
  at.maxPages = at.totalRows / at.step + (at.totalRows % at.step != 0 ? 1 : 0);
  query.nTotalRows = at.totalRows;
  query.nMaxPages = at.maxPages;
  return rows.has_value();
}

void MoveForward(PagePosition& at, std::int64_t pages) {
  if (SaturatingAdd(at.page, pages) < at.maxPages) {
    at.offset = SaturatingAdd(at.offset, SaturatingMul(at.step, pages));
    at.page += pages;
  } else {
    at.offset = std::max<std::int64_t>(at.totalRows - at.step, 0);
    at.page = at.maxPages;
  }
}

void MoveBack(PagePosition& at, std::int64_t pages) {
  if (SaturatingSub(at.page, pages) > 0) {
    at.offset = std::max<std::int64_t>(SaturatingSub(at.offset, SaturatingMul(at.step, pages)), 0);
    at.page = std::max<std::int64_t>(at.page - pages, 1);
  } else {
    at.offset = 0;
    at.page = 1;
  }
}

// The page LIMIT text: offset and step in decimal digits, a comma between them.
std::string PageLimit(const PagePosition& at) { return std::to_string(at.offset) + "," + std::to_string(at.step); }

// Moves `pages` pages (back when `back`; a negative count turns the direction), stores the
// page LIMIT and, when `lRefresh` is not false, loads the page and tells `bOnChangePage`.
void MovePages(QueryState& state, std::int64_t pages, bool back, const Value& lRefresh) {
  TKestrelQry& query = state.Query();
  if (!query.lPagination) return;
  if (pages < 0) {
    pages = SaturatingSub(0, pages);
    back = !back;
  }
  const bool refresh = !lRefresh.IsLogical() || lRefresh.AsLogical();
  PagePosition at = CurrentPosition(query);
  // A count lost with its connection (and not given back by a reconnect) leaves no page
  // to move to: the query stays on its page with its counts, and the load does not meet
  // the dead connection a second time.
  const Value totalRows = query.nTotalRows;
  const Value maxPages = query.nMaxPages;
  const std::uint64_t lostBefore = query.oServer->LostConnections();
  if (!CountPages(query, at) && query.oServer->LostConnections() != lostBefore) {
    query.nTotalRows = totalRows;
    query.nMaxPages = maxPages;
    return;
  }
  back ? MoveBack(at, pages) : MoveForward(at, pages);
  query.nCurrentLimit = at.offset;
  query.nCurrentPage = at.page;
  const std::uint64_t storedBefore = state.StoredResults();
  query.SetLimit(PageLimit(at), refresh);
  const bool loaded = state.StoredResults() != storedBefore;
  if (refresh && loaded && query.lPagination && query.bOnChangePage) query.bOnChangePage(back);
}

}  // namespace

void SetPages(QueryState& state, const Value& nStep) {
  TKestrelQry& query = state.Query();
  if (!state.OwnLimit()) state.OwnLimit() = query.cLimit;
  PagePosition at;
  at.step = PageStep(nStep);
  query.lPagination = true;
  query.nPageStep = at.step;
  query.nCurrentLimit = at.offset;
  query.nCurrentPage = at.page;
  CountPages(query, at);
  query.SetLimit(PageLimit(at), false);
}

void NextPage(QueryState& state, const Value& nSkip, const Value& lRefresh) {
  MovePages(state, WholeOr(nSkip, 1), false, lRefresh);
}

void PrevPage(QueryState& state, const Value& nSkip, const Value& lRefresh) {
  MovePages(state, WholeOr(nSkip, 1), true, lRefresh);
}

void FirstPage(QueryState& state) {
  const TKestrelQry& query = state.Query();
  MovePages(state, SaturatingSub(WholeOr(query.nCurrentPage, 1), 1), true, Value());
}

void LastPage(QueryState& state) {
  const TKestrelQry& query = state.Query();
  MovePages(state, SaturatingSub(WholeOr(query.nMaxPages, 0), WholeOr(query.nCurrentPage, 1)), false, Value());
}

void GoToPage(QueryState& state, const Value& nPage) {
  const TKestrelQry& query = state.Query();
  if (!nPage.IsNumber()) return;
  const std::int64_t pages = SaturatingSub(nPage.AsNumber().AsInt(), WholeOr(query.nCurrentPage, 1));
  if (pages != 0) MovePages(state, pages, false, Value());
}

Value TextToLoad(const TKestrelQry& query) {
  if (query.IsSplit() || !query.lPagination || !query.cQuery.IsText() || IsEmpty(query.cQuery) ||
      !query.cLimit.IsText() || IsEmpty(query.cLimit)) {
    return query.cQuery;
  }
  return "SELECT * FROM (" + DerivedTableBody(query.cQuery.AsText(), true) + ") AS t LIMIT " + query.cLimit.AsText();
}

void GiveBackOwnLimit(QueryState& state) {
  TKestrelQry& query = state.Query();
  if (query.lPagination || !state.OwnLimit()) return;
  query.cLimit = *state.OwnLimit();
  state.OwnLimit().reset();
}

}  // namespace kestrel::detail

namespace kestrel {

void TKestrelQry::SetPages(const Value& nStep) { detail::SetPages(State(), nStep); }
void TKestrelQry::NextPage(const Value& nSkip, const Value& lRefresh) { detail::NextPage(State(), nSkip, lRefresh); }
void TKestrelQry::PrevPage(const Value& nSkip, const Value& lRefresh) { detail::PrevPage(State(), nSkip, lRefresh); }
void TKestrelQry::FirstPage() { detail::FirstPage(State()); }
void TKestrelQry::LastPage() { detail::LastPage(State()); }
void TKestrelQry::GoToPage(const Value& nPage) { detail::GoToPage(State(), nPage); }

}  // namespace kestrel
