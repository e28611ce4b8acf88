// TKestrelToExcel's run: the sheet's columns, the rows pasted in blocks through the
// clipboard, the totals, the save, and the recovery after a failure.
#include <algorithm>
#include <string>
#include <vector>

#include "automation.hpp"
#include "export/tkestexp_automation.hpp"
#include "export/tkestexp_excel_pictures.hpp"
#include "export/tkestexp_excel_values.hpp"
#include "export/tkestexp_run.hpp"
#include "export/utf8_conversion.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/error.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestexp_excel.hpp"
#include "kestrel/tkestqry.hpp"

namespace kestrel {

namespace {

using automation::Invoke;
using automation::Put;

constexpr std::size_t kBlockLength = 16000;  // a block is pasted once it is longer
constexpr int kEdgeBottom = 9;
constexpr int kLineContinuous = 1;
constexpr int kWeightMedium = -4138;
constexpr int kAlignRight = -4152;
constexpr std::int64_t kWidestColumn = 254;
constexpr std::int64_t kWidestColumnWidth = 255;  // the spreadsheet refuses a wider column

Value Fault(const std::string& description) { return detail::RunFault("TKESTRELTOEXCEL:EXPORT", description); }

std::size_t Characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string ReplaceAll(std::string text, char letter, const std::string& code) {
  std::string result;
  for (const char c : text) {
    if (c == letter) {
      result += code;
    } else {
      result.push_back(c);
    }
  }
  return result;
}

// One column of the run: its entry of the column list, its row-buffer key, and the
// description and type letter of the result column it names.
struct SheetColumn {
  detail::ExportColumn list;
  std::string key;
  Value description;
  std::string type;
  detail::Utf8Conversion utf8;  // of the column's texts
};

// The state of one run; the clipboard is closed when the run leaves it open.
class ExcelRun {
 public:
  ExcelRun(TKestrelToExcel& exporter, detail::ExportRun taken, Value self)
      : exporter_(exporter), run_(std::move(taken)), query_(run_.query), self_(std::move(self)),
        header_(exporter.lAddHeader.AsLogical()), app_(exporter.oExcel) {}
  ~ExcelRun() {
    if (clipboardHeld_) __CLOSECLIPBOARD();
  }
  ExcelRun(const ExcelRun&) = delete;
  ExcelRun& operator=(const ExcelRun&) = delete;

  // What the run took from the facade at its start.
  const detail::ExportRun& Taken() const { return run_; }

  // Everything up to the save: the workbook, its columns, rows and totals, the callbacks;
  // errors break out.
  void Write() {
    Put(app_, "DisplayAlerts", false);
    Put(app_, "ScreenUpdating", false);
    workbook_ = Invoke(Invoke(app_, "Workbooks"), "Add");
    sheet_ = Invoke(app_, "ActiveSheet");
    if (run_.onStart) run_.onStart(self_);
    TakeColumns();
    FormatColumns();
    if (header_) HeaderRow();
    exporter_.nCol = 0;
    __OPENCLIPBOARD(Invoke(app_, "Hwnd"));
    clipboardHeld_ = true;
    Rows();
    if (exporter_.lMakeTotals) Totals();
    Invoke(Cell(1, 1), "Select");
    if (run_.onEnd) run_.onEnd(app_, exporter_.nRow, exporter_.nCol);
    Put(app_, "ScreenUpdating", true);
    Invoke(workbook_, "SaveAs", {run_.main->cFileName});
  }

  // After a run that was written: close the workbook or end the application.
  void Finish() {
    if (exporter_.lOpened) {
      Invoke(workbook_, "Close");
    } else {
      Invoke(app_, "Quit");
    }
  }

  // After a failure: the clipboard closed, screen updating back on, the workbook closed
  // unsaved and the application ended when the run started it.
  void Recover() {
    if (clipboardHeld_) {
      clipboardHeld_ = false;
      __CLOSECLIPBOARD();
    }
    if (!app_.IsNil()) Put(app_, "ScreenUpdating", true);
    if (!workbook_.IsNil()) Invoke(workbook_, "Close", {false});
    if (!exporter_.lOpened && !app_.IsNil()) Invoke(app_, "Quit");
  }

