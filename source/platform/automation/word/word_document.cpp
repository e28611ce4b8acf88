/*
 * Reads and writes a table's cell texts, counted from 1; a row's cells exist only once text has
 * gone into one of them.
 */
#include "word_document.hpp"

namespace kestrel::automation::word {

const std::string& TableData::Text(std::int64_t row, std::int64_t column) const {
  static const std::string kEmpty;
  const std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row - 1)];
  return cells.empty() ? kEmpty : cells[static_cast<std::size_t>(column - 1)];
}

void TableData::InsertBefore(std::int64_t row, std::int64_t column, std::string_view text) {
  std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row - 1)];
  // Makes all of the row's cells at once, so Text can index any column of it afterwards.
  if (cells.empty()) cells.resize(static_cast<std::size_t>(columns_));
  std::string& cell = cells[static_cast<std::size_t>(column - 1)];
  cell.insert(0, text);
}

}  // namespace kestrel::automation::word
