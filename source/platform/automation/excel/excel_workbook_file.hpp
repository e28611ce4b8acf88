// The .xlsx file of a workbook: what the spreadsheet model's SaveAs writes, with
// libxlsxwriter.
//
// The sheet is written row by row (libxlsxwriter's constant-memory mode): numbers as
// numbers, dates as day serials under their date format, logical values as booleans,
// texts as inline texts (a "_xHHHH_" run inside a text written escaped, so a reader of
// the format reads it back as it stands), formulas as formulas. Column widths and formats,
// row formats and cell formats (bold, number format, right alignment, wrap, edge lines)
// are kept. Numbers hold the 16 significant digits that libxlsxwriter writes (a double
// that needs 17 keeps its first 16, the spreadsheet's own precision).
//
// The file is written under the C numeric locale whatever the thread's locale is. The
// model's SaveAs writes it into a new file beside the target that then replaces it, so a
// failed write leaves an existing file as it was (saved_file.hpp).
#pragma once

#include <string>

#include "excel_sheet.hpp"

namespace kestrel::automation::excel {

// Writes `sheet` as the one sheet ("Sheet1") of a workbook to `path`. Returns "" when the
// file was written; else the reason.
std::string WriteWorkbook(const Sheet& sheet, const std::string& path);

}  // namespace kestrel::automation::excel
