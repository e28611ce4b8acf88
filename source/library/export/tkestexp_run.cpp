#include "export/tkestexp_run.hpp"

#include <algorithm>
#include <utility>

#include "kestrel/error_codes.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

namespace {

// The facade's names, or every result column in result order (their positions known
// without a lookup). The names are in `columns` before the first lookup, so that a lookup
// that breaks out leaves its name as the first without a position.
void ColumnList(const Value& aColumns, TKestrelQry& query, std::vector<ExportColumn>& columns) {
  columns.clear();
  if (aColumns.IsArray() && !aColumns.AsArray().Empty()) {
    columns.reserve(aColumns.AsArray().Len());
    for (const Value& name : aColumns.AsArray()) columns.push_back({name, 0, Value()});
    for (ExportColumn& column : columns) column.position = query.FieldPos(column.name);
  } else if (query.aStructure.IsArray()) {
    std::int64_t position = 0;
    for (const Value& description : query.aStructure.AsArray()) {
      const Value name = description.IsArray() ? description.AsArray().At(1) : Value();
      columns.push_back({name, ++position, Value()});
    }
  }
}

// One picture per column, from the facade's array fitted to the column list.
void FitPictures(const Value& aPictures, std::vector<ExportColumn>& columns) {
  if (!aPictures.IsArray()) return;
  Array pictures = aPictures.AsArray();
  if (pictures.Len() != columns.size()) pictures.Resize(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].picture = pictures[i + 1];
}

}  // namespace

std::optional<ExportRun> ExportRun::Take(const TKestrelExport& exporter) {
  std::shared_ptr<TKestrelExport> main = exporter.Main();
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
  if (column.position != 0) AppendFileText(out, query->FieldGet(column.name), column.picture);
}

void AppendFileText(std::string& out, const Value& value, const Value& picture) {
  AppendCLIP2STR(out, value, picture, YearDigits::Four);
}

void ReportThrough(const std::shared_ptr<TKestrelQry>& query, int code, const Value& cExtra) {
  if (query && query->oServer) {
    query->oServer->ReportInternal(code, cExtra);
  } else {
    KESTREL_DEFERROR(nullptr, code, true, cExtra);
  }
}

RunOutput::RunOutput(TKestrelExport& exporter, const std::shared_ptr<TKestrelQry>& query, const Value& cFileName,
                     OutputFile::Mode mode)
    : exporter_(exporter) {
  exporter_.hFile = Value();
  std::string failure;
  std::unique_ptr<OutputFile> file = OutputFile::Open(cFileName.AsText(), mode, failure);
  if (!file) {
    ReportThrough(query, kErrExportFile, failure);
    return;
  }
  held_ = FileHandle(std::move(file));
  exporter_.hFile = held_;
}

RunOutput::~RunOutput() {
  if (OutputFile* file = OpenOutputFile(held_)) file->Close();
  if (!held_.IsNil() && exporter_.hFile == held_) exporter_.hFile = Value();
}

}  // namespace kestrel::detail
