/*
 * Implements the members of the spreadsheet objects: workbook collection, workbook, worksheet,
 * range, font, edge line and language settings. Each class's Methods builds one static
 * MethodTable, chained to AutomationObject's table, that maps member names to lambdas; a name with
 * a leading "_" is the assignment handler of the member without it. Worksheets hand out ranges
 * that hold a Block of row and column bounds over the shared WorkbookData. Range, font and border
 * members read the block's top-left cell and write every cell of the block through
 * Sheet::ChangeFormat. Bad arguments go to Fail or to argument helpers and give an empty Value.
 */
#include "excel_objects.hpp"

#include <cmath>
#include <cstdio>
#include <utility>

#include "automation_failure.hpp"
#include "excel_language.hpp"
#include "excel_local_words.hpp"
#include "excel_paste.hpp"
#include "excel_workbook_file.hpp"
#include "saved_file.hpp"
#include "kestrel/date.hpp"

namespace kestrel::automation::excel {

namespace {

// The most cells one Value or Formula assignment writes.
constexpr std::int64_t kMaxAssignedCells = 1 << 20;

// Holds the reader that SetClipboardReader installs; it starts null, so Paste fails until a reader
// is set.
ClipboardReader& Reader() {
  static ClipboardReader reader = nullptr;
  return reader;
}

// Bijective base 26 with no zero digit: 28 takes 'A'+(27%26)='B', then column becomes 27/26=1 and
// gives 'A', so the result is "AB". A column of 0 or less gives "".
std::string ColumnLetters(std::int64_t column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

// A "$" goes before the letters when the column is absolute and before the number when the row is
// absolute: row 3, column 2, both absolute gives "$B$3".
std::string CellAddress(std::int64_t row, std::int64_t column, bool rowAbsolute, bool columnAbsolute) {
  return (columnAbsolute ? "$" : "") + ColumnLetters(column) + (rowAbsolute ? "$" : "") + std::to_string(row);
}

// Whole-column blocks are written as letters only ("B:C") and whole-row blocks as numbers only
// ("2:5"). A single cell has no ":" part; Block{1,2,10,3} with no "$" gives "B1:C10".
std::string BlockAddress(const Block& b, bool rowAbsolute, bool columnAbsolute) {
  const std::string r = rowAbsolute ? "$" : "", c = columnAbsolute ? "$" : "";
  if (b.WholeColumns()) return c + ColumnLetters(b.firstColumn) + ":" + c + ColumnLetters(b.lastColumn);
  if (b.WholeRows()) return r + std::to_string(b.firstRow) + ":" + r + std::to_string(b.lastRow);
  std::string address = CellAddress(b.firstRow, b.firstColumn, rowAbsolute, columnAbsolute);
  if (b.lastRow != b.firstRow || b.lastColumn != b.firstColumn) {
    address += ":" + CellAddress(b.lastRow, b.lastColumn, rowAbsolute, columnAbsolute);
  }
  return address;
}

// The value a cell reads as.
Value CellValue(const Cell* cell) {
  // A cell that FindCell does not find reads as an empty Value.
  if (!cell) return Value();
  switch (cell->kind) {
    case CellKind::Number:
    // A date cell reads back as its serial day number, not as a date.
    case CellKind::Date: return Value(cell->number);
    case CellKind::Logical: return Value(cell->logical);
    case CellKind::Text: return Value(cell->text);
    // Formula text is stored without its "=", so reading puts it back.
    case CellKind::Formula: return Value("=" + cell->text);
    case CellKind::Empty: break;
  }
  return Value();
}

// Stores `value` into `cell` as its kind; false for a kind no cell holds.
bool StoreValue(Cell& cell, const Value& value) {
  // Cleared first so that a cell turned into a number, logical or date keeps no old text.
  cell.text.clear();
  switch (value.kind()) {
    case Kind::Nil: cell.kind = CellKind::Empty; return true;
    case Kind::Number: cell.kind = CellKind::Number; cell.number = value.AsNumber().AsDouble(); return true;
    case Kind::Logical: cell.kind = CellKind::Logical; cell.logical = value.AsLogical(); return true;
    case Kind::Text: cell.kind = CellKind::Text; cell.text = value.AsText(); return true;
    case Kind::Date: {
      // A date on the same day as a default-constructed Date empties the cell instead of storing a
      // serial.
      if (value.AsDate().DayNumber() == Date().DayNumber()) {
        cell.kind = CellKind::Empty;
        return true;
      }
      // The date goes through yyyy-mm-dd text so that DateSerialOf's checks apply. A year before
      // 1900 or of more than four digits fails, and SetCells then reports a type mismatch.
      char iso[16];
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", value.AsDate().Year(), value.AsDate().Month(), value.AsDate().Day());
      if (!DateSerialOf(iso, cell.number)) return false;
      cell.kind = CellKind::Date;
      return true;
    }
    // Any other value kind cannot be held by a cell.
    default: return false;
  }
}

// A position argument from 1 to `highest`.
std::optional<std::int64_t> Position(const Args& args, std::size_t index, std::string_view operation, std::int64_t highest) {
  // Numbers are truncated toward zero and checked here, so 0.5 or a value past `highest` gets the
  // sheet's own message; the negated test also catches NaN. Other arguments are left to
  // WholeArgument's own checks over the same range.
  const Value& argument = Arg(args, index);
  if (argument.IsNumber()) {
    const double whole = std::trunc(argument.AsNumber().AsDouble());
    if (!(whole >= 1 && whole <= static_cast<double>(highest))) {
      Fail(kException, operation, "a row or column outside the sheet");
      return std::nullopt;
    }
  }
  return WholeArgument(args, index, operation, 1, highest);
}

}  // namespace

// Returns the reader it replaces, so a caller can put it back later.
ClipboardReader SetClipboardReader(ClipboardReader reader) { return std::exchange(Reader(), reader); }

// ---- Workbooks --------------------------------------------------------------------------

ExcelWorkbooks::ExcelWorkbooks(const std::shared_ptr<ExcelApplication>& app) : AutomationObject(app->Instance()), app_(app) {}

// Fails on any argument. Once the application is gone (the weak pointer has expired) it returns an
// empty Value and adds no workbook.
Value ExcelWorkbooks::Add(const Args& args) {
  const std::shared_ptr<ExcelApplication> app = app_.lock();
  if (!AtMostArguments(args, 0, OperationName(*this, "Add")) || !app) return Value();
  return Value(std::make_shared<ExcelWorkbook>(app, app->AddWorkbook()));
}

const MethodTable& ExcelWorkbooks::Methods() const {
  // Built once on first use by an immediately invoked lambda, with AutomationObject's table as the
  // base.
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.Workbooks", base);
    t.Add<ExcelWorkbooks>("Add", [](ExcelWorkbooks& w, const Args& args) { return w.Add(args); });
    // Counts 0 once the application is gone.
    t.Add<ExcelWorkbooks>("Count", [](ExcelWorkbooks& w, const Args&) -> Value {
      const auto app = w.app_.lock();
      return Value(static_cast<std::int64_t>(app ? app->Workbooks().size() : 0));
    });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Workbook ---------------------------------------------------------------------------

Value ExcelWorkbook::SaveAs(const Args& args) {
  // Uses ".xlsx" as the file kind and records the saved path in the workbook's savedAs.
  return SaveDocumentAs(*this, args, ".xlsx", Writer(), Data()->savedAs);
}

Value ExcelWorkbook::Close(const Args& args) {
  // The last argument is the step that removes the workbook from the application; CloseDocument is
  // given it together with the writer and the savedAs record.
  return CloseDocument(*this, args, Data()->savedAs, Writer(), [this] { App()->CloseWorkbook(Data()); });
}

DocumentWriter ExcelWorkbook::Writer() const {
  // Captures the data pointer, so the file holds the sheet as it is when the writer runs, not as
  // it was when Writer was called.
  return [data = Data()](const std::string& path) { return WriteWorkbook(data->sheet, path); };
}

const MethodTable& ExcelWorkbook::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.Workbook", base);
    t.Add<ExcelWorkbook>("SaveAs", [](ExcelWorkbook& w, const Args& args) { return w.SaveAs(args); });
    t.Add<ExcelWorkbook>("Close", [](ExcelWorkbook& w, const Args& args) { return w.Close(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Worksheet --------------------------------------------------------------------------

Value ExcelWorksheet::Cells(const Args& args) {
  // Row first, then column, each from 1 up to the sheet's maximum; the result is a one-cell block.
  const std::string operation = OperationName(*this, "Cells");
  if (!AtMostArguments(args, 2, operation)) return Value();
  const auto row = Position(args, 1, operation, kMaxRows);
  if (!row) return Value();
  const auto column = Position(args, 2, operation, kMaxColumns);
  if (!column) return Value();
  return Value(std::make_shared<ExcelRange>(App(), Data(), Block{*row, *column, *row, *column}));
}

Value ExcelWorksheet::Columns(const Args& args) {
  const std::string operation = OperationName(*this, "Columns");
  if (!AtMostArguments(args, 1, operation)) return Value();
  const auto column = Position(args, 1, operation, kMaxColumns);
  if (!column) return Value();
  // A column range spans rows 1 to kMaxRows. Rows does the same across columns 1 to kMaxColumns.
  return Value(std::make_shared<ExcelRange>(App(), Data(), Block{1, *column, kMaxRows, *column}));
}

Value ExcelWorksheet::Rows(const Args& args) {
  const std::string operation = OperationName(*this, "Rows");
  if (!AtMostArguments(args, 1, operation)) return Value();
  const auto row = Position(args, 1, operation, kMaxRows);
  if (!row) return Value();
  return Value(std::make_shared<ExcelRange>(App(), Data(), Block{*row, 1, *row, kMaxColumns}));
}

// Both arguments must be ranges of this same sheet's data. The result is the smallest block around
// both: B3 and A1:A2 give rows min(3,1)=1 to max(3,2)=3 and columns 1 to 2, which is A1:B3.
Value ExcelWorksheet::RangeOf(const Args& args) {
  const std::string operation = OperationName(*this, "Range");
  if (!AtMostArguments(args, 2, operation)) return Value();
  const auto first = ObjectArgument<ExcelRange>(*this, args, 1, operation);
  if (!first) return Value();
  const auto last = ObjectArgument<ExcelRange>(*this, args, 2, operation);
  if (!last) return Value();
  if (first->Data() != Data() || last->Data() != Data()) return Fail(kException, operation, "cells of another sheet");
  const Block& a = first->Cells();
  const Block& b = last->Cells();
  const Block block{std::min(a.firstRow, b.firstRow), std::min(a.firstColumn, b.firstColumn),
                    std::max(a.lastRow, b.lastRow), std::max(a.lastColumn, b.lastColumn)};
  return Value(std::make_shared<ExcelRange>(App(), Data(), block));
}

// Takes no arguments. It fails when no reader is installed or the reader returns no text.
Value ExcelWorksheet::Paste(const Args& args) {
  const std::string operation = OperationName(*this, "Paste");
  if (!AtMostArguments(args, 0, operation)) return Value();
  const ClipboardReader reader = Reader();
  const std::optional<std::string> text = reader ? reader() : std::nullopt;
  if (!text) return Fail(kException, operation, "the clipboard holds no text");
  const auto app = App();
  // Pastes with the current selection's top-left cell as the first cell, so Select on a range
  // decides where the text lands.
  const Block& at = Data()->sheet.Selection();
  const std::string failure =
      PasteText(Data()->sheet, at.firstRow, at.firstColumn, *text, WordsOf(app ? app->Language() : 1033));
  if (!failure.empty()) return Fail(kException, operation, failure);
  return Value();
}

const MethodTable& ExcelWorksheet::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.Worksheet", base);
    t.Add<ExcelWorksheet>("Cells", [](ExcelWorksheet& s, const Args& args) { return s.Cells(args); });
    t.Add<ExcelWorksheet>("Columns", [](ExcelWorksheet& s, const Args& args) { return s.Columns(args); });
    t.Add<ExcelWorksheet>("Rows", [](ExcelWorksheet& s, const Args& args) { return s.Rows(args); });
    t.Add<ExcelWorksheet>("Range", [](ExcelWorksheet& s, const Args& args) { return s.RangeOf(args); });
    t.Add<ExcelWorksheet>("Paste", [](ExcelWorksheet& s, const Args& args) { return s.Paste(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Range ------------------------------------------------------------------------------

template <class Set>
Value ExcelRange::SetCells(std::string_view member, Set&& set) {
  // The cell count is checked before any write, so a block that is too large changes nothing;
  // A1:C4 counts 4*3=12 cells. Once writing starts, a `set` that fails stops the loop and leaves
  // the cells already visited as set.
  const std::int64_t count = (block_.lastRow - block_.firstRow + 1) * (block_.lastColumn - block_.firstColumn + 1);
  if (count > kMaxAssignedCells) return Fail(kException, OperationName(*this, member), "too many cells at once");
  for (std::int64_t r = block_.firstRow; r <= block_.lastRow; ++r) {
    for (std::int64_t c = block_.firstColumn; c <= block_.lastColumn; ++c) {
      if (!set(Data()->sheet.CellAt(r, c))) return Fail(kTypeMismatch, OperationName(*this, member));
    }
  }
  return Value();
}

// Reads only the block's top-left cell, whatever the block's size.
Value ExcelRange::ReadValue(const Args&) { return CellValue(Data()->sheet.FindCell(block_.firstRow, block_.firstColumn)); }

Value ExcelRange::AssignValue(const Args& args) {
  const Value& value = Arg(args, 1);
  return SetCells("Value", [&value](Cell& cell) { return StoreValue(cell, value); });
}

// An empty cell reads as "" here, where Value reads it as empty. A formula cell reads with its
// "=", and any other cell reads as its value.
Value ExcelRange::ReadFormula(const Args&) {
  const Value value = CellValue(Data()->sheet.FindCell(block_.firstRow, block_.firstColumn));
  return value.IsNil() ? Value("") : value;
}

Value ExcelRange::AssignFormula(const Args& args) {
  const Value& value = Arg(args, 1);
  // A value that is not text, or text without a leading "=", is stored the same way Value would
  // store it.
  if (!value.IsText() || value.AsText().empty() || value.AsText().front() != '=') {
    return SetCells("Formula", [&value](Cell& cell) { return StoreValue(cell, value); });
  }
  const auto app = App();
  // The formula is put into the file's words in the application's language (1033 once the
  // application is gone) once, before the loop, and then shared by every cell.
  const std::string formula = FormulaInFileWords(value.AsText(), WordsOf(app ? app->Language() : 1033));
  return SetCells("Formula", [&formula](Cell& cell) {
    cell.kind = CellKind::Formula;
    // Drops the "=" that CellValue puts back on reading.
    cell.text = formula.substr(1);
    return true;
  });
}

Value ExcelRange::Address(const Args& args) {
  const std::string operation = OperationName(*this, "Address");
  if (!AtMostArguments(args, 2, operation)) return Value();
  // The first optional argument is row-absolute and the second is column-absolute, each true when
  // omitted. For B2:C3 with (false, true) the result is "$B2:$C3".
  bool absolute[2] = {true, true};
  for (std::size_t i = 0; i < 2; ++i) {
    if (Arg(args, i + 1).IsNil()) continue;
    const std::optional<bool> flag = LogicalArgument(args, i + 1, operation);
    if (!flag) return Value();
    absolute[i] = *flag;
  }
  return Value(BlockAddress(block_, absolute[0], absolute[1]));
}

Value ExcelRange::AssignColumnWidth(const Args& args) {
  const std::string operation = OperationName(*this, "ColumnWidth");
  const std::optional<double> width = NumberArgument(args, 1, operation);
  if (!width) return Value();
  // Accepts 0 to 255 inclusive; the negated test also rejects NaN. The width applies to the
  // block's columns and is returned as given.
  if (!(*width >= 0 && *width <= 255)) return Fail(kException, operation, "a column width outside 0 to 255");
  Data()->sheet.SetColumnWidth(block_, *width);
  return Value(*width);
}

Value ExcelRange::AssignNumberFormat(const Args& args) {
  const std::string operation = OperationName(*this, "NumberFormat");
  const Value& value = Arg(args, 1);
  // Only text or an empty argument is accepted. An empty argument resets the block to "General".
  if (!value.IsNil() && !value.IsText()) return Fail(kTypeMismatch, operation);
  const auto app = App();
  const std::string format = value.IsNil() ? std::string("General")
                                           : NumberFormatInFileLetters(value.AsText(), WordsOf(app ? app->Language() : 1033),
                                                                       ThreadDecimalSeparator(), ThreadThousandsSeparator());
  Data()->sheet.ChangeFormat(block_, [&format](Format& f) { f.numberFormat = format; });
  return value;
}

Value ExcelRange::AssignAlignment(const Args& args) {
  const std::string operation = OperationName(*this, "HorizontalAlignment");
  const auto alignment = WholeArgument(args, 1, operation, -5000, 5000);
  if (!alignment) return Value();
  // WholeArgument only bounds the number; only the four known alignment constants pass this check.
  if (*alignment != kAlignRight && *alignment != kAlignLeft && *alignment != kAlignCenter && *alignment != kAlignGeneral) {
    return Fail(kException, operation, "an alignment the sheet does not know");
  }
  const int chosen = static_cast<int>(*alignment);
  Data()->sheet.ChangeFormat(block_, [chosen](Format& f) { f.alignment = chosen; });
  return Value(chosen);
}

Value ExcelRange::AssignWrap(const Args& args) {
  const std::optional<bool> wrap = LogicalArgument(args, 1, OperationName(*this, "WrapText"));
  if (!wrap) return Value();
  // Sets wrap on every cell of the block and returns the flag.
  Data()->sheet.ChangeFormat(block_, [wrap](Format& f) { f.wrap = *wrap; });
  return Value(*wrap);
}

Value ExcelRange::Borders(const Args& args) {
  const std::string operation = OperationName(*this, "Borders");
  if (!AtMostArguments(args, 1, operation)) return Value();
  const auto edge = WholeArgument(args, 1, operation, -5000, 5000);
  if (!edge) return Value();
  // Narrows the block to the cells along the chosen edge: 7 is the first column, 8 the first row,
  // 9 the last row and 10 the last column. For B2:D5, edge 9 gives B5:D5. Any other number fails
  // as a bad index.
  Block along = block_;
  switch (*edge) {
    case 7: along.lastColumn = along.firstColumn; break;
    case 8: along.lastRow = along.firstRow; break;
    case 9: along.firstRow = along.lastRow; break;
    case 10: along.firstColumn = along.lastColumn; break;
    default: return Fail(kBadIndex, operation);
  }
  return Value(std::make_shared<ExcelBorder>(App(), Data(), along, static_cast<int>(*edge)));
}

const MethodTable& ExcelRange::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    using R = ExcelRange;
    MethodTable t("Excel.Range", base);
    t.Add<R>("Value", [](R& r, const Args& args) { return r.ReadValue(args); });
    t.Add<R>("_Value", [](R& r, const Args& args) { return r.AssignValue(args); });
    t.Add<R>("Formula", [](R& r, const Args& args) { return r.ReadFormula(args); });
    t.Add<R>("_Formula", [](R& r, const Args& args) { return r.AssignFormula(args); });
    // Stores the block as the sheet's selection; Paste starts at its top-left cell.
    t.Add<R>("Select", [](R& r, const Args& args) -> Value {
      if (!AtMostArguments(args, 0, OperationName(r, "Select"))) return Value();
      r.Data()->sheet.Select(r.block_);
      return Value(true);
    });
    t.Add<R>("Address", [](R& r, const Args& args) { return r.Address(args); });
    // Reads the block's first column only, and gives 8.43 when that column has no entry or no
    // width.
    t.Add<R>("ColumnWidth", [](R& r, const Args&) -> Value {
      const auto& columns = r.Data()->sheet.Columns();
      const auto it = columns.find(r.block_.firstColumn);
      return Value(it != columns.end() && it->second.width ? *it->second.width : 8.43);
    });
    t.Add<R>("_ColumnWidth", [](R& r, const Args& args) { return r.AssignColumnWidth(args); });
    // The top-left cell's format as FormatOfCell gives it; "General" when no number format is set.
    t.Add<R>("NumberFormat", [](R& r, const Args&) -> Value {
      const Sheet& sheet = r.Data()->sheet;
      const Format format = sheet.FormatOfCell(r.block_.firstRow, r.block_.firstColumn);
      return Value(format.numberFormat.value_or("General"));
    });
    t.Add<R>("_NumberFormat", [](R& r, const Args& args) { return r.AssignNumberFormat(args); });
    t.Add<R>("_HorizontalAlignment", [](R& r, const Args& args) { return r.AssignAlignment(args); });
    t.Add<R>("_WrapText", [](R& r, const Args& args) { return r.AssignWrap(args); });
    // Each call makes a new font object over the same block and data.
    t.Add<R>("Font", [](R& r, const Args&) { return Value(std::make_shared<ExcelFont>(r.App(), r.Data(), r.block_)); });
    t.Add<R>("Borders", [](R& r, const Args& args) { return r.Borders(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Font -------------------------------------------------------------------------------

const MethodTable& ExcelFont::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.Font", base);
    // Reads the top-left cell only; an unset bold reads as false.
    t.Add<ExcelFont>("Bold", [](ExcelFont& f, const Args&) -> Value {
      const Sheet& sheet = f.Data()->sheet;
      const Format format = sheet.FormatOfCell(f.block_.firstRow, f.block_.firstColumn);
      return Value(format.bold.value_or(false));
    });
    t.Add<ExcelFont>("_Bold", [](ExcelFont& f, const Args& args) -> Value {
      const std::optional<bool> bold = LogicalArgument(args, 1, OperationName(f, "Bold"));
      if (!bold) return Value();
      // Sets bold on every cell of the block.
      f.Data()->sheet.ChangeFormat(f.block_, [bold](Format& format) { format.bold = *bold; });
      return Value(*bold);
    });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Border -----------------------------------------------------------------------------

BorderLine ExcelBorder::Line() const {
  const Sheet& sheet = Data()->sheet;
  const Format format = sheet.FormatOfCell(cells_.firstRow, cells_.firstColumn);
  // Reads the edge's line from the first of the edge's cells; an unset edge gives a default
  // BorderLine.
  return format.edges[static_cast<std::size_t>(edge_ - kFirstEdge)].value_or(BorderLine{});
}

Value ExcelBorder::Assign(const Args& args, bool lineStyle) {
  const std::string operation = OperationName(*this, lineStyle ? "LineStyle" : "Weight");
  const auto number = WholeArgument(args, 1, operation, -5000, 5000);
  if (!number) return Value();
  const int value = static_cast<int>(*number);
  // Only continuous and none pass as line styles, and only the four known weights pass as weights.
  const bool known = lineStyle ? value == kLineContinuous || value == kLineNone
                               : value == kWeightHairline || value == kWeightThin || value == kWeightMedium ||
                                     value == kWeightThick;
  if (!known) return Fail(kException, operation, "a line the sheet does not know");
  // Starts from the first cell's line so that the attribute not being set is kept. That same line
  // is then written to every cell of the edge, so every cell takes the first cell's other
  // attribute.
  BorderLine line = Line();
  if (lineStyle) {
    line.lineStyle = value;
  } else {
    line.weight = value;
    // Setting a weight on a line whose style is none also makes it continuous.
    if (line.lineStyle == kLineNone) line.lineStyle = kLineContinuous;
  }
  const std::size_t edge = static_cast<std::size_t>(edge_ - kFirstEdge);
  Data()->sheet.ChangeFormat(cells_, [&line, edge](Format& format) { format.edges[edge] = line; });
  return Value(value);
}

const MethodTable& ExcelBorder::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.Border", base);
    t.Add<ExcelBorder>("LineStyle", [](ExcelBorder& b, const Args&) { return Value(b.Line().lineStyle); });
    t.Add<ExcelBorder>("_LineStyle", [](ExcelBorder& b, const Args& args) { return b.Assign(args, true); });
    t.Add<ExcelBorder>("Weight", [](ExcelBorder& b, const Args&) { return Value(b.Line().weight); });
    t.Add<ExcelBorder>("_Weight", [](ExcelBorder& b, const Args& args) { return b.Assign(args, false); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Language settings ------------------------------------------------------------------

const MethodTable& ExcelLanguageSettings::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.LanguageSettings", base);
    t.Add<ExcelLanguageSettings>("LanguageID", [](ExcelLanguageSettings& s, const Args& args) -> Value {
      const std::string operation = OperationName(s, "LanguageID");
      if (!AtMostArguments(args, 1, operation)) return Value();
      const auto which = WholeArgument(args, 1, operation, -5000, 5000);
      if (!which) return Value();
      // Any index from 1 to 5 returns the same value: the application's language, or 1033 once the
      // application is gone.
      if (*which < 1 || *which > 5) return Fail(kException, operation, "no such language setting");
      const auto app = s.app_.lock();
      return Value(app ? app->Language() : 1033);
    });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

}  // namespace kestrel::automation::excel