 private:
  Value Cell(std::int64_t row, std::int64_t column) { return Invoke(sheet_, "Cells", {row, column}); }
  Value Block(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow, std::int64_t lastColumn) {
    return Invoke(sheet_, "Range", {Cell(firstRow, firstColumn), Cell(lastRow, lastColumn)});
  }
  void BoldRow(std::int64_t row) { Put(Invoke(Invoke(sheet_, "Rows", {row}), "Font"), "Bold", true); }
  void BottomLineOfSelection() {
    const Value edge = Invoke(Invoke(app_, "Selection"), "Borders", {kEdgeBottom});
    Put(edge, "LineStyle", kLineContinuous);
    Put(edge, "Weight", kWeightMedium);
  }

  void TakeColumns() {
    run_.TakeColumns(true);
    const detail::ResultUtf8 utf8(*query_);
    names_ = utf8.Names();
    for (const detail::ExportColumn& column : run_.columns) {
      if (column.position == 0 || !column.name.IsText()) Fault(detail::UnknownColumnText(column.name));
      columns_.push_back({column, "_" + column.name.AsText(), Value(), std::string(), utf8.Column(column.position)});
    }
  }

  // The header names and each sheet column's width and formats, from the description of
  // the result column it holds. A width is at most the spreadsheet's widest (255), which
  // a column of 253 or 254 characters or a longer name would pass.
  void FormatColumns() {
    const std::int64_t row = exporter_.nRow;
    for (SheetColumn& column : columns_) {
      const std::int64_t position = ++exporter_.nCol;
      column.description = detail::DescriptionAt(*query_, column.list.position);
      column.type = column.description.AsArray().At(9).AsText();
      if (header_) Put(Cell(row, position), "Value", names_.Converted(column.list.name));
      const Value sheetColumn = Invoke(sheet_, "Columns", {position});
      const std::int64_t width = query_->FieldLen(column.list.position);
      if (width < 255) {
        const std::int64_t wanted =
            std::max<std::int64_t>(static_cast<std::int64_t>(Characters(column.list.name.AsText())), width + 2);
        Put(sheetColumn, "ColumnWidth", std::min(wanted, kWidestColumnWidth));
      }
      if (column.type == "N") {
        Put(sheetColumn, "NumberFormat", CLP2XLNUMPIC(column.list.picture));
        Put(sheetColumn, "HorizontalAlignment", kAlignRight);
      } else if (column.type == "D") {
        Put(sheetColumn, "NumberFormat", DateFormatOf(column.list.picture));
        Put(sheetColumn, "HorizontalAlignment", kAlignRight);
      } else if (column.type == "M" || width > kWidestColumn) {
        Put(sheetColumn, "ColumnWidth", kWidestColumn);
        Put(sheetColumn, "WrapText", true);
      }
    }
  }

  std::string DateFormatOf(const Value& picture) const {
    std::string format = Lower(picture.IsText() ? picture.AsText() : DateFormat());
    format = ReplaceAll(std::move(format), 'y', exporter_.cxyearformat.AsText());
    format = ReplaceAll(std::move(format), 'm', exporter_.cxmonthformat.AsText());
    return ReplaceAll(std::move(format), 'd', exporter_.cxdayformat.AsText());
  }

  void HeaderRow() {
    BoldRow(exporter_.nRow);
    Invoke(Block(exporter_.nRow, 1, exporter_.nRow, exporter_.nCol), "Select");
    BottomLineOfSelection();
    ++exporter_.nRow;
  }

  // Every record from the current one joins the block; a block longer than 16,000 bytes
  // is pasted.
  void Rows() {
    blockRow_ = exporter_.nRow;
    block_.reserve(kBlockLength * 2);
    Value fetched;
    while (!query_->Eof()) {
      for (const SheetColumn& column : columns_) {
        const Value* value = detail::RowValue(*query_, column.list, column.key, fetched);
        if (!value) Fault("a name of the column list has no entry in the row buffer");
        AppendValue(*value, column);
        block_.push_back('\t');
      }
      block_.append("\r\n");
      ++exporter_.nRow;
      if (block_.size() > kBlockLength) PasteBlock();
      if (run_.onRow) run_.onRow(query_->RecNo(), self_);
      exporter_.nCol = 0;
      query_->Skip();
    }
    if (block_.find_first_not_of(" \t\r\n") != std::string::npos) PasteBlock();
    if (!pasted_) {
      clipboardHeld_ = false;
      __CLOSECLIPBOARD();
    }
  }

