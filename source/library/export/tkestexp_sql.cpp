// TKestrelToSql: the SQL script exporter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/literal_forms.hpp"
#include "result_access.hpp"
#include "sql/sql_names.hpp"
#include "export/file_names.hpp"
#include "export/tkestexp_run.hpp"

namespace kestrel {

namespace {

constexpr std::int64_t kBitTypeCode = 16;

// How one name of the column list is written into the INSERT lines.
struct ScriptColumn {
  std::int64_t position = 0;          // the result column; 0 when the name is none (NULL)
  bool number = false;                // one-letter type "N" or "L": the text unquoted
  bool bit = false;                   // a BIT column: its raw bytes as a hex literal
  std::optional<std::string> edited;  // the literal of the current row's unsaved edit
};

// The literal of a value that the user wrote into the row buffer: a text escaped with the
// connection's escape, nil as NULL, any other value as CLIPVALUE2SQL writes it.
std::string EditedLiteral(const Value& value, const Value& hMysql) {
  if (value.IsNil()) return "NULL";
  if (value.IsText()) return "'" + MYSQLESCAPE(value, hMysql) + "'";
  return CLIPVALUE2SQL(value);
}

// The literal of `column`'s value in the current row buffer when it differs from the value
// loaded; nullopt when it was not edited.
std::optional<std::string> EditOf(TKestrelQry& query, std::int64_t position, const Value& hMysql) {
  const std::string key = "_" + query.FieldName(Value(position));
  const Value* current = query.hRow.Find(key);
  const Value* loaded = query.hOldRow.Find(key);
  if (!current || (loaded && *current == *loaded)) return std::nullopt;
  return EditedLiteral(*current, hMysql);
}

std::vector<ScriptColumn> ScriptColumns(TKestrelQry& query, const std::vector<detail::ExportColumn>& list,
                                      bool hasCurrentRow, const Value& hMysql) {
  std::vector<ScriptColumn> columns;
  columns.reserve(list.size());
  for (const detail::ExportColumn& entry : list) {
    ScriptColumn column;
    column.position = entry.position;
    if (column.position > 0) {
      const std::string letter = query.FieldType(Value(column.position));
      column.number = letter == "N" || letter == "L";
      column.bit = query.FieldMySqlType(Value(column.position)) == Value(kBitTypeCode);
      if (hasCurrentRow) column.edited = EditOf(query, column.position, hMysql);
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

// "INSERT INTO <table> (`a`,`b`) VALUES ".
std::string InsertPrefix(const std::string& table, const std::vector<detail::ExportColumn>& list) {
  std::string prefix = "INSERT INTO " + table + " (";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) prefix.push_back(',');
    prefix.append(detail::QuoteName(list[i].name.AsText()));
  }
  return prefix.append(") VALUES ");
}

// Appends the literal of a value as the server sent it.
void AppendFetched(std::string& out, const ScriptColumn& column, const Value& text, bool isNull,
                   const Value& hMysql) {
  const std::string& bytes = text.AsText();
  if (isNull) {
    out.append("NULL");
  } else if (column.bit) {
    detail::AppendHexLiteral(out, bytes);
  } else if (column.number && !bytes.empty()) {
    out.append(bytes);
  } else {
    out.push_back('\'');
    out.append(MYSQLESCAPE(text, hMysql));
    out.push_back('\'');
  }
}

// Appends the values of one fetched row, each column's unsaved edit in its place when
// `edited` (the row was the current one).
void AppendValues(std::string& line, const std::vector<ScriptColumn>& columns,
                  const result_access::NullMarkedRow& fetched, bool edited, const Value& hMysql) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ScriptColumn& column = columns[i];
    const std::size_t at = static_cast<std::size_t>(column.position);
    if (i > 0) line.push_back(',');
    if (edited && column.edited) {
      line.append(*column.edited);
    } else if (at > 0 && at <= fetched.isNull.size()) {
      AppendFetched(line, column, fetched.values[at], fetched.isNull[at - 1], hMysql);
    } else {
      line.append("NULL");
    }
  }
}

}  // namespace

std::shared_ptr<TKestrelToSql> TKestrelToSql::New(const std::shared_ptr<TKestrelExport>& oMain) {
  std::shared_ptr<TKestrelToSql> exporter(new TKestrelToSql());
  if (oMain->oQuery && !oMain->oQuery->IsSingleTable()) {
    detail::ReportThrough(oMain->oQuery, kErrSqlExportTables);
    return exporter;
  }
  exporter->oMain = oMain;
  exporter->lDropTable = true;
  return exporter;
}

Value TKestrelToSql::Export() {
  std::optional<detail::ExportRun> run = detail::ExportRun::Begin(*this, false);
  if (!run) return Value();
  TKestrelQry& query = *run->query;
  if (!query.IsSingleTable()) {
    Report(kErrSqlExportTables);
    return Value();
  }
  const std::string table = AllTrim(query.aTables[1].AsText());
  const std::string create = lDropTable ? query.oServer->CreateInfo(table) : std::string();
  if (lDropTable && create.empty()) return Value();  // the server has reported why
  std::string failure;
  if (!detail::EraseExisting(run->main->cFileName.AsText(), failure)) {
    Report(kErrSqlExportErase, failure);
    return Value();
  }
  const detail::RunOutput output(*this, run->query, run->main->cFileName, detail::OutputFile::Mode::Replace);
  if (run->onStart) run->onStart(Self());
  if (lDropTable) {
    PutLine("DROP TABLE IF EXISTS " + table + ";");
    PutLine(create + ";");
  }
  const Value hMysql = query.oServer->hMysql;
  const Value hResult = query.hResult;  // this result is written, whatever a callback loads
  const std::int64_t editedRow = query.RecNo();
  const std::vector<ScriptColumn> columns = ScriptColumns(query, run->columns, query.RecCount() > 0, hMysql);
  const std::string prefix = InsertPrefix(table, run->columns);
  query.GoTop();
  const std::int64_t rows = MYSQLNUMROWS(hResult);
  result_access::NullMarkedRow fetched;
  std::string line;
  for (std::int64_t offset = 0; offset < rows; ++offset) {
    if (!result_access::FetchRowWithNulls(hResult, static_cast<std::uint64_t>(offset), fetched)) break;
    line.assign(prefix).push_back('(');
    AppendValues(line, columns, fetched, offset + 1 == editedRow, hMysql);
    Put(line.append(");\r\n"));
    if (run->onRow) run->onRow(offset + 1);
  }
  if (run->onEnd) run->onEnd();
  Close();
  return Value();
}

const MethodTable& TKestrelToSql::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    using S = TKestrelToSql;
    MethodTable t("TKestrelToSql", base);
    t.Member<&S::lDropTable>("lDropTable");
    t.Method<&S::Export>("Export");
    return t;
  }(&TKestrelExport::Methods());
  return table;
}

}  // namespace kestrel
