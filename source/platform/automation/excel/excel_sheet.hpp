// The spreadsheet model's sheet: its cells, the formats of its columns, rows and cells,
// and its selection. What the Automation objects of the model (excel_objects.hpp) change,
// and what SaveAs writes (excel_workbook_file.hpp).
//
// Rows and columns count from 1 up to the file format's limits (1,048,576 rows, 16,384
// columns). A cell holds nothing, a number, a date (as its day serial), a logical, a text
// or a formula (in the file's own words, without its "="). Formats are kept apart for
// whole columns, whole rows and single cells; a cell's format in the file is the
// column's, overlaid by the row's, overlaid by its own.
//
// Not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::automation::excel {

inline constexpr std::int64_t kMaxRows = 1048576;
inline constexpr std::int64_t kMaxColumns = 16384;
inline constexpr std::size_t kMaxCellCharacters = 32767;  // the file format's longest cell text

// Excel's constants for what the model's members take.
inline constexpr int kAlignRight = -4152;
inline constexpr int kAlignLeft = -4131;
inline constexpr int kAlignCenter = -4108;
inline constexpr int kAlignGeneral = 1;
inline constexpr int kLineContinuous = 1;
inline constexpr int kLineNone = -4142;
inline constexpr int kWeightHairline = 1;
inline constexpr int kWeightThin = 2;
inline constexpr int kWeightMedium = -4138;
inline constexpr int kWeightThick = 4;
inline constexpr int kFirstEdge = 7;  // xlEdgeLeft; then top (8), bottom (9) and right (10)
inline constexpr int kEdgeCount = 4;

// One edge's line: a line style and a weight (Excel's constants).
struct BorderLine {
  int lineStyle = kLineNone;
  int weight = kWeightThin;
  friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

// A format: each attribute set or not; an unset attribute lets the one beneath show.
struct Format {
  std::optional<bool> bold;
  std::optional<std::string> numberFormat;  // in the file's own letters and separators
  std::optional<int> alignment;
  std::optional<bool> wrap;
  std::array<std::optional<BorderLine>, kEdgeCount> edges;  // edges 7 to 10

  // This format with every attribute that `over` sets taken from `over`.
  Format Overlaid(const Format& over) const;
  friend bool operator==(const Format&, const Format&) = default;
};

enum class CellKind : std::uint8_t { Empty, Number, Date, Logical, Text, Formula };

struct Cell {
  CellKind kind = CellKind::Empty;
  bool logical = false;
  std::uint32_t format = 0;  // the cell's own format (Sheet::FormatAt); 0: none
  double number = 0;         // Number; Date: the day serial
  std::string text;          // Text; Formula: without its "="
};

// A block of cells; whole rows or whole columns when the block spans the sheet that way.
struct Block {
  std::int64_t firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
  bool WholeRows() const { return firstColumn == 1 && lastColumn == kMaxColumns; }
  bool WholeColumns() const { return firstRow == 1 && lastRow == kMaxRows; }
  friend bool operator==(const Block&, const Block&) = default;
};

// A column's width and format.
struct ColumnLayout {
  std::optional<double> width;  // in characters; unset: the default width
  std::uint32_t format = 0;
};

class Sheet {
 public:
  Sheet();

  // The cell at (`row`, `column`), made when missing. REQUIRES: both within the limits.
  Cell& CellAt(std::int64_t row, std::int64_t column);
  // The cell at (`row`, `column`) when the sheet has one, else nullptr.
  const Cell* FindCell(std::int64_t row, std::int64_t column) const;

  // The rows as held: row r is rows()[r - 1], its cells by column from 1.
  const std::vector<std::vector<Cell>>& Rows() const { return rows_; }

  // The format with index `index` (0: the empty format).
  const Format& FormatAt(std::uint32_t index) const { return formats_[index]; }
  // The index of `format`, kept once.
  std::uint32_t Intern(const Format& format);

  // Changes the formats of `block` by `change` (a function Format& -> void): the columns'
  // for whole columns, the rows' for whole rows, else every cell's own (cells made).
  template <class Change>
  void ChangeFormat(const Block& block, Change&& change);

  // Sets the width of every column of `block`.
  void SetColumnWidth(const Block& block, double width);

  const std::map<std::int64_t, ColumnLayout>& Columns() const { return columns_; }
  // The format index of row `row` (0: none).
  std::uint32_t RowFormat(std::int64_t row) const;
  // The format index of column `column` (0: none).
  std::uint32_t ColumnFormat(std::int64_t column) const;
  // The format the cell at (`row`, `column`) shows: its column's, overlaid by its row's,
  // overlaid by its own.
  Format FormatOfCell(std::int64_t row, std::int64_t column) const;

  // The selected block (A1 at first).
  const Block& Selection() const { return selection_; }
  void Select(const Block& block) { selection_ = block; }

 private:
  std::uint32_t Changed(std::uint32_t index, const auto& change);

  std::vector<std::vector<Cell>> rows_;
  std::vector<Format> formats_;
  std::map<std::int64_t, ColumnLayout> columns_;
  std::map<std::int64_t, std::uint32_t> rowFormats_;
  Block selection_;
};

// ---- Template definitions ----

std::uint32_t Sheet::Changed(std::uint32_t index, const auto& change) {
  Format format = formats_[index];
  change(format);
  return Intern(format);
}

template <class Change>
void Sheet::ChangeFormat(const Block& block, Change&& change) {
  if (block.WholeColumns()) {
    for (std::int64_t c = block.firstColumn; c <= block.lastColumn; ++c) {
      ColumnLayout& layout = columns_[c];
      layout.format = Changed(layout.format, change);
    }
  } else if (block.WholeRows()) {
    for (std::int64_t r = block.firstRow; r <= block.lastRow; ++r) rowFormats_[r] = Changed(RowFormat(r), change);
  } else {
    for (std::int64_t r = block.firstRow; r <= block.lastRow; ++r) {
      for (std::int64_t c = block.firstColumn; c <= block.lastColumn; ++c) {
        Cell& cell = CellAt(r, c);
        cell.format = Changed(cell.format, change);
      }
    }
  }
}

}  // namespace kestrel::automation::excel
