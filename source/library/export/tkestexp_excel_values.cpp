/*
 * Produces the texts that the spreadsheet export pastes for numbers, dates and free text, and
 * looks up a column description in the query's structure. DescriptionAt and ExcelNumberText both
 * raise error 1132 when the description is missing. ExcelNumberText uses RoundTripText for columns
 * without fixed decimals and for numbers too wide for their width. AppendPastedText keeps tabs and
 * CR LF out of a value, so the block's own tabs and row ends still split the cells.
 */
#include "export/tkestexp_excel_values.hpp"

#include <algorithm>
#include <string>

#include "kestrel/date_format.hpp"
#include "kestrel/error.hpp"
#include "kestrel/number_text.hpp"

namespace kestrel::detail {

namespace {

constexpr std::int64_t kNotFixedDecimals = 31;  // FLOAT and DOUBLE columns

// True for a fixed-width text that did not hold its number: asterisks, or nothing at all.
bool DidNotFit(const std::string& text) { return text.find_first_not_of('*') == std::string::npos; }

}  // namespace

// The position is checked against Len before At, so 0, a negative number or a position past the
// end raises instead of reading.
Value DescriptionAt(const TKestrelQry& query, std::int64_t position) {
  if (query.aStructure.IsArray()) {
    const Array& descriptions = query.aStructure.AsArray();
    if (position >= 1 && static_cast<std::size_t>(position) <= descriptions.Len()) {
      const Value& description = descriptions.At(position);
      if (description.IsArray()) return description;
    }
  }
  return RaiseError(Error("BASE", 1132, "Bound error: no column description at position " + std::to_string(position),
                          "TKESTRELTOEXCEL:CONVERTTOEXCEL"));
}

std::string ExcelNumberText(const Number& number, const Value& description) {
  if (!description.IsArray()) {
    RaiseError(Error("BASE", 1132, "Bound error: no column description", "TKESTRELTOEXCEL:CONVERTTOEXCEL"));
    return std::string();
  }
  const Array& d = description.AsArray();
  const std::int64_t width = d.At(5).AsNumber().AsInt();
  const std::int64_t decimals = d.At(8).AsNumber().AsInt();
  if (decimals >= kNotFixedDecimals) return RoundTripText(number);
  // Width is clamped to 0..32767 and decimals to 0..30 before Str. For example, 123456.78 in width
  // 5 with 2 decimals comes back as asterisks, so DidNotFit sends it to RoundTripText.
  std::string text = Str(number, static_cast<int>(std::clamp<std::int64_t>(width, 0, 32767)),
                         static_cast<int>(std::clamp<std::int64_t>(decimals, 0, 30)));
  return DidNotFit(text) ? RoundTripText(number) : text;
}

std::string ExcelDateText(Date date) { return DateToText(date, "yyyy-mm-dd"); }

// The loop stops at each TAB or CR: a TAB becomes a blank, CR LF becomes " ; ", and a lone CR is
// kept. A lone LF is not searched for and passes through. For example, "a\tb\r\nc" appends "a b ;
// c".
void AppendPastedText(std::string& block, std::string_view text) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find_first_of("\r\t", from);
    if (at == std::string_view::npos) break;
    block.append(text, from, at - from);
    if (text[at] == '\t') {
      block.push_back(' ');
      from = at + 1;
    } else if (at + 1 < text.size() && text[at + 1] == '\n') {
      block.append(" ; ");
      from = at + 2;
    } else {
      block.push_back('\r');
      from = at + 1;
    }
  }
  block.append(text, from);
}

}  // namespace kestrel::detail
