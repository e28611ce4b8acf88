// Fuzz target: the spreadsheet stand-in's paste of plain text into a sheet.
//
// Input: the language, the first cell and the pasted text. Properties: a paste that is
// refused leaves the sheet empty; one that is done gives the block back cell by cell. Cut
// at CR LF into rows and at TAB into cells (a trailing TAB ending the last cell), each
// field is the cell at its place: an empty field no cell content; a number cell the
// nearest double of the field, which gives back all the field's digits; a date cell the
// serial of the field's day; a logical cell one of the language's words; a text cell the
// field exactly (a number text that no double holds without its blanks), never a formula;
// and no cell outside the block holds anything.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "excel/excel_language.hpp"
#include "excel/excel_paste.hpp"
#include "excel/excel_sheet.hpp"
#include "fuzz_check.hpp"
#include "kestrel/text.hpp"
#include "random_values.hpp"

namespace {

using namespace kestrel;
using namespace kestrel::automation::excel;
using fuzz::Check;
using fuzz::CheckEqual;

// The block's rows and their fields, cut by the paste's rule (written here apart from it).
std::vector<std::vector<std::string_view>> Fields(std::string_view text) {
  std::vector<std::vector<std::string_view>> rows;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    std::vector<std::string_view>& fields = rows.emplace_back();
    while (!line.empty()) {
      const std::size_t tab = line.find('\t');
      fields.push_back(line.substr(0, tab));
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
  }
  return rows;
}

std::string_view WithoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool LooksNumeric(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789.-+eE") == std::string_view::npos;
}

void CheckCell(const Cell* cell, std::string_view field, const LanguageWords& words) {
  const std::string_view trimmed = WithoutBlanks(field);
  const std::string fieldText(field);
  if (field.empty()) {
    Check(!cell || cell->kind == CellKind::Empty, "an empty field leaves its cell empty", fieldText);
    return;
  }
  Check(cell != nullptr, "a field has its cell", fieldText);
  switch (cell->kind) {
    case CellKind::Number: {
      double value = 0;
      const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
      Check(error == std::errc() && end == trimmed.data() + trimmed.size() && value == cell->number,
            "a number cell holds the field's nearest double", fieldText);
      Check(DoubleKeepsDigits(trimmed, cell->number), "a number cell gives back the field's digits", fieldText);
      break;
    }
    case CellKind::Date: {
      double serial = 0;
      Check(DateSerialOf(trimmed, serial) && serial == cell->number, "a date cell holds the field's day", fieldText);
      break;
    }
    case CellKind::Logical:
      Check(EqualsNoCase(trimmed, cell->logical ? words.trueWord : words.falseWord),
            "a logical cell holds the language's word", fieldText);
      break;
    case CellKind::Text:
      Check(cell->text == field || (cell->text == trimmed && LooksNumeric(trimmed)),
            "a text cell holds the field as pasted", cell->text, fieldText);
      break;
    default:
      fuzz::Fail("a pasted field becomes an empty cell or a formula", "", fieldText);
  }
}

std::size_t FilledCells(const Sheet& sheet) {
  std::size_t filled = 0;
  for (const auto& row : sheet.Rows()) {
    for (const Cell& cell : row) filled += cell.kind != CellKind::Empty;
  }
  return filled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int kLanguages[] = {1033, 1031, 1036, 1034, 1040, 1046, 1043};
  FuzzedDataProvider in(data, size);
  const LanguageWords& words = WordsOf(kLanguages[in.ConsumeIntegralInRange(0, 6)]);
  const std::int64_t row = in.ConsumeIntegralInRange<std::int64_t>(1, 4);
  // Now and then one row that ends one column past the sheet's last: it must be refused
  // (a row that far out that fits would hold thousands of cells, too slow to fuzz often).
  const bool pastTheEdge = in.ConsumeIntegralInRange(0, 255) == 255;
  std::int64_t column = in.ConsumeIntegralInRange<std::int64_t>(1, 4);
  std::string text = in.ConsumeRemainingBytesAsString();
  if (pastTheEdge) {
    text = text.substr(0, text.find("\r\n"));
    const auto fields = Fields(text);
    column = kMaxColumns + 2 - static_cast<std::int64_t>(fields.empty() ? 1 : fields.front().size());
  }
  Sheet sheet;
  const std::string failure = PasteText(sheet, row, column, text, words);
  if (!failure.empty()) {
    Check(FilledCells(sheet) == 0, "a refused paste leaves the sheet as it was", failure);
    return 0;
  }
  Check(!pastTheEdge || text.empty(), "a row past the sheet's last column is refused", text);
  std::size_t nonEmpty = 0;
  const auto rows = Fields(text);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string_view field = rows[r][c];
      nonEmpty += !field.empty();
      CheckCell(sheet.FindCell(row + static_cast<std::int64_t>(r), column + static_cast<std::int64_t>(c)), field, words);
    }
  }
  Check(FilledCells(sheet) == nonEmpty, "no cell outside the block holds anything");
  return 0;
}
