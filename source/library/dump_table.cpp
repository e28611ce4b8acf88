#include "library/dump_table.hpp"

#include <string_view>

#include "kestrel/binding.hpp"
#include "kestrel/text.hpp"
#include "library/sql_names.hpp"

namespace kestrel::detail {
namespace {

// SHOW COLUMNS marks generated columns (and the row start and end of system versioning)
// in its Extra text; they take no value in an INSERT.
bool IsGeneratedColumn(std::string_view extra) {
  for (const std::string_view mark : {"GENERATED", "PERSISTENT", "VIRTUAL"})
    if (extra.find(mark) != std::string_view::npos) return true;
  return false;
}

// Calls `each(row)` for every row of the stored result `result`.
template <class F>
void ForEachRow(const Handle& result, F each) {
  for (std::int64_t left = MYSQLNUMROWS(result); left > 0; --left) each(MYSQLFETCHROW(result));
}

// The column list of the data statement, and the table's stored columns into `table`.
std::string ReadColumns(TKestrelSrv& server, const std::string& quotedName, DumpTable& table) {
  std::string list;
  ForEachRow(StoreResultOf(server, "SHOW COLUMNS FROM " + quotedName), [&](const Array& column) {
    const std::string& type = column[2].AsText();
    if (IsGeneratedColumn(column[6].AsText())) return;
    const std::string quoted = QuoteName(column[1].AsText());
    if (!list.empty()) list += ',';
    list += ReadsAsDouble(type) ? "CAST(" + quoted + " AS DOUBLE)" : quoted;
    table.columnNames.push_back(Lower(column[1].AsText()));
    table.forms.push_back(DumpFormOf(type));
  });
  return list;
}

// " ORDER BY" and the primary key's columns in key order; "" for a table without one.
std::string PrimaryKeyOrder(TKestrelSrv& server, const std::string& quotedName) {
  std::string order;
  ForEachRow(StoreResultOf(server, "SHOW INDEX FROM " + quotedName + " WHERE Key_name = 'PRIMARY'"),
             [&](const Array& part) { order += (order.empty() ? " ORDER BY " : ",") + QuoteName(part[5].AsText()); });
  return order;
}

}  // namespace

Handle StoreResultOf(TKestrelSrv& server, const std::string& sql) {
  if (!server.RunStatement(sql)) return Handle();
  Handle result = MYSQLSTORERESULT(server.hMysql);
  if (!result.HoldsObject()) server.CheckError();
  return result;
}

DumpTable ReadDumpTable(TKestrelSrv& server, const std::string& name) {
  DumpTable table;
  const std::string quotedName = QuoteQualifiedName(name);
  const std::string columns = ReadColumns(server, quotedName, table);
  if (columns.empty()) return table;
  const std::string order = PrimaryKeyOrder(server, quotedName);
  Handle rows = StoreResultOf(server, "SELECT " + columns + " FROM " + quotedName + order);
  table.rowCount = MYSQLNUMROWS(rows);
  table.rows = std::move(rows);
  return table;
}

}  // namespace kestrel::detail
