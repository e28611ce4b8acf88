// The spreadsheet exporter's texts of values: how one value travels in the pasted rows.
// Internal to the export module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrel/date.hpp"
#include "kestrel/number.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

// The column description at `position` (1-based) of `query`'s descriptions; raises the
// "BASE" error 1132 through the current error handler and gives nil when there is none.
Value DescriptionAt(const TKestrelQry& query, std::int64_t position);

// `number` right-aligned in the description's defined width (element 5) with its decimals
// (element 8); for a FLOAT or DOUBLE column (decimals 31) the shortest form that reads
// back as the same double; a number that the fixed-width form cannot hold (it would be
// asterisks) as its exact text. A nil description raises as DescriptionAt does.
std::string ExcelNumberText(const Number& number, const Value& description);

// `date` as "YYYY-MM-DD"; the empty date as "    -  -  ".
std::string ExcelDateText(Date date);

// Appends `text` to the block of pasted rows with every CR LF written as " ; " and every
// TAB as one blank.
void AppendPastedText(std::string& block, std::string_view text);

}  // namespace kestrel::detail
