// TKestrelToWord's run: the document and its table, the header and the records cell by
// cell, the table format, the save, and the recovery after a failure.
#include <string>
#include <vector>

#include "automation.hpp"
#include "export/tkestexp_automation.hpp"
#include "export/tkestexp_run.hpp"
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
};

// True when the column description at `position` is that of a FLOAT or DOUBLE column.
bool IsFloating(const TKestrelQry& query, std::int64_t position) {
  if (!query.aStructure.IsArray() || position < 1) return false;
  const Array& descriptions = query.aStructure.AsArray();
  if (static_cast<std::size_t>(position) > descriptions.Len()) return false;
  const Value& description = descriptions.At(position);
  return description.IsArray() && description.AsArray().At(8).AsNumber().AsInt() >= kNotFixedDecimals;
}

// The text of one value in its cell: CLIP2STR through the picture, except that a FLOAT or
// DOUBLE value without a picture, and a number that its picture cannot hold (asterisks),
// take the shortest form that reads back as the same number.
std::string CellText(const Value& value, const TableColumn& column) {
  if (value.IsNumber()) {
    if (column.floating && IsBlank(column.list.picture.AsText())) return RoundTripText(value.AsNumber());
    std::string text = CLIP2STR(value, column.list.picture);
    if (!text.empty() && text.find_first_not_of('*') == std::string::npos) return RoundTripText(value.AsNumber());
    return text;
  }
  return CLIP2STR(value, column.list.picture);
}

// The state of one run.
class WordRun {
 public:
  WordRun(TKestrelToWord& exporter, const std::shared_ptr<TKestrelExport>& main, Value self)
      : exporter_(exporter), main_(main), query_(main->oQuery), self_(std::move(self)),
        header_(main->lAddHeader.AsLogical()), app_(exporter.oWord) {}

  // Steps 3 to 13: everything up to the save; errors break out.
  void Write() {
    Put(app_, "Visible", false);
    Put(app_, "DisplayAlerts", false);
    Put(app_, "ScreenUpdating", false);
    added_ = Invoke(Invoke(app_, "Documents"), "Add");
    const Value document = Invoke(app_, "ActiveDocument");
    if (main_->bOnStart) main_->bOnStart(self_);
    TakeColumns();
    const Value start = Invoke(document, "Range", {0, 0});
    table_ = Invoke(Invoke(document, "Tables"), "Add",
                    {start, query_->LastRec() + 1, static_cast<std::int64_t>(columns_.size())});
    if (header_) {
      std::int64_t position = 0;
      for (const TableColumn& column : columns_) Insert(exporter_.nRow, ++position, column.list.name);
    }
    ++exporter_.nRow;
    Rows();
    Invoke(table_, "AutoFormat", {kTableFormat});
    Put(app_, "DisplayAlerts", true);
    Put(app_, "ScreenUpdating", true);
    if (main_->bOnEnd) main_->bOnEnd(self_);
    Invoke(document, "SaveAs", {main_->cFileName});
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
    std::optional<detail::ExportRun> run = detail::ExportRun::Begin(exporter_, true);
    if (!run) return;
    columns_.reserve(run->columns.size());
    for (const detail::ExportColumn& column : run->columns) {
      if (column.position == 0 || !column.name.IsText()) {
        Fault("a name of the column list is no column of the result");
      }
      const bool floating = IsFloating(*query_, column.position);
      columns_.push_back({column, "_" + column.name.AsText(), floating});
    }
  }

  void Insert(std::int64_t row, std::int64_t column, const Value& text) {
    Invoke(Invoke(Invoke(table_, "Cell", {row, column}), "Range"), "InsertBefore", {text});
  }

  // Step 10: every record from the current one fills its row, cell by cell.
  void Rows() {
    Value fetched;
    while (!query_->Eof()) {
      std::int64_t position = 0;
      for (const TableColumn& column : columns_) {
        const Value* value = detail::RowValue(*query_, column.list, column.key, fetched);
        if (!value) Fault("a name of the column list has no entry in the row buffer");
        Insert(exporter_.nRow, ++position, Value(CellText(value ? *value : Value(), column)));
      }
      ++exporter_.nRow;
      if (main_->bOnRow) main_->bOnRow(self_, query_->RecNo());
      query_->Skip();
    }
  }

  TKestrelToWord& exporter_;
  std::shared_ptr<TKestrelExport> main_;
  std::shared_ptr<TKestrelQry> query_;
  Value self_;
  bool header_;
  Value app_;
  Value added_;     // the document the run added (Documents, Add)
  Value document_;  // the document written, once it was saved
  Value table_;
  std::vector<TableColumn> columns_;
};

}  // namespace

Value TKestrelToWord::Export() {
  const std::shared_ptr<TKestrelExport> main = Main();
  if (!main || !main->oQuery) return Value();
  nRow = 1;
  WordRun run(*this, main, Self());
  std::string extra;
  const bool written =
      Protect([&] { run.Write(); }, [&](const Error& error) { extra = detail::FailureExtra(error); });
  if (written) {
    run.Finish();
    return Value();
  }
  run.Recover();
  Report(kErrWordExport, extra);
  return Value();
}

}  // namespace kestrel
