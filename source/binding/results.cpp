// Stored results: storing, field lists, row counts, positioning, and the database and
// table lists.
#include <limits>
#include <optional>

#include "arguments.hpp"
#include "escape.hpp"
#include "handles.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {
namespace {

// The first column of every row of `statement`'s result, up to its first NUL ("" for
// NULL); {} when the statement fails or gives no result.
Array FirstColumnOf(MYSQL* mysql, const std::string& statement) {
  const std::optional<unsigned long> size = binding::ClientSize<unsigned long>(statement.size());
  if (!size || mysql_real_query(mysql, statement.data(), *size) != 0) return Array();
  MYSQL_RES* result = mysql_store_result(mysql);
  if (!result) return Array();
  Array::Items names;
  names.reserve(mysql_num_rows(result));
  while (MYSQL_ROW row = mysql_fetch_row(result)) names.emplace_back(std::string(row[0] ? row[0] : ""));
  mysql_free_result(result);
  return Array::FromItems(std::move(names));
}

// The names that `show` ("SHOW DATABASES", "SHOW TABLES") lists, filtered by the pattern
// in `cMask` when it is a text. The pattern is escaped with the connection's escape: the
// client library's own list calls (mysql_list_dbs, mysql_list_tables) put it into the
// statement as it stands.
Array ListNames(const Value& hMysql, const Value& cMask, const char* show) {
  MYSQL* mysql = binding::mysqlParam(hMysql);
  if (!mysql) return Array();
  std::string statement = show;
  if (const std::string* mask = binding::TextArg(cMask))
    statement += " LIKE '" + binding::Escape(mysql, *mask) + "'";
  return FirstColumnOf(mysql, statement);
}

}  // namespace

Handle MYSQLSTORERESULT(const Value& hMysql) {
  MYSQL* mysql = binding::mysqlParam(hMysql);
  return mysql ? binding::returnResult(mysql_store_result(mysql), mysql) : Handle();
}

Handle MYSQLLISTFIELDS(const Value& hMysql, const Value& cTable, const Value& cMask) {
  MYSQL* mysql = binding::mysqlParam(hMysql);
  if (!mysql || binding::AnyHoldsNul({&cTable, &cMask})) return Handle();
  return binding::returnResult(
      mysql_list_fields(mysql, binding::TextOrEmpty(cTable).c_str(), binding::TextOrNone(cMask)), mysql);
}

std::int64_t MYSQLNUMROWS(const Value& hResult) {
  binding::StoredResult* result = binding::resultParam(hResult);
  return result ? static_cast<std::int64_t>(result->RowCount()) : 0;
}

void MYSQLDATASEEK(const Value& hResult, const Value& nRow) {
  binding::StoredResult* result = binding::resultParam(hResult);
  if (!result) return;
  const std::int64_t row = binding::IntegerArg(nRow);
  // A negative row stands beyond every row.
  result->Seek(row < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(row));
}

Array MYSQLLISTDBS(const Value& hMysql, const Value& cMask) {
  return ListNames(hMysql, cMask, "SHOW DATABASES");
}

Array MYSQLLISTTBLS(const Value& hMysql, const Value& cMask) {
  return ListNames(hMysql, cMask, "SHOW TABLES");
}

}  // namespace kestrel
