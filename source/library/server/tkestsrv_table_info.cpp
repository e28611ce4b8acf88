// TKestrelSrv: the CREATE TABLE text and the row count of a table, read through queries.
#include <algorithm>
#include <string>

#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/scoped_query.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

std::string TKestrelSrv::CreateInfo(const Value& cTable) {
  const detail::ScopedQuery query(Query("SHOW CREATE TABLE " + detail::SqlName(cTable)));
  if (!query.HasRow()) return std::string();
  std::string text = AllTrim(query->FieldGet(2).AsText());
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

std::int64_t TKestrelSrv::GetRowsFromTable(const Value& cTable) {
  const detail::ScopedQuery query(Query("SELECT COUNT(*) FROM " + detail::SqlName(cTable)));
  return query.HasRow() ? query->FieldGet(1).AsNumber().AsInt() : 0;
}

}  // namespace kestrel
