#include "excel_formula_result.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "kestrel/text.hpp"

namespace kestrel::automation::excel {

namespace {

constexpr std::string_view kSum = "SUM(";

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads a cell reference ("C2", "$C$2") at the start of `text`, which it then leaves after
// it; false when there is none within the sheet's limits.
bool ReadCellReference(std::string_view& text, std::int64_t& row, std::int64_t& column) {
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '$') rest.remove_prefix(1);
  column = 0;
  for (; !rest.empty() && IsLetter(rest.front()) && column <= kMaxColumns; rest.remove_prefix(1)) {
    column = column * 26 + ((rest.front() & ~0x20) - 'A' + 1);
  }
  if (!rest.empty() && rest.front() == '$') rest.remove_prefix(1);
  row = 0;
  for (; !rest.empty() && IsDigit(rest.front()) && row <= kMaxRows; rest.remove_prefix(1)) {
    row = row * 10 + (rest.front() - '0');
  }
  if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows) return false;
  text = rest;
  return true;
}

// The blocks a sum covers; false when `formula` is no sum of cell references.
bool ReadSum(std::string_view formula, std::vector<Block>& blocks) {
  if (formula.size() <= kSum.size() || !EqualsNoCase(formula.substr(0, kSum.size()), kSum)) return false;
  std::string_view rest = formula.substr(kSum.size());
  while (true) {
    Block block;
    if (!ReadCellReference(rest, block.firstRow, block.firstColumn)) return false;
    block.lastRow = block.firstRow;
    block.lastColumn = block.firstColumn;
    if (!rest.empty() && rest.front() == ':') {
      rest.remove_prefix(1);
      if (!ReadCellReference(rest, block.lastRow, block.lastColumn)) return false;
      if (block.lastRow < block.firstRow) std::swap(block.lastRow, block.firstRow);
      if (block.lastColumn < block.firstColumn) std::swap(block.lastColumn, block.firstColumn);
    }
    blocks.push_back(block);
    if (rest.empty()) return false;
    const char separator = rest.front();
    rest.remove_prefix(1);
    if (separator == ')') return rest.empty();
    if (separator != ',') return false;
  }
}

// The computation of one formula's result, with the cells whose formulas are being
// computed, so that a sum that takes in its own cell is found.
class SumComputation {
 public:
  explicit SumComputation(const Sheet& sheet) : sheet_(sheet) {}

  std::optional<double> Of(std::int64_t row, std::int64_t column, std::string_view formula) {
    std::vector<Block> blocks;
    if (!ReadSum(formula, blocks)) return std::nullopt;
    computing_.emplace_back(row, column);
    std::optional<double> sum = 0.0;
    if (CoversACellBeingComputed(blocks)) sum.reset();
    for (const Block& block : blocks) {
      for (std::int64_t r = block.firstRow; sum && r <= LastRowIn(block); ++r) {
        for (std::int64_t c = block.firstColumn; sum && c <= block.lastColumn; ++c) sum = Add(*sum, r, c);
      }
    }
    computing_.pop_back();
    return sum;
  }

 private:
  bool CoversACellBeingComputed(const std::vector<Block>& blocks) const {
    for (const Block& block : blocks) {
      for (const auto& [row, column] : computing_) {
        const bool inRows = row >= block.firstRow && row <= block.lastRow;
        if (inRows && column >= block.firstColumn && column <= block.lastColumn) return true;
      }
    }
    return false;
  }

  std::int64_t LastRowIn(const Block& block) const {
    return std::min<std::int64_t>(block.lastRow, static_cast<std::int64_t>(sheet_.Rows().size()));
  }

  // `sum` with the cell at (`row`, `column`) added; nullopt when that cell is a formula
  // whose result is not computed.
  std::optional<double> Add(double sum, std::int64_t row, std::int64_t column) {
    const Cell* cell = sheet_.FindCell(row, column);
    if (!cell) return sum;
    switch (cell->kind) {
      case CellKind::Number:
      case CellKind::Date: return sum + cell->number;
      case CellKind::Formula: {
        const std::optional<double> result = Of(row, column, cell->text);
        return result ? std::optional<double>(sum + *result) : std::nullopt;
      }
      default: return sum;
    }
  }

  const Sheet& sheet_;
  std::vector<std::pair<std::int64_t, std::int64_t>> computing_;
};

}  // namespace

std::optional<double> FormulaResult(const Sheet& sheet, std::int64_t row, std::int64_t column,
                                    std::string_view formula) {
  return SumComputation(sheet).Of(row, column, formula);
}

}  // namespace kestrel::automation::excel
