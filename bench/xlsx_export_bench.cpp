// Spreadsheet export benchmark: a 100,000-row, 8-column query exported to .xlsx by the
// spreadsheet exporter (through the Automation stand-in's spreadsheet model), side by side
// with the same cells written directly with libxlsxwriter, in the same run.
//
//   export         the facade's Start on the loaded query: the sheet formatted, every row
//                  converted and pasted in blocks through the clipboard, the workbook saved
//   libxlsxwriter  the same 800,000 cells (numbers, dates under a date format, booleans,
//                  texts) written in row order with the same workbook options
//                  (constant-memory mode) and a format per column
//
// The query is loaded once before the rounds (its load is not timed) and moved back to its
// first row before each export. Each side runs three times, alternating; the least wall
// time of each is compared. Both files must hold a workbook (checked by size). Prints the
// times and `ratio xlsx-export-vs-libxlsxwriter <value> target 1.5 met|not met`.
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV (scripts/bench.sh);
// the table is built in the database kestrel_xlsx_bench, which is dropped at the end.
#include <xlsxwriter.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.hpp"
#include "export_bench_session.hpp"
#include "kestrel/array.hpp"
#include "kestrel/date.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"

namespace {

constexpr const char* kDatabase = "kestrel_xlsx_bench";
constexpr const char* kSelect = "SELECT id, qty, price, born, name, code, amount, flag FROM bench ORDER BY id";
constexpr int kRows = 100000;
constexpr int kColumns = 8;
constexpr int kRounds = 3;
constexpr double kTarget = 1.5;

// One cell of the peer's copy of the rows.
struct PeerCell {
  enum Kind { Number, Date, Logical, Text } kind;
  double number = 0;
  std::string text;
};

// The query's rows as the peer writes them, read once (not timed).
std::vector<PeerCell> CellsOf(kestrel::TKestrelQry& query) {
  std::vector<PeerCell> cells;
  cells.reserve(static_cast<std::size_t>(kRows) * kColumns);
  for (query.GoTop(); !query.Eof(); query.Skip()) {
    for (int c = 1; c <= kColumns; ++c) {
      const kestrel::Value value = query.FieldGet(c);
      if (value.IsNumber()) {
        cells.push_back({PeerCell::Number, value.AsNumber().AsDouble(), {}});
      } else if (value.IsDate()) {
        const kestrel::Date d = value.AsDate();
        lxw_datetime when{d.Year(), d.Month(), d.Day(), 0, 0, 0};
        cells.push_back({PeerCell::Date, lxw_datetime_to_excel_datetime(&when), {}});
      } else if (value.IsLogical()) {
        cells.push_back({PeerCell::Logical, value.AsLogical() ? 1.0 : 0.0, {}});
      } else {
        cells.push_back({PeerCell::Text, 0, value.AsText()});
      }
    }
  }
  return cells;
}

void WriteDirectly(const std::vector<PeerCell>& cells, const std::string& path) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  format_set_bottom(bold, LXW_BORDER_MEDIUM);
  lxw_format* number = workbook_add_format(workbook);
  format_set_num_format(number, "0");
  format_set_align(number, LXW_ALIGN_RIGHT);
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "mm/dd/yy");
  format_set_align(date, LXW_ALIGN_RIGHT);
  for (int c = 0; c < kColumns; ++c) worksheet_set_column(sheet, c, c, 12, nullptr);
  worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, bold);
  for (int c = 0; c < kColumns; ++c) worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), "column", bold);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const lxw_row_t r = static_cast<lxw_row_t>(i / kColumns + 1);
    const lxw_col_t c = static_cast<lxw_col_t>(i % kColumns);
    const PeerCell& cell = cells[i];
    switch (cell.kind) {
      case PeerCell::Number: worksheet_write_number(sheet, r, c, cell.number, number); break;
      case PeerCell::Date: worksheet_write_number(sheet, r, c, cell.number, date); break;
      case PeerCell::Logical: worksheet_write_boolean(sheet, r, c, cell.number != 0, nullptr); break;
      case PeerCell::Text: worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr); break;
    }
  }
  if (workbook_close(workbook) != LXW_NO_ERROR) throw std::runtime_error("libxlsxwriter could not write the file");
}

}  // namespace

int main() {
  try {
    kestrel::bench::ExportBenchSession session(kDatabase, kRows, kSelect, "kestrel_xlsx_bench", ".xlsx");
    const std::vector<PeerCell> cells = CellsOf(session.Query());

    const kestrel::bench::BestTimes best = kestrel::bench::BestOfAlternating(
        kRounds, [&] { session.Export(kestrel::TKestrelExport::kSpreadsheet); },
        [&] { WriteDirectly(cells, session.DirectPath()); });
    session.PrintTimes("xlsx export", best.first, "libxlsxwriter", best.second);
    kestrel::bench::PrintTarget("xlsx-export-vs-libxlsxwriter", best.first / best.second, kTarget,
                                "cells " + std::to_string(cells.size()));
    const bool whole = cells.size() == static_cast<std::size_t>(kRows) * kColumns &&
                       session.FileSize(session.ExportedPath()) >= session.FileSize(session.DirectPath()) / 2;
    if (!whole) {
      std::fprintf(stderr, "xlsx_export_bench: the workbooks do not hold the %d rows\n", kRows);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xlsx_export_bench: %s\n", e.what());
    return 1;
  }
}
