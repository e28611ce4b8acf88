// The .xlsx file of a workbook: what the spreadsheet model's SaveAs writes, with
// libxlsxwriter.
//
// The sheet is written row by row (libxlsxwriter's constant-memory mode): numbers as
// numbers, dates as day serials under their date format, logical values as booleans,
// texts as inline texts, formulas as formulas with the result the model computes for them
// (excel_formula_result.hpp: a sum carries its total). A text keeps every character: control
// characters, NUL bytes included, and U+FFFE, U+FFFF are written as the format's escapes
// ("_x0000_", "_x001A_", "_xFFFE_"; a reader that unescapes gives them back), a "_xHHHH_"
// run inside a text is written escaped ("_x005F_xHHHH_") so that it reads back as it
// stands, and each byte that is not valid UTF-8 becomes U+FFFD, so the file always opens. Column widths and formats,
// row formats and cell formats (bold, number format, right alignment, wrap, edge lines)
// are kept. Numbers hold the 16 significant digits that libxlsxwriter writes (a double
// that needs 17 keeps its first 16, the spreadsheet's own precision), rounded to nearest
// except where that would pass the largest double: from 1.7976931348623155e308 on (and
// its negative) a number is held as 1.797693134862315e308, rounded toward zero, never as
// a number that readers take for infinity.
//
// The file is written under the C numeric locale whatever the thread's locale is. The
// model's SaveAs writes it into a new file beside the target that then replaces it, so a
// failed write leaves an existing file as it was (saved_file.hpp). libxlsxwriter does not
// check the writes of its temporary files, so the new file is read back before it
// replaces the target: a sheet cut short by a full disk or a file size limit fails the
// write (excel_workbook_check.hpp).
#pragma once

#include <string>

#include "excel_sheet.hpp"

namespace kestrel::automation::excel {

// Writes `sheet` as the one sheet ("Sheet1") of a workbook to `path`. Returns "" when the
// file was written; else the reason.
std::string WriteWorkbook(const Sheet& sheet, const std::string& path);

}  // namespace kestrel::automation::excel
