/*
 * Reads a table for the backup. The constructor stores SHOW COLUMNS and SHOW INDEX to build the
 * SELECT, the INSERT column list and each column's form. StartRows opens a streamed result,
 * AppendRow writes the ready row, and Advance fetches the next row, turning a failed fetch into
 * Failed().
 */
#include "dump/dump_table.hpp"

#include <string_view>

#include "kestrel/binding.hpp"
#include "kestrel/text.hpp"
#include "sql/sql_names.hpp"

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
  // The row count is read once, so exactly that many rows are fetched.
  for (std::int64_t left = MYSQLNUMROWS(result); left > 0; --left) each(MYSQLFETCHROW(result));
}

// " ORDER BY" and the primary key's columns of the result `index` of SHOW INDEX ... WHERE
// Key_name = 'PRIMARY', in key order; "" for a table without one.
std::string PrimaryKeyOrder(const Handle& index) {
  std::string order;
  ForEachRow(index,
             [&](const Array& part) { order += (order.empty() ? " ORDER BY " : ",") + QuoteName(part[5].AsText()); });
  return order;
}

}  // namespace

Handle StoreResultOf(TKestrelSrv& server, const std::string& sql) {
  if (!server.RunStatement(sql)) return Handle();
  Handle result = MYSQLSTORERESULT(server.hMysql);
  // A statement with no result set, or a store that failed, leaves the handle empty, and
  // CheckError reports it.
  if (!result.HoldsObject()) server.CheckError();
  return result;
}

std::string FirstRowValue(TKestrelSrv& server, const std::string& sql, std::size_t column) {
  const Handle result = StoreResultOf(server, sql);
  return MYSQLNUMROWS(result) > 0 ? MYSQLFETCHROW(result)[column].AsText() : std::string();
}

DumpTable::DumpTable(TKestrelSrv& server, const std::string& name) : server_(server) {
  const std::string quotedName = QuoteQualifiedName(name);
  const Handle described = StoreResultOf(server_, "SHOW COLUMNS FROM " + quotedName);
  if (!described.HoldsObject()) {
    failed_ = true;
    return;
  }
  std::string columns;
  ForEachRow(described, [&](const Array& column) {
    // Items are 1-based: 1 is the field name, 2 its type and 6 the Extra text.
    const std::string& type = column[2].AsText();
    if (IsGeneratedColumn(column[6].AsText())) return;
    const std::string quoted = QuoteName(column[1].AsText());
    // forms_ gains one entry per kept column, so it tells whether a comma is needed; skipped
    // generated columns add none.
    if (!forms_.empty()) {
      columns += ',';
      insertColumns_ += ',';
    }
    // A FLOAT column is selected as DOUBLE so that its text keeps enough digits: column f gives
    // CAST(`f` AS DOUBLE).
    columns += ReadsAsDouble(type) ? "CAST(" + quoted + " AS DOUBLE)" : quoted;
    insertColumns_ += QuoteName(Lower(column[1].AsText()));
    forms_.push_back(DumpFormOf(type));
  });
  const Handle index = StoreResultOf(server_, "SHOW INDEX FROM " + quotedName + " WHERE Key_name = 'PRIMARY'");
  if (!index.HoldsObject()) {
    failed_ = true;
    return;
  }
  // With no stored column, select_ stays empty, so StartRows does nothing and the table gives no
  // row.
  if (!forms_.empty()) select_ = "SELECT " + columns + " FROM " + quotedName + PrimaryKeyOrder(index);
}

void DumpTable::StartRows() {
  if (select_.empty()) return;
  if (!server_.RunStatement(select_)) {
    failed_ = true;
    return;
  }
  rows_ = std::make_unique<result_access::StreamedRows>(server_.hMysql);
  if (!rows_->Started()) {
    failed_ = true;
    server_.CheckError();
    return;
  }
  Advance();
}

void DumpTable::AppendRow(std::string& out, std::string_view textIntroducer) {
  out += '(';
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    if (i > 0) out += ',';
    if (rows_->IsNull(i))
      AppendDumpNull(out);
    else
      AppendDumpValue(out, rows_->Bytes(i), forms_[i], textIntroducer);
  }
  out += ')';
  ++rowsRead_;
  Advance();
}

std::int64_t DumpTable::RowCount() {
  // The rows not yet appended are fetched and counted but never written.
  for (; hasRow_; Advance()) ++rowsDropped_;
  return rowsRead_ + rowsDropped_;
}

void DumpTable::Advance() {
  hasRow_ = rows_->Next();
  // Running out of rows is not a failure; only a fetch that StreamedRows marks as failed sets
  // failed_.
  if (hasRow_ || !rows_->Failed()) return;
  failed_ = true;
  server_.CheckError();
}

}  // namespace kestrel::detail
