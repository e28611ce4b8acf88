// The result that the spreadsheet model stores beside a formula in the file, so that a
// reader that does not compute formulas itself (one opening the file with its default
// settings, or reading cached values) shows it.
//
// A sum of cells, "SUM(" with references separated by "," and a closing ")" (letter case
// aside; a reference is a cell, "C2", or a block, "C2:C41", with or without "$" marks),
// gives the sum of the number and date cells it covers, a formula cell among them with its
// own result; texts, logicals and empty cells count nothing, as in the spreadsheet. Any
// other formula, a sum that takes in its own cell through the cells it covers, and one
// that covers a formula without a result have no result the model computes.
//
// Pure over the sheet; not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "excel_sheet.hpp"

namespace kestrel::automation::excel {

// The result of the formula `formula` (in the file's words, without its "=") of the cell
// at (`row`, `column`) of `sheet`; nullopt when the model computes none (see above).
std::optional<double> FormulaResult(const Sheet& sheet, std::int64_t row, std::int64_t column,
                                    std::string_view formula);

}  // namespace kestrel::automation::excel
