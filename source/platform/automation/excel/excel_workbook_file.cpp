#include "excel_workbook_file.hpp"

#include "excel_formula_result.hpp"
#include "excel_workbook_check.hpp"
#include "xml_characters.hpp"

#include <xlsxwriter.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace kestrel::automation::excel {

namespace {

// The C numeric locale on this thread for the length of a scope.
class CNumericLocale {
 public:
  CNumericLocale() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
    if (c_) previous_ = uselocale(c_);
  }
  ~CNumericLocale() {
    if (!c_) return;
    uselocale(previous_);
    freelocale(c_);
  }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  locale_t c_;
  locale_t previous_ = static_cast<locale_t>(0);
};

lxw_format_borders BorderOf(const BorderLine& line) {
  if (line.lineStyle == kLineNone) return LXW_BORDER_NONE;
  switch (line.weight) {
    case kWeightHairline: return LXW_BORDER_HAIR;
    case kWeightMedium: return LXW_BORDER_MEDIUM;
    case kWeightThick: return LXW_BORDER_THICK;
    default: return LXW_BORDER_THIN;
  }
}

uint8_t AlignmentOf(int alignment) {
  switch (alignment) {
    case kAlignRight: return LXW_ALIGN_RIGHT;
    case kAlignLeft: return LXW_ALIGN_LEFT;
    case kAlignCenter: return LXW_ALIGN_CENTER;
    default: return LXW_ALIGN_NONE;
  }
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// True when `text` holds a "_xHHHH_" run at `at`: the format's escape of one character.
bool IsEscapeRun(std::string_view text, std::size_t at) {
  return text.substr(at, 2) == "_x" && at + 7 <= text.size() && text[at + 6] == '_' && IsHex(text[at + 2]) &&
         IsHex(text[at + 3]) && IsHex(text[at + 4]) && IsHex(text[at + 5]);
}

// The text that libxlsxwriter is given for `text`, a C string: NUL bytes, U+FFFE and
// U+FFFF as the format's escapes ("_x0000_"; libxlsxwriter escapes the other control
// characters itself), a "_xHHHH_" run escaped as "_x005F_xHHHH_" so that a reader's
// unescape gives it back, and each byte that is not valid UTF-8 as U+FFFD: the file is
// always XML that readers open.
const char* FileText(const std::string& text, std::string& buffer) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
  if (plain && text.find("_x") == std::string::npos) return text.c_str();
  buffer.clear();
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\0') {
      buffer.append("_x0000_");
      ++at;
    } else if (c == '_' && IsEscapeRun(text, at)) {
      buffer.append("_x005F_");
      ++at;
    } else if (c < 0x80) {
      buffer.push_back(text[at++]);
    } else if (IsXmlNonCharacter(text, at)) {
      buffer.append(text[at + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_");
      at += 3;
    } else if (const std::size_t length = Utf8CharacterLength(text, at)) {
      buffer.append(text, at, length);
      at += length;
    } else {
      buffer.append(kReplacementCharacter);
      ++at;
    }
  }
  return buffer.c_str();
}

// The reason of a failed close: the library's text, followed by the system's reason
// `systemError` for the failures of the file system (a file that cannot be created, a
// write cut short by a full disk or a file size limit).
std::string CloseFailure(lxw_error error, int systemError) {
  std::string reason = lxw_strerror(error);
  if (error != LXW_ERROR_CREATING_XLSX_FILE && error != LXW_ERROR_CREATING_TMPFILE &&
      error != LXW_ERROR_ZIP_FILE_OPERATION) {
    return reason;
  }
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  return reason + ": " + std::strerror(systemError);
}

// The largest number of 16 significant digits that a double holds.
constexpr double kLargestOf16Digits = 1.797693134862315e308;

// `number` as the file is given it. libxlsxwriter writes 16 significant digits, rounded to
// nearest: a number that would round past the largest double (1.7976931348623155e308 and
// above), which every reader takes for infinity, is rounded toward zero instead.
double FileNumber(double number) {
  return std::isfinite(number) ? std::clamp(number, -kLargestOf16Digits, kLargestOf16Digits) : number;
}

