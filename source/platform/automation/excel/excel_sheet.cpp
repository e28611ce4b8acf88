/*
 * Keeps a sheet's cells as rows of cell vectors, grown on demand, and its formats as one table of
 * distinct Format values that cells, rows and columns point into by index. Index 0 is always the
 * empty format, so 0 means "none" everywhere. A shown format is built by overlaying the column's,
 * then the row's, then the cell's own.
 */
#include "excel_sheet.hpp"

#include <algorithm>

namespace kestrel::automation::excel {

// The tests check that an optional is set, not its value: an over.bold set to false still replaces
// a bold true beneath.
Format Format::Overlaid(const Format& over) const {
  Format result = *this;
  if (over.bold) result.bold = over.bold;
  if (over.numberFormat) result.numberFormat = over.numberFormat;
  if (over.alignment) result.alignment = over.alignment;
  if (over.wrap) result.wrap = over.wrap;
  for (std::size_t i = 0; i < result.edges.size(); ++i) {
    if (over.edges[i]) result.edges[i] = over.edges[i];
  }
  return result;
}

// Puts the empty Format at index 0 before any Intern call.
Sheet::Sheet() : formats_(1) {}

Cell& Sheet::CellAt(std::int64_t row, std::int64_t column) {
  // Grows the sheet to reach the cell: on an empty sheet, CellAt(5, 3) makes five rows, then gives
  // the fifth row three cells.
  if (rows_.size() < static_cast<std::size_t>(row)) rows_.resize(static_cast<std::size_t>(row));
  std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row - 1)];
  if (cells.size() < static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column));
  return cells[static_cast<std::size_t>(column - 1)];
}

const Cell* Sheet::FindCell(std::int64_t row, std::int64_t column) const {
  if (row < 1 || column < 1 || rows_.size() < static_cast<std::size_t>(row)) return nullptr;
  const std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row - 1)];
  if (cells.size() < static_cast<std::size_t>(column)) return nullptr;
  return &cells[static_cast<std::size_t>(column - 1)];
}

// A linear search, so equal formats always share one index.
std::uint32_t Sheet::Intern(const Format& format) {
  const auto it = std::find(formats_.begin(), formats_.end(), format);
  if (it != formats_.end()) return static_cast<std::uint32_t>(it - formats_.begin());
  formats_.push_back(format);
  return static_cast<std::uint32_t>(formats_.size() - 1);
}

void Sheet::SetColumnWidth(const Block& block, double width) {
  for (std::int64_t c = block.firstColumn; c <= block.lastColumn; ++c) columns_[c].width = width;
}

std::uint32_t Sheet::RowFormat(std::int64_t row) const {
  const auto it = rowFormats_.find(row);
  return it == rowFormats_.end() ? 0 : it->second;
}

std::uint32_t Sheet::ColumnFormat(std::int64_t column) const {
  const auto it = columns_.find(column);
  return it == columns_.end() ? 0 : it->second.format;
}

Format Sheet::FormatOfCell(std::int64_t row, std::int64_t column) const {
  const Cell* cell = FindCell(row, column);
  return FormatAt(ColumnFormat(column)).Overlaid(FormatAt(RowFormat(row))).Overlaid(FormatAt(cell ? cell->format : 0));
}

}  // namespace kestrel::automation::excel
