// The paste of plain text into a sheet, as the spreadsheet makes cells of it.
//
// The text is cut into rows at every CR LF (a lone CR or LF stays inside its cell) and
// each row into cells at every TAB; the cells land from the given cell rightwards and
// downwards. A trailing TAB ends a row's last cell; the text after the last CR LF, when
// any, is one more row. Each cell's text becomes:
//   - nothing, when it is empty;
//   - a number, when it is a plain decimal number (optional "-", digits without a leading
//     zero but the one before a point, an optional "." and fraction, an optional exponent)
//     that its nearest double's shortest form gives back, blanks around it and trailing
//     zeros of the fraction aside ("  12.50", "0.30000000000000004", "1e+300"); the
//     shortest form is the library's round-trip text (RoundTripText in
//     kestrel/number_text.hpp: plain digits up to 65 digits and 30 decimals, else the
//     exponent form "1e+300"). So "007", ".5", a text of more digits than a double keeps
//     ("18446744073709551615", "12345678901234567890.0123456789") and a number written in
//     another form than its shortest ("1e5", "1.0e+05" for 100000) stay texts, exact
//     (such a number's blanks around it dropped: they are a fixed-width form's padding);
//   - a date, when it is "YYYY-MM-DD" of a day from 1900-01-01 on; its cell gets the date
//     format "yyyy-mm-dd" when its column has no number format;
//   - a logical, when it is the application language's word for true or false (letter case
//     aside);
//   - else a text, exactly as pasted: a text beginning with "=", "+", "-" or "@" is never a
//     formula.
// Whatever the cells held before is replaced; their formats stay.
//
// Pure over the sheet; not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "excel_language.hpp"
#include "excel_sheet.hpp"

namespace kestrel::automation::excel {

// Pastes `text` into `sheet` from (`row`, `column`) on. Returns "" when it was pasted; the
// reason, with the sheet unchanged, when a row or column would pass the sheet's limits or
// a cell's text is longer than the file format holds (32,767 characters).
std::string PasteText(Sheet& sheet, std::int64_t row, std::int64_t column, std::string_view text,
                      const LanguageWords& words);

// The day serial of a "YYYY-MM-DD" text of a day from 1900-01-01 on (1900-01-01 is 1;
// the format counts a 1900-02-29, so later days are one more); false for any other text.
bool DateSerialOf(std::string_view text, double& serial);

// True when the plain decimal number `text` (no blanks) is given back by the shortest form
// of `value`, its nearest double, trailing zeros of the fraction aside, as PasteText
// decides for a number cell.
bool DoubleKeepsDigits(std::string_view text, double value);

}  // namespace kestrel::automation::excel
