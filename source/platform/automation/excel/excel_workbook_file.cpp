#include "excel_workbook_file.hpp"

#include <xlsxwriter.h>

#include <locale.h>
#include <map>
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

// `text` with every "_xHHHH_" run escaped as "_x005F_xHHHH_", so that a reader's unescape
// gives the text back.
const char* EscapedText(const std::string& text, std::string& buffer) {
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  std::size_t at = text.find("_x");
  if (at == std::string::npos) return text.c_str();
  buffer.clear();
  std::size_t copied = 0;
  for (; at != std::string::npos; at = text.find("_x", at + 1)) {
    if (at + 7 > text.size() || text[at + 6] != '_') continue;
    if (!isHex(text[at + 2]) || !isHex(text[at + 3]) || !isHex(text[at + 4]) || !isHex(text[at + 5])) continue;
    buffer.append(text, copied, at - copied).append("_x005F");
    copied = at;
  }
  buffer.append(text, copied, std::string::npos);
  return buffer.c_str();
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
    return error == LXW_NO_ERROR ? std::string() : std::string(lxw_strerror(error));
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
      case CellKind::Date: return worksheet_write_number(worksheet_, r, c, cell.number, format);
      case CellKind::Logical: return worksheet_write_boolean(worksheet_, r, c, cell.logical, format);
      case CellKind::Text: return worksheet_write_string(worksheet_, r, c, EscapedText(cell.text, buffer_), format);
      case CellKind::Formula: return worksheet_write_formula(worksheet_, r, c, cell.text.c_str(), format);
    }
    return LXW_NO_ERROR;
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
  CNumericLocale locale;
  WorkbookWriter writer(sheet, path);
  return writer.Write();
}

}  // namespace kestrel::automation::excel
