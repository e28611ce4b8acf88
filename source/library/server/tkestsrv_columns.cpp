// TKestrelSrv: the columns of a table: their descriptions, initial values and the
// auto-increment attribute.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/database_switch.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "result_access.hpp"
#include "server/scoped_query.hpp"
#include "sql/sql_names.hpp"
#include "query/tkestqry_columns.hpp"

namespace kestrel {

namespace {

constexpr std::int64_t kAutoIncrementFlag = 512;

// The columns of a table as the field list gives them: their descriptions and the
// character sets that their widths count in.
struct ListedColumns {
  Array structure;
  std::vector<result_access::ColumnCharset> charsets;
};

// The columns of `table` (`db.table` allowed) whose names match the pattern `mask` (nil:
// every column); nullopt after CheckError() when the list failed.
std::optional<ListedColumns> ListColumns(TKestrelSrv& server, std::string_view table, const Value& mask) {
  const detail::ScopedDatabaseSwitch database(server, table);
  if (database.Ready()) {
    const Handle fields = MYSQLLISTFIELDS(server.hMysql, std::string(database.Table()), mask);
    if (fields.HoldsObject()) {
      return ListedColumns{MYSQLRESULTSTRUCTURE(fields, K_SETCASESENSITIVE(), K_LOGICALVALUE()),
                           result_access::ColumnCharsets(fields)};
    }
  }
  server.CheckError();
  return std::nullopt;
}

// TableStructure's columns: CheckError() also when the table has none.
ListedColumns DescribedColumns(TKestrelSrv& server, std::string_view table) {
  std::optional<ListedColumns> columns = ListColumns(server, table, Value());
  if (!columns) return ListedColumns();
  if (columns->structure.Empty()) server.CheckError();
  return std::move(*columns);
}

// The initial value of a column by its letter and default text; a "C" default padded as a
// query pads the column's values, a BIT default (its raw bytes) read as a fetched value.
Value InitialValue(const detail::ColumnPlan& column, bool pad) {
  const std::string& text = column.defaultValue.AsText();
  if (column.bit) {
    Value value;
    detail::ConvertBytesInto(column, text, false, value);
    return value;
  }
  switch (column.letter) {
    case 'M': return text;
    case 'C': {
      Value padded;
      detail::ConvertInto(column, Value(), pad, padded);
      return padded;
    }
    case 'N':
    case 'I': return Val(text);
    case 'L': return text == "1";
    case 'D': return SQLDATE2CLIP(text);
    default: return Value();
  }
}

}  // namespace

Array TKestrelSrv::TableStructure(const Value& cTable) { return DescribedColumns(*this, cTable.AsText()).structure; }

bool TKestrelSrv::IsAutoIncrement(const Value& cField, const Value& cTable) {
  const std::optional<ListedColumns> columns = ListColumns(*this, K_LOWERCASE(cTable), K_LOWERCASE(cField));
  if (!columns || columns->structure.Empty()) return false;
  return MYAND(columns->structure[1].AsArray()[7], kAutoIncrementFlag) == kAutoIncrementFlag;
}

Number TKestrelSrv::GetAutoIncrement(const Value& cTable) {
  const std::string& name = cTable.AsText();
  if (IsBlank(name)) return Number();
  const detail::QualifiedName parts = detail::SplitQualifiedName(name);
  const std::string database = parts.database.empty() ? cDBName : std::string(parts.database);
  if (database.empty()) {
    ReportInternal(kErrNoCurrentDatabase);
    return Number();
  }
  const detail::ScopedQuery query(
      Query("SELECT auto_increment FROM information_schema.tables WHERE table_schema = '" +
            MYSQLESCAPE(database, hMysql) + "' AND table_name = '" + MYSQLESCAPE(std::string(parts.table), hMysql) +
            "'"));
  return query.HasRow() ? query->FieldGet(1).AsNumber() : Number();
}

Value TKestrelSrv::TableInitValues(const Value& cTable) {
  if (!TableExist(cTable)) {
    ReportInternal(kErrNoSuchTable);
    return Value();
  }
  const bool pad = K_SETPADRIGHT();
  // The table TableExist found: the same name form.
  const ListedColumns columns = DescribedColumns(*this, K_LOWERCASE(cTable));
  Hash values;
  for (const detail::ColumnPlan& column : detail::PlanColumns(columns.structure, columns.charsets)) {
    values.Set(column.name, InitialValue(column, pad));
  }
  return values;
}

}  // namespace kestrel
