// TKestrelSrv: the columns of a table: their descriptions, initial values and the
// auto-increment attribute.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "kestrel/binding.hpp"
#include "kestrel/internal_errors.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "library/database_switch.hpp"
#include "library/scoped_query.hpp"
#include "library/sql_names.hpp"

namespace kestrel {

namespace {

constexpr std::int64_t kAutoIncrementFlag = 512;
constexpr std::int64_t kMaxPadWidth = 65535;

// The descriptions of the columns of `table` (`db.table` allowed) whose names match the
// pattern `mask` (nil: every column); nullopt after CheckError() when the list failed.
std::optional<Array> ListedColumns(TKestrelSrv& server, std::string_view table, const Value& mask) {
  const detail::ScopedDatabaseSwitch database(server, table);
  if (database.Ready()) {
    const Handle fields = MYSQLLISTFIELDS(server.hMysql, std::string(database.Table()), mask);
    if (fields.HoldsObject()) return MYSQLRESULTSTRUCTURE(fields, K_SETCASESENSITIVE(), K_LOGICALVALUE());
  }
  server.CheckError();
  return std::nullopt;
}

// The blanks a "C" default is padded to: the larger of the defined width and the widest
// value, at most 65535.
std::size_t PadWidth(const Array& description) {
  const std::int64_t width = std::max(description[5].AsNumber().AsInt(), description[6].AsNumber().AsInt());
  return static_cast<std::size_t>(std::clamp<std::int64_t>(width, 0, kMaxPadWidth));
}

// The initial value of a column by its description's letter and default text.
Value InitialValue(const Array& description, bool pad) {
  const std::string& text = description[3].AsText();
  const std::string& letter = description[9].AsText();
  if (letter == "M") return text;
  if (letter == "C") return PadRightTo(text, pad ? PadWidth(description) : 0);
  if (letter == "N" || letter == "I") return Val(text);
  if (letter == "L") return text == "1";
  if (letter == "D") return SQLDATE2CLIP(text);
  return Value();
}

}  // namespace

Array TKestrelSrv::TableStructure(const Value& cTable) {
  std::optional<Array> columns = ListedColumns(*this, cTable.AsText(), Value());
  if (!columns) return Array();
  if (columns->Empty()) CheckError();
  return std::move(*columns);
}

bool TKestrelSrv::IsAutoIncrement(const Value& cField, const Value& cTable) {
  const std::optional<Array> columns = ListedColumns(*this, K_LOWERCASE(cTable), K_LOWERCASE(cField));
  if (!columns || columns->Empty()) return false;
  return MYAND((*columns)[1].AsArray()[7], kAutoIncrementFlag) == kAutoIncrementFlag;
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
  Hash values;
  // The table TableExist found: the same name form.
  for (const Value& description : TableStructure(K_LOWERCASE(cTable))) {
    const Array& column = description.AsArray();
    values.Set(column[1].AsText(), InitialValue(column, pad));
  }
  return values;
}

}  // namespace kestrel
