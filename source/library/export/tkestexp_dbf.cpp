// TKestrelToDbf: the DBF exporter.
#include "kestrel/tkestexp_dbf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/dbf_table.hpp"
#include "kestrel/error.hpp"
#include "kestrel/random.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "export/tkestexp_run.hpp"
#include "export/utf8_conversion.hpp"
#include "result_access.hpp"

namespace kestrel {

namespace {

constexpr std::size_t kWidestElement = 6;

// "TEMP" and a number from 100 to 999 in four digits: a real number drawn from 100 to 999,
// rounded to two decimals and then to a whole number.
std::string DrawAlias() {
  const double drawn = std::round(std::round(RandomNumber(100, 999) * 100) / 100);
  char alias[16];
  std::snprintf(alias, sizeof alias, "TEMP%04d", static_cast<int>(drawn));
  return alias;
}

// One field of the table and where its values come from.
struct DbfColumn {
  dbf::FieldSpec spec;
  std::string key;                   // the column's key in the row buffer
  const detail::ExportColumn* from;  // its entry in the run's column list
  detail::Utf8Conversion utf8;       // of the column's texts
};

bool IsTextField(const dbf::FieldSpec& spec) { return spec.type == "C" || spec.type == "T"; }

// Widens every text field whose texts are converted to UTF-8 to the bytes of its widest
// converted value among the result's rows (a character may take more bytes in UTF-8 than
// in the connection's set).
void WidenConvertedTexts(const TKestrelQry& query, std::vector<DbfColumn>& columns) {
  std::vector<std::size_t> converted;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].utf8.Converts() && IsTextField(columns[i].spec)) converted.push_back(i);
  }
  if (converted.empty()) return;
  result_access::RowBytes bytes;
  std::string text;
  for (std::uint64_t row = 0; result_access::FetchRowBytes(query.hResult, row, bytes); ++row) {
    for (const std::size_t i : converted) {
      const auto at = static_cast<std::size_t>(columns[i].from->position - 1);
      if (at >= bytes.values.size()) continue;
      text.clear();
      columns[i].utf8.Append(text, bytes.values[at]);
      columns[i].spec.width = std::max(columns[i].spec.width, static_cast<std::int64_t>(text.size()));
    }
  }
}

// The field of the result column that `source` names, from its description.
DbfColumn ColumnField(TKestrelQry& query, const detail::ExportColumn& source) {
  const std::int64_t position = source.position;
  const Array& description = query.aStructure.AsArray().At(position).AsArray();
  DbfColumn column{{}, {}, &source, {}};
  column.spec.name = description.At(1).AsText();
  column.spec.type = description.At(9).AsText();
  column.spec.width = description.At(5).AsNumber().AsInt();
  column.spec.decimals = description.At(8).AsNumber().AsInt();
  const std::int64_t widest = description.At(kWidestElement).AsNumber().AsInt();
  if (IsTextField(column.spec)) {
    // Widths of texts are characters; a field needs the bytes of its widest UTF-8 value.
    column.spec.width = std::max(query.FieldLen(Value(position)), widest);
  } else if (column.spec.type == "N") {
    // A column's defined width may leave out a sign or a leading zero its values carry
    // (-0.5 in a DECIMAL(1,1), -1234567.125 in a DOUBLE(10,3)): the field holds the widest.
    column.spec.width = std::max(column.spec.width, widest);
  }
  column.key = "_" + column.spec.name;
  return column;
}

// The fields of the run's columns, each with the conversion of its texts to UTF-8 (the
// table's code page).
std::vector<DbfColumn> FieldList(const detail::ExportRun& run) {
  std::vector<DbfColumn> columns;
  columns.reserve(run.columns.size());
  const detail::ResultUtf8 utf8(*run.query);
  for (const detail::ExportColumn& column : run.columns) {
    if (column.position <= 0) continue;
    columns.push_back(ColumnField(*run.query, column));
    columns.back().utf8 = utf8.Column(column.position);
  }
  WidenConvertedTexts(*run.query, columns);
  return columns;
}

// Appends a record to the table of `area` and writes the current row's values into it.
// False when the record could not be written to the files: the append or a memo's write
// failed (the table layer reported why, to the handler in force). A value that does not
// suit its field is reported by the layer and the record goes on.
bool WriteRecord(int area, const std::vector<DbfColumn>& columns, TKestrelQry& query) {
  if (!dbf::AppendBlank(area)) return false;
  bool writeFailed = false;
  const ErrorHandler outer = CurrentErrorHandler();
  const ErrorHandlerScope watch([&](const Error& error) {
    writeFailed = writeFailed || (error.subSystem == "DBF" && error.subCode == dbf::kDbfWrite);
    return outer(error);
  });
  Value fetched;
  for (std::size_t i = 0; i < columns.size() && !writeFailed; ++i) {
    const Value* value = detail::RowValue(query, *columns[i].from, columns[i].key, fetched);
    dbf::PutField(area, static_cast<std::int64_t>(i + 1), value ? columns[i].utf8.Converted(*value) : Value());
  }
  return !writeFailed;
}

