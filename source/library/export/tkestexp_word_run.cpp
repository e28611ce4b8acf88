// TKestrelToWord's run: the document and its table, the header and the records cell by
// cell, the table format, the save, and the recovery after a failure.
#include <string>
#include <vector>

#include "automation.hpp"
#include "export/tkestexp_automation.hpp"
#include "export/tkestexp_run.hpp"
#include "export/utf8_conversion.hpp"
#include "kestrel/error.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestexp_word.hpp"
#include "kestrel/tkestqry.hpp"

namespace kestrel {

namespace {

using automation::Invoke;
using automation::Put;

constexpr int kTableFormat = 36;
constexpr std::int64_t kNotFixedDecimals = 31;  // FLOAT and DOUBLE columns

Value Fault(const std::string& description) { return detail::RunFault("TKESTRELTOWORD:EXPORT", description); }

// One column of the run: its entry of the column list, its row-buffer key, and whether it
// is a FLOAT or DOUBLE column.
struct TableColumn {
  detail::ExportColumn list;
  std::string key;
  bool floating = false;
  detail::Utf8Conversion utf8;  // of the column's texts
};

// True when the column description at `position` is that of a FLOAT or DOUBLE column.
bool IsFloating(const TKestrelQry& query, std::int64_t position) {
  if (!query.aStructure.IsArray() || position < 1) return false;
  const Array& descriptions = query.aStructure.AsArray();
  if (static_cast<std::size_t>(position) > descriptions.Len()) return false;
  const Value& description = descriptions.At(position);
  return description.IsArray() && description.AsArray().At(8).AsNumber().AsInt() >= kNotFixedDecimals;
}

// The text of one value in its cell: its file text through the picture, except that a FLOAT or
// DOUBLE value without a picture, and a number that its picture cannot hold (asterisks),
// take the shortest form that reads back as the same number.
std::string CellText(const Value& value, const TableColumn& column) {
  if (value.IsNumber() && column.floating && IsBlank(column.list.picture.AsText())) return RoundTripText(value.AsNumber());
  std::string text;
  detail::AppendFileText(text, value, column.list.picture);
  if (value.IsNumber() && !text.empty() && text.find_first_not_of('*') == std::string::npos) {
    return RoundTripText(value.AsNumber());
  }
  return text;
}

// The state of one run.
class WordRun {
 public:
  WordRun(TKestrelToWord& exporter, detail::ExportRun taken, Value self)
      : exporter_(exporter), run_(std::move(taken)), query_(run_.query), self_(std::move(self)),
        header_(run_.main->lAddHeader.AsLogical()), app_(exporter.oWord) {}

  // What the run took from the facade at its start.
  const detail::ExportRun& Taken() const { return run_; }

  // Everything up to the save: the document, its table, header and records, the table
  // format, the callbacks; errors break out.
  void Write() {
    Put(app_, "Visible", false);
    Put(app_, "DisplayAlerts", false);
    Put(app_, "ScreenUpdating", false);
    added_ = Invoke(Invoke(app_, "Documents"), "Add");
    const Value document = Invoke(app_, "ActiveDocument");
    if (run_.onStart) run_.onStart(self_);
    TakeColumns();
    const Value start = Invoke(document, "Range", {0, 0});
    table_ = Invoke(Invoke(document, "Tables"), "Add",
                    {start, query_->LastRec() + 1, static_cast<std::int64_t>(columns_.size())});
    if (header_) {
      std::int64_t position = 0;
      for (const TableColumn& column : columns_) Insert(exporter_.nRow, ++position, names_.Converted(column.list.name));
    }
    ++exporter_.nRow;
    Rows();
    Invoke(table_, "AutoFormat", {kTableFormat});
    Put(app_, "DisplayAlerts", true);
    Put(app_, "ScreenUpdating", true);
    if (run_.onEnd) run_.onEnd(self_);
    Invoke(document, "SaveAs", {run_.main->cFileName});
    document_ = document;
  }

  // After a run that was written: close the document or end the word processor.
  void Finish() {
    if (exporter_.lOpened) {
      Invoke(document_, "Close");
    } else {
      Invoke(app_, "Quit");
    }
  }

  // After a failure: alerts and screen updating back on, the document closed unsaved and
  // the word processor ended when the run started it.
  void Recover() {
    if (!app_.IsNil()) {
      Put(app_, "DisplayAlerts", true);
      Put(app_, "ScreenUpdating", true);
    }
    if (!added_.IsNil()) Invoke(added_, "Close", {false});
    if (!exporter_.lOpened && !app_.IsNil()) Invoke(app_, "Quit");
  }

 private:
  void TakeColumns() {
    run_.TakeColumns(true);
    columns_.reserve(run_.columns.size());
    const detail::ResultUtf8 utf8(*query_);
    names_ = utf8.Names();
    for (const detail::ExportColumn& column : run_.columns) {
      if (column.position == 0 || !column.name.IsText()) Fault(detail::UnknownColumnText(column.name));
      const bool floating = IsFloating(*query_, column.position);
      columns_.push_back({column, "_" + column.name.AsText(), floating, utf8.Column(column.position)});
    }
  }

  void Insert(std::int64_t row, std::int64_t column, const Value& text) {
    Invoke(Invoke(Invoke(table_, "Cell", {row, column}), "Range"), "InsertBefore", {text});
  }

  // Every record from the current one fills its row, cell by cell.
  void Rows() {
    Value fetched;
    while (!query_->Eof()) {
      std::int64_t position = 0;
      for (const TableColumn& column : columns_) {
        const Value* value = detail::RowValue(*query_, column.list, column.key, fetched);
        if (!value) Fault("a name of the column list has no entry in the row buffer");
        Insert(exporter_.nRow, ++position, Value(CellText(value ? column.utf8.Converted(*value) : Value(), column)));
      }
      ++exporter_.nRow;
      if (run_.onRow) run_.onRow(self_, query_->RecNo());
      query_->Skip();
    }
  }

  TKestrelToWord& exporter_;
  detail::ExportRun run_;
  std::shared_ptr<TKestrelQry> query_;
  Value self_;
  bool header_;
  Value app_;
  Value added_;     // the document the run added (Documents, Add)
  Value document_;  // the document written, once it was saved
  Value table_;
  std::vector<TableColumn> columns_;
  detail::Utf8Conversion names_;  // of the column names
};

}  // namespace

Value TKestrelToWord::Export() {
  std::optional<detail::ExportRun> taken = detail::ExportRun::Take(*this);
  if (!taken) return Value();
  nRow = 1;
  WordRun run(*this, std::move(*taken), Self());
  detail::WriteOrRecover(run, [&](const std::string& extra) { Report(kErrWordExport, extra); });
  return Value();
}

}  // namespace kestrel