  void AppendValue(const Value& value, const SheetColumn& column) {
    switch (value.kind()) {
      case Kind::Number: block_.append(detail::ExcelNumberText(value.AsNumber(), column.description)); return;
      case Kind::Logical: {
        const Value& word = value.AsLogical() ? exporter_.cxlTrue : exporter_.cxlFalse;
        if (!word.IsText()) Fault("the spreadsheet's language has no word for a logical value");
        detail::AppendPastedText(block_, word.AsText());
        return;
      }
      case Kind::Date: block_.append(detail::ExcelDateText(value.AsDate())); return;
      case Kind::Text:
        if (column.utf8.Converts()) {
          detail::AppendPastedText(block_, column.utf8.Of(value.AsText()));
        } else {
          detail::AppendPastedText(block_, value.AsText());
        }
        return;
      default: Fault("a value of column " + column.list.name.AsText() + " is no text, number, date or logical value");
    }
  }

  // Places the block on the clipboard and pastes it at its first row. A clipboard that
  // does not take the block (another thread or program holds it open) fails the run: the
  // sheet would paste whatever the clipboard holds instead of the rows.
  void PasteBlock() {
    const bool placed = __OPENCLIPBOARD() && __EMPTYCLIPBOARD() && __SETCLIPBOARDDATA(block_);
    __CLOSECLIPBOARD();
    clipboardHeld_ = false;
    if (!placed) Fault("the clipboard did not take the rows to paste: another program holds it open");
    pasted_ = true;
    Invoke(Cell(blockRow_, 1), "Select");
    Invoke(sheet_, "Paste");
    __OPENCLIPBOARD();
    __EMPTYCLIPBOARD();
    __CLOSECLIPBOARD();
    block_.clear();
    blockRow_ = exporter_.nRow;
  }

  // The totals row under the records. Over no records the sum of each "N"
  // column is 0: a formula would take in the header row and the totals cell itself, or
  // a row above the sheet's first.
  void Totals() {
    const std::int64_t row = exporter_.nRow;
    const std::int64_t count = static_cast<std::int64_t>(columns_.size());
    const std::int64_t firstRecordRow = header_ ? 2 : 1;
    const bool anyRecord = row > firstRecordRow;
    exporter_.nCol = 0;
    BoldRow(row);
    if (row > 1) {
      Invoke(Block(row - 1, 1, row - 1, count), "Select");
      BottomLineOfSelection();
    }
    for (const SheetColumn& column : columns_) {
      const std::int64_t position = ++exporter_.nCol;
      if (column.type != "N") continue;
      if (!anyRecord) {
        Put(Cell(row, position), "Value", 0);
        continue;
      }
      const Value address = Invoke(Block(firstRecordRow, position, row - 1, position), "Address", {false, false});
      if (!exporter_.cxlSum.IsText()) Fault("the spreadsheet's language has no sum function");
      Put(Cell(row, position), "Formula", "=" + exporter_.cxlSum.AsText() + address.AsText() + ")");
    }
  }

  TKestrelToExcel& exporter_;
  detail::ExportRun run_;
  std::shared_ptr<TKestrelQry> query_;
  Value self_;
  bool header_;
  Value app_;
  Value workbook_;
  Value sheet_;
  std::vector<SheetColumn> columns_;
  detail::Utf8Conversion names_;  // of the column names
  std::string block_;
  std::int64_t blockRow_ = 1;
  bool clipboardHeld_ = false;
  bool pasted_ = false;
};

}  // namespace

Value TKestrelToExcel::Export() {
  std::optional<detail::ExportRun> taken = detail::ExportRun::Take(*this);
  if (!taken) return Value();
  nRow = 1;
  nCol = 0;
  ExcelRun run(*this, std::move(*taken), Self());
  detail::WriteOrRecover(run, [&](const std::string& extra) { Report(kErrSpreadsheetExport, extra); });
  return Value();
}

}  // namespace kestrel