// Gives up the table `file` that the run created, after a failure reported once already:
// closes it when it is open in `area` (0: it is not) and erases its files without a second
// report, so neither the records written before the failure nor a memo or code-page file
// of theirs pass for the export.
void AbandonTable(int area, const std::string& file) {
  const ErrorHandlerScope quiet([](const Error&) { return Value(); });
  if (area != 0) dbf::CloseArea(area);
  dbf::EraseTable(file);
}

// The work areas whose tables DBF export runs are writing now: a run's callback may start
// another run meanwhile.
std::vector<int>& AreasBeingWritten() {
  static std::vector<int> areas;
  return areas;
}

bool IsBeingWritten(int area) {
  const std::vector<int>& areas = AreasBeingWritten();
  return std::find(areas.begin(), areas.end(), area) != areas.end();
}

// Marks a run's work area as being written for the length of the run.
class AreaBeingWritten {
 public:
  explicit AreaBeingWritten(int area) : area_(area) {
    if (area_ != 0) AreasBeingWritten().push_back(area_);
  }
  ~AreaBeingWritten() {
    std::vector<int>& areas = AreasBeingWritten();
    if (area_ == 0) return;
    areas.erase(std::find(areas.begin(), areas.end(), area_));
  }
  AreaBeingWritten(const AreaBeingWritten&) = delete;
  AreaBeingWritten& operator=(const AreaBeingWritten&) = delete;

 private:
  int area_;
};

// Opens `file` under `alias` in the current work area; when a run in progress writes its
// table there, in the lowest free area instead, the current area staying current. The
// area it opened the table in; 0 (reported) when it could not.
int OpenTable(const std::string& file, const std::string& alias) {
  const int current = dbf::CurrentArea();
  if (!IsBeingWritten(current)) return dbf::UseTable(file, alias) ? current : 0;
  const int free = dbf::FreeArea();
  if (free == 0) {
    const std::string operation = "use \"" + file + "\" as \"" + alias + "\"";
    RaiseError(Error("DBF", dbf::kDbfNoTable, "every work area holds a table", operation));
    return 0;
  }
  dbf::SelectArea(free);
  const bool opened = dbf::UseTable(file, alias);
  dbf::SelectArea(current);
  return opened ? free : 0;
}

}  // namespace

std::shared_ptr<TKestrelToDbf> TKestrelToDbf::New(const std::shared_ptr<TKestrelExport>& oMain) {
  std::shared_ptr<TKestrelToDbf> exporter(new TKestrelToDbf());
  exporter->oMain = oMain;
  exporter->cAlias = DrawAlias();
  const std::string name = oMain->cFileName.IsText() ? oMain->cFileName.AsText() : std::string();
  if (Lower(name).find(".dbf") == std::string::npos) oMain->cFileName = name + ".dbf";
  return exporter;
}

Value TKestrelToDbf::Export() {
  std::optional<detail::ExportRun> run = detail::ExportRun::Begin(*this, false);
  if (!run) return Value();
  TKestrelQry& query = *run->query;
  if (cDriver.IsNil()) cDriver = "DBFNTX";
  const Value self = Self();
  if (run->onStart) run->onStart(self);
  const std::vector<DbfColumn> columns = FieldList(*run);
  if (!leftOpen_.empty() && dbf::AreaOf(leftOpen_) == leftOpenArea_) dbf::CloseArea(leftOpenArea_);
  leftOpen_.clear();
  std::vector<dbf::FieldSpec> specs;
  specs.reserve(columns.size());
  for (const DbfColumn& column : columns) specs.push_back(column.spec);
  const std::string alias = cAlias.IsText() ? cAlias.AsText() : std::string();
  const std::string file = run->main->cFileName.AsText();  // a callback may set another
  int area = 0;
  if (dbf::CreateTable(file, specs, cDriver.AsText())) {
    area = OpenTable(file, alias);
    if (area != 0) {
      leftOpen_ = alias;
      leftOpenArea_ = area;
    } else {  // an alias in use elsewhere, no free area: the empty table made for the run is no export
      AbandonTable(0, file);
    }
  }
  const AreaBeingWritten writing(area);
  while (!query.Eof()) {
    if (area != 0 && !WriteRecord(area, columns, query)) {
      AbandonTable(area, file);
      leftOpen_.clear();
      area = 0;
    }
    if (run->onRow) run->onRow(self, query.RecNo());
    query.Skip();
  }
  if (area != 0 && !dbf::CommitArea(area)) {  // the table stays open with every record on disk
    AbandonTable(area, file);
    leftOpen_.clear();
  }
  if (run->onEnd) run->onEnd(self);
  return Value();
}

Value TKestrelToDbf::Write(const Value&, const Value&) { return Value(); }

Value TKestrelToDbf::Close() { return Value(); }

const MethodTable& TKestrelToDbf::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    using T = TKestrelToDbf;
    MethodTable t("TKestrelToDbf", base);
    t.Member<&T::cDriver>("cDriver");
    t.Member<&T::cAlias>("cAlias");
    t.Method<&T::Export>("Export");
    t.Method<&T::Write>("Write");
    t.Method<&T::Close>("Close");
    return t;
  }(&TKestrelExport::Methods());
  return table;
}

}  // namespace kestrel
