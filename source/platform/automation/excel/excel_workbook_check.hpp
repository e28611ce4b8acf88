// A check of a workbook file that libxlsxwriter wrote. libxlsxwriter writes each part of a
// workbook into a temporary file first and does not check those writes: on a full disk or
// past a file size limit it zips a part cut short and reports success. The check reads the
// written file back and finds whether its sheet is whole.
#pragma once

#include <string>

namespace kestrel::automation::excel {

// Why the .xlsx file `path` does not hold its first worksheet whole: "" when the zip holds
// "xl/worksheets/sheet1.xml" and its XML ends with the closing </worksheet> tag, else a
// text saying what is missing or cut short (the file cannot be read, no such part, the part
// ends early).
std::string WorkbookFault(const std::string& path);

}  // namespace kestrel::automation::excel
