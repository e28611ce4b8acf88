// TKestrelSrv: the list of the queries open on the server.
#include <algorithm>
#include <vector>

#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

// The counter is incremented before it is returned, so a counter at 0 hands out 1 first.
std::int64_t TKestrelSrv::GetQueryId() { return ++nQueryId; }

std::shared_ptr<TKestrelQry> TKestrelSrv::AddQuery(std::shared_ptr<TKestrelQry> oQuery) {
  // A null query is not listed but is still returned. A query added twice is listed twice, and
  // CloseQuery removes only the first entry.
  if (oQuery) aQueries.push_back(ListedQuery{oQuery->nQryId, oQuery});
  return oQuery;
}

void TKestrelSrv::CloseQuery(const Value& nQryId) {
  // Ids that are not numbers, and ids that match no listed query, are ignored without a report.
  if (!nQryId.IsNumber()) return;
  const std::int64_t id = nQryId.AsNumber().AsInt();
  const auto entry = std::find_if(aQueries.begin(), aQueries.end(),
                                  [id](const ListedQuery& listed) { return listed.nQryId == id; });
  if (entry == aQueries.end()) return;
  // Locking fails while the query is being destroyed: its result then goes with it.
  const std::shared_ptr<TKestrelQry> query = entry->oQuery.lock();
  // The entry is removed before the result is cleared, and only a query that could still be locked
  // has its hResult reset.
  aQueries.erase(entry);
  if (query) query->hResult = Value();
}

void TKestrelSrv::CloseAllQuery() {
  // The ids are copied first because CloseQuery erases from aQueries, which would invalidate a
  // loop over the list itself.
  std::vector<std::int64_t> ids;
  ids.reserve(aQueries.size());
  for (const ListedQuery& listed : aQueries) ids.push_back(listed.nQryId);
  for (const std::int64_t id : ids) CloseQuery(Value(id));
}

// Entries whose query can no longer be locked are skipped, so the array can be shorter than the
// list.
Value MemberValue(const std::vector<ListedQuery>& member) {
  Array queries;
  for (const ListedQuery& listed : member) {
    if (std::shared_ptr<TKestrelQry> query = listed.oQuery.lock()) queries.Append(Value(query));
  }
  return queries;
}

bool AssignMember(std::vector<ListedQuery>& member, const Value& value) {
  // Any value that is not an array clears the list and still returns true. Elements that are not
  // queries are dropped.
  member.clear();
  if (!value.IsArray()) return true;
  for (const Value& element : value.AsArray()) {
    if (std::shared_ptr<TKestrelQry> query = element.As<TKestrelQry>()) {
      member.push_back(ListedQuery{query->nQryId, query});
    }
  }
  return true;
}

}  // namespace kestrel