class WorkbookWriter {
 public:
  WorkbookWriter(const Sheet& sheet, const std::string& path) : sheet_(sheet) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (workbook_) worksheet_ = workbook_add_worksheet(workbook_, nullptr);
  }
  ~WorkbookWriter() {
    if (workbook_) workbook_close(workbook_);  // only after a failure: frees what it holds
  }
  WorkbookWriter(const WorkbookWriter&) = delete;
  WorkbookWriter& operator=(const WorkbookWriter&) = delete;

  std::string Write() {
    if (!workbook_ || !worksheet_) return "the workbook could not be made";
    if (lxw_error error = WriteColumns()) return lxw_strerror(error);
    const auto& rows = sheet_.Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (lxw_error error = WriteRow(static_cast<std::int64_t>(r + 1), rows[r])) return lxw_strerror(error);
    }
    const lxw_error error = workbook_close(std::exchange(workbook_, nullptr));
    return error == LXW_NO_ERROR ? std::string() : CloseFailure(error, errno);
  }

 private:
  lxw_error WriteColumns() {
    for (const auto& [column, layout] : sheet_.Columns()) {
      const double width = layout.width.value_or(LXW_DEF_COL_WIDTH);
      const lxw_col_t c = static_cast<lxw_col_t>(column - 1);
      if (lxw_error error = worksheet_set_column(worksheet_, c, c, width, FormatFor(layout.format, 0, 0))) return error;
    }
    return LXW_NO_ERROR;
  }

  lxw_error WriteRow(std::int64_t row, const std::vector<Cell>& cells) {
    const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
    const std::uint32_t rowFormat = sheet_.RowFormat(row);
    if (rowFormat != 0) {
      if (lxw_error error = worksheet_set_row(worksheet_, r, LXW_DEF_ROW_HEIGHT, FormatFor(0, rowFormat, 0))) return error;
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const Cell& cell = cells[c];
      if (cell.kind == CellKind::Empty && cell.format == 0) continue;
      const std::int64_t column = static_cast<std::int64_t>(c + 1);
      lxw_format* format = FormatFor(sheet_.ColumnFormat(column), rowFormat, cell.format);
      if (lxw_error error = WriteCell(r, static_cast<lxw_col_t>(c), cell, format)) return error;
    }
    return LXW_NO_ERROR;
  }

  lxw_error WriteCell(lxw_row_t r, lxw_col_t c, const Cell& cell, lxw_format* format) {
    switch (cell.kind) {
      case CellKind::Empty: return worksheet_write_blank(worksheet_, r, c, format);
      case CellKind::Number:
      case CellKind::Date: return worksheet_write_number(worksheet_, r, c, FileNumber(cell.number), format);
      case CellKind::Logical: return worksheet_write_boolean(worksheet_, r, c, cell.logical, format);
      case CellKind::Text: return worksheet_write_string(worksheet_, r, c, FileText(cell.text, buffer_), format);
      case CellKind::Formula: return WriteFormula(r, c, cell.text, format);
    }
    return LXW_NO_ERROR;
  }

  // A formula with the result the model computes for it (a sum too large for a double as
  // the spreadsheet's "#NUM!"); without one, with none (readers that do not compute show 0).
  lxw_error WriteFormula(lxw_row_t r, lxw_col_t c, const std::string& formula, lxw_format* format) {
    const std::optional<double> result = FormulaResult(sheet_, r + 1, c + 1, formula);
    if (!result) return worksheet_write_formula(worksheet_, r, c, formula.c_str(), format);
    if (!std::isfinite(*result)) return worksheet_write_formula_str(worksheet_, r, c, formula.c_str(), format, "#NUM!");
    return worksheet_write_formula_num(worksheet_, r, c, formula.c_str(), format, FileNumber(*result));
  }

  // The file's format of a cell under `column`, `row` and its own format; nullptr for
  // none.
  lxw_format* FormatFor(std::uint32_t column, std::uint32_t row, std::uint32_t own) {
    if (column == 0 && row == 0 && own == 0) return nullptr;
    const auto key = std::make_tuple(column, row, own);
    const auto it = formats_.find(key);
    if (it != formats_.end()) return it->second;
    const Format merged = sheet_.FormatAt(column).Overlaid(sheet_.FormatAt(row)).Overlaid(sheet_.FormatAt(own));
    lxw_format* format = workbook_add_format(workbook_);
    if (format) Describe(merged, format);
    formats_.emplace(key, format);
    return format;
  }

  static void Describe(const Format& merged, lxw_format* format) {
    if (merged.bold.value_or(false)) format_set_bold(format);
    if (merged.numberFormat) format_set_num_format(format, merged.numberFormat->c_str());
    if (merged.alignment) format_set_align(format, AlignmentOf(*merged.alignment));
    if (merged.wrap.value_or(false)) format_set_text_wrap(format);
    using Setter = void (*)(lxw_format*, uint8_t);
    static constexpr Setter kEdges[] = {format_set_left, format_set_top, format_set_bottom, format_set_right};
    for (std::size_t i = 0; i < merged.edges.size(); ++i) {
      if (merged.edges[i]) kEdges[i](format, BorderOf(*merged.edges[i]));
    }
  }

  const Sheet& sheet_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* worksheet_ = nullptr;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, lxw_format*> formats_;
  std::string buffer_;
};

}  // namespace

std::string WriteWorkbook(const Sheet& sheet, const std::string& path) {
  std::string failure;
  {
    CNumericLocale locale;
    WorkbookWriter writer(sheet, path);
    failure = writer.Write();
  }
  return failure.empty() ? WorkbookFault(path) : failure;
}

}  // namespace kestrel::automation::excel
