// TKestrelToSql: the SQL script exporter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dump/dump_literals.hpp"
#include "dump/dump_session.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "export/file_names.hpp"
#include "export/tkestexp_run.hpp"
#include "query/edited_table.hpp"
#include "result_access.hpp"
#include "server/reconnect_pause.hpp"
#include "server/results_charset.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

constexpr std::int64_t kBitTypeCode = 16;
constexpr std::int64_t kGeometryTypeCode = 255;
constexpr std::int64_t kFirstBlobTypeCode = 249;  // TINY_BLOB, then MEDIUM_, LONG_ and BLOB

// How one name of the column list is written into the INSERT lines.
struct ScriptColumn {
  std::int64_t position = 0;  // the result column; 0 when the name is none (NULL)
  std::string name;           // the table's own name of the column, quoted
  detail::DumpForm form = detail::DumpForm::Text;
};

// The dump's literal form for result column `position`, from its description: numbers as
// their text, BIT values, binary strings, BLOBs and geometry as hex literals, the rest as
// texts.
detail::DumpForm FormOf(TKestrelQry& query, std::int64_t position, bool binary) {
  const std::int64_t type = query.FieldMySqlType(Value(position)).AsNumber().AsInt();
  if (type == kBitTypeCode || type == kGeometryTypeCode || (binary && type >= kFirstBlobTypeCode))
    return detail::DumpForm::Binary;
  const std::string letter = query.FieldType(Value(position));
  return letter == "N" || letter == "L" ? detail::DumpForm::Number : detail::DumpForm::Text;
}

std::vector<ScriptColumn> ScriptColumns(TKestrelQry& query, const std::vector<detail::ExportColumn>& list,
                                        const std::string& table) {
  const std::vector<result_access::ColumnOrigin> origins = result_access::ColumnOrigins(query.hResult);
  const std::vector<result_access::ColumnCharset> charsets = result_access::ColumnCharsets(query.hResult);
  std::vector<ScriptColumn> columns;
  columns.reserve(list.size());
  for (const detail::ExportColumn& entry : list) {
    ScriptColumn column;
    column.position = entry.position;
    std::string name = entry.name.AsText();
    const auto at = static_cast<std::size_t>(column.position - 1);
    if (column.position > 0 && at < origins.size()) {
      // A column of the table is written under its own name, not the result's alias.
      if (!origins[at].column.empty() && EqualsNoCase(origins[at].table, table)) name = origins[at].column;
      column.form = FormOf(query, column.position, at < charsets.size() && charsets[at].binary);
    }
    column.name = detail::QuoteName(name);
    columns.push_back(std::move(column));
  }
  return columns;
}

// "INSERT INTO <table> (`a`,`b`) VALUES ".
std::string InsertPrefix(const std::string& table, const std::vector<ScriptColumn>& columns) {
  std::string prefix = "INSERT INTO " + table + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) prefix.push_back(',');
    prefix.append(columns[i].name);
  }
  return prefix.append(") VALUES ");
}

// Appends the values of one fetched row in the dump's literal forms.
void AppendValues(std::string& line, const std::vector<ScriptColumn>& columns,
                  const result_access::NullMarkedRow& fetched, const std::string& textIntroducer) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ScriptColumn& column = columns[i];
    const auto at = static_cast<std::size_t>(column.position);
    if (i > 0) line.push_back(',');
    if (at > 0 && at <= fetched.isNull.size() && !fetched.isNull[at - 1]) {
      detail::AppendDumpValue(line, fetched.values[at].AsText(), column.form, textIntroducer);
    } else {
      detail::AppendDumpNull(line);
    }
  }
}

// The CREATE TABLE text of `table` in the server's plain form, names in backticks whatever
// the session's SQL mode (ANSI_QUOTES would quote them with "), so that the script replays
// in any session; "" when it could not be read (reported). The mode's change and the read
// need one connection: a lost one is reported, not replaced in silence.
std::string PlainCreateText(TKestrelSrv& server, const std::string& table) {
  const detail::ReconnectPause pause(server);
  detail::DumpSession session(server, detail::DumpSession::Use::Definition);
  if (!session.Started()) return std::string();
  std::string create = server.CreateInfo(table);
  session.Finish();
  return create;
}

// The script's first line: the replaying session reads its texts in the character set the
// rows arrived in, and takes an AUTO_INCREMENT value 0 as 0.
std::string SessionLine(const std::string& charset) {
  return "SET NAMES " + (charset.empty() ? std::string("binary") : charset) +
         ", SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO');";
}

}  // namespace

std::shared_ptr<TKestrelToSql> TKestrelToSql::New(const std::shared_ptr<TKestrelExport>& oMain) {
  std::shared_ptr<TKestrelToSql> exporter(new TKestrelToSql());
  if (oMain->oQuery && !detail::EditedTableOf(oMain->oQuery->aTables)) {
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
  // The table's own name (`t x` gives t); an entry that names no single table (a JOIN)
  // has no name an INSERT could take.
  const std::optional<detail::EditedTable> edited = detail::EditedTableOf(query.aTables);
  if (!edited) {
    Report(kErrSqlExportTables);
    return Value();
  }
  const std::string& table = edited->name;
  const std::string create = lDropTable ? PlainCreateText(*query.oServer, table) : std::string();
  if (lDropTable && create.empty()) return Value();  // the server has reported why
  const std::optional<std::string> charset = detail::ResultsCharset(*query.oServer);
  if (!charset) return Value();  // reported
  std::string failure;
  if (!detail::EraseExisting(run->main->cFileName.AsText(), failure)) {
    Report(kErrSqlExportErase, failure);
    return Value();
  }
  const detail::RunOutput output(*this, run->query, run->main->cFileName, detail::OutputFile::Mode::Replace);
  if (run->onStart) run->onStart(Self());
  PutLine(SessionLine(*charset));
  if (lDropTable) {
    PutLine("DROP TABLE IF EXISTS " + table + ";");
    PutLine(create + ";");
  }
  const std::string textIntroducer = charset->empty() ? std::string() : "_" + *charset + " ";
  const Value hResult = query.hResult;  // this result is written, whatever a callback loads
  const std::vector<ScriptColumn> columns = ScriptColumns(query, run->columns, edited->table);
  const std::string prefix = InsertPrefix(table, columns);
  query.GoTop();
  const std::int64_t rows = MYSQLNUMROWS(hResult);
  result_access::NullMarkedRow fetched;
  std::string line;
  for (std::int64_t offset = 0; offset < rows; ++offset) {
    if (!result_access::FetchRowWithNulls(hResult, static_cast<std::uint64_t>(offset), fetched)) break;
    line.assign(prefix).push_back('(');
    AppendValues(line, columns, fetched, textIntroducer);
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
