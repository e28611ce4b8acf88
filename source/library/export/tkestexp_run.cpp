/*
 * Builds the state every export run shares. Take copies the facade's query, column list, pictures
 * and callbacks, and TakeColumns then resolves the list to result positions and fits the pictures,
 * so it must come before any value is read. Values are read through AppendFormatted or RowValue,
 * which choose between lookup by name and by position. RunOutput keeps the opened file in the
 * exporter's hFile while the run lasts.
 */
#include "export/tkestexp_run.hpp"

#include <algorithm>
#include <utility>

#include "kestrel/error_codes.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

namespace {

// The names of the result columns, by position from 1 (element 0 unused).
std::vector<std::string> ResultNames(const TKestrelQry& query) {
  // Starts with one empty entry so that an index equals a result position; a description that is
  // not an array still adds "", keeping later positions aligned.
  std::vector<std::string> names(1);
  if (!query.aStructure.IsArray()) return names;
  for (const Value& description : query.aStructure.AsArray()) {
    const Value& name = description.IsArray() ? description.AsArray().At(1) : Value();
    names.push_back(name.IsText() ? name.AsText() : std::string());
  }
  return names;
}

// The first result column after `after` with the name of that column (letter case aside);
// 0 when none.
std::int64_t NextOfSameName(const std::vector<std::string>& names, std::int64_t after) {
  // Example: names {"", "id", "ID", "x"} with after = 1 gives 2; with after = 2 it gives 0.
  const std::string& name = names[static_cast<std::size_t>(after)];
  for (std::size_t position = static_cast<std::size_t>(after) + 1; position < names.size(); ++position) {
    if (EqualsNoCase(names[position], name)) return static_cast<std::int64_t>(position);
  }
  return 0;
}

bool TakenBefore(const std::vector<ExportColumn>& columns, std::size_t index, std::int64_t position) {
  for (std::size_t i = 0; i < index; ++i) {
    if (columns[i].position == position) return true;
  }
  return false;
}

// The facade's names, or every result column in result order (their positions known
// without a lookup). A name repeated in the list takes the next result column of its name
// while there is one. The names are in `columns` before the first lookup, so that a lookup
// that breaks out leaves its name as the first without a position.
void ColumnList(const Value& aColumns, TKestrelQry& query, std::vector<ExportColumn>& columns) {
  const std::vector<std::string> names = ResultNames(query);
  columns.clear();
  if (aColumns.IsArray() && !aColumns.AsArray().Empty()) {
    columns.reserve(aColumns.AsArray().Len());
    for (const Value& name : aColumns.AsArray()) columns.push_back({name, 0, Value()});
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::int64_t position = query.FieldPos(columns[i].name);
      // Example: list {"x", "x", "x"} over a result with x at 2 and 5. The first entry gets 2, the
      // second moves on to 5, and the third finds 2 and 5 both taken and no further x, so it keeps
      // 5.
      while (position != 0 && TakenBefore(columns, i, position)) {
        const std::int64_t next = NextOfSameName(names, position);
        if (next == 0) break;
        position = next;
      }
      columns[i].position = position;
    }
  } else {
    // names always holds at least its unused element 0, so this count never wraps below zero.
    columns.reserve(names.size() - 1);
    for (std::size_t position = 1; position < names.size(); ++position) {
      columns.push_back({Value(names[position]), static_cast<std::int64_t>(position), Value()});
    }
  }
  for (ExportColumn& column : columns) {
    // In the example above, the entry at 2 reads by position because column 5 shares its name; the
    // entry at 5 reads by name.
    column.readsFetchedRow = column.position != 0 && NextOfSameName(names, column.position) != 0;
  }
}

// One picture per column, from the facade's array fitted to the column list.
void FitPictures(const Value& aPictures, std::vector<ExportColumn>& columns) {
  if (!aPictures.IsArray()) return;
  Array pictures = aPictures.AsArray();
  // Resized to the column count so that the 1-based index below stays in range; pictures beyond
  // the list are dropped.
  if (pictures.Len() != columns.size()) pictures.Resize(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].picture = pictures[i + 1];
}

}  // namespace

std::optional<ExportRun> ExportRun::Take(const TKestrelExport& exporter) {
  std::shared_ptr<TKestrelExport> main = exporter.Main();
  // Yields no run when there is no facade or the facade has no query.
  if (!main || !main->oQuery) return std::nullopt;
  std::shared_ptr<TKestrelQry> query = main->oQuery;
  return ExportRun{main, std::move(query), main->aColumns, main->aPictures, main->bOnRow, main->bOnStart,
                   main->bOnEnd, {}};
}

std::optional<ExportRun> ExportRun::Begin(const TKestrelExport& exporter, bool withPictures) {
  std::optional<ExportRun> run = Take(exporter);
  if (run) run->TakeColumns(withPictures);
  return run;
}

void ExportRun::TakeColumns(bool withPictures) {
  ColumnList(columnList, *query, columns);
  if (withPictures) FitPictures(pictures, columns);
}

const ExportColumn* ExportRun::UnknownColumn() const {
  const auto unknown = std::find_if(columns.begin(), columns.end(),
                                    [](const ExportColumn& column) { return column.position == 0; });
  return unknown == columns.end() ? nullptr : &*unknown;
}

std::string ExportRun::FormattedValue(const ExportColumn& column) const {
  std::string text;
  AppendFormatted(column, text);
  return text;
}

void ExportRun::AppendFormatted(const ExportColumn& column, std::string& out) const {
  if (column.position == 0) return;
  // By name the row buffer gives the later column's value for a duplicated name, so such columns
  // are read by position.
  const Value value = query->FieldGet(column.readsFetchedRow ? Value(column.position) : column.name);
  AppendFileText(out, value, column.picture);
}

void AppendFileText(std::string& out, const Value& value, const Value& picture) {
  AppendCLIP2STR(out, value, picture, YearDigits::Four);
}

const Value* RowValue(TKestrelQry& query, const ExportColumn& column, const std::string& key, Value& fetched) {
  // For a fetched-row column the result lives in the caller's `fetched`, so the pointer is valid
  // only while that value is.
  if (!column.readsFetchedRow) return query.hRow.Find(key);
  fetched = query.FieldGet(Value(column.position));
  return &fetched;
}

void ReportThrough(const std::shared_ptr<TKestrelQry>& query, int code, const Value& cExtra) {
  // A query without a server also falls back to KESTREL_DEFERROR.
  if (query && query->oServer) {
    query->oServer->ReportInternal(code, cExtra);
  } else {
    KESTREL_DEFERROR(nullptr, code, true, cExtra);
  }
}

RunOutput::RunOutput(TKestrelExport& exporter, const std::shared_ptr<TKestrelQry>& query, const Value& cFileName,
                     OutputFile::Mode mode)
    : exporter_(exporter) {
  // Cleared first, so a failed open leaves hFile nil rather than an earlier handle.
  exporter_.hFile = Value();
  std::string failure;
  std::unique_ptr<OutputFile> file = OutputFile::Open(cFileName.AsText(), mode, failure);
  if (!file) {
    // held_ stays nil here, so the destructor has nothing to close or reset.
    ReportThrough(query, kErrExportFile, failure);
    return;
  }
  held_ = FileHandle(std::move(file));
  exporter_.hFile = held_;
}

RunOutput::~RunOutput() {
  if (OutputFile* file = OpenOutputFile(held_)) file->Close();
  // hFile is reset only while it still holds this run's handle, so a handle put there later is
  // left in place.
  if (!held_.IsNil() && exporter_.hFile == held_) exporter_.hFile = Value();
}

}  // namespace kestrel::detail
