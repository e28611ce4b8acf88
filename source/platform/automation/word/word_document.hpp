// The content of a word-processor document of the model: its tables, in document order,
// each of a fixed number of rows and columns with a text per cell and a table format.
//
// The model's documents hold tables only: a table is added at the start of the document
// (before every table it already holds), and text goes into table cells. A cell's text is
// kept byte for byte as it was inserted; what the file makes of it is word_text.hpp's.
//
// Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::automation::word {

// A table's size limits: the word processor's 63 columns, and rows up to 2^20.
inline constexpr std::int64_t kMaxTableColumns = 63;
inline constexpr std::int64_t kMaxTableRows = 1 << 20;

// The table formats AutoFormat knows: none, and the word processor's format 36, written as
// the table style "Table Elegant" (borders around and between the cells, the first row in
// bold).
inline constexpr int kTableFormatNone = 0;
inline constexpr int kTableFormatElegant = 36;

class TableData {
 public:
  // A table of `rows` by `columns` empty cells. REQUIRES: both within the limits above.
  TableData(std::int64_t rows, std::int64_t columns) : columns_(columns), rows_(static_cast<std::size_t>(rows)) {}

  std::int64_t Rows() const { return static_cast<std::int64_t>(rows_.size()); }
  std::int64_t Columns() const { return columns_; }
  bool HasCell(std::int64_t row, std::int64_t column) const {
    return row >= 1 && row <= Rows() && column >= 1 && column <= columns_;
  }

  // The text of the cell (`row`, `column`), "" when nothing was inserted. REQUIRES: HasCell.
  const std::string& Text(std::int64_t row, std::int64_t column) const;
  // Puts `text` before what the cell holds. REQUIRES: HasCell.
  void InsertBefore(std::int64_t row, std::int64_t column, std::string_view text);

  int format = kTableFormatNone;

 private:
  std::int64_t columns_;
  std::vector<std::vector<std::string>> rows_;  // a row's cells are made at its first text
};

// One document: its tables in document order, whether it is still open, the name it was
// last saved under.
struct DocumentData {
  std::vector<std::shared_ptr<TableData>> tables;
  bool open = true;
  std::string savedAs;
};

}  // namespace kestrel::automation::word
