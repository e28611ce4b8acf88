// TKestrelToExcel: the spreadsheet exporter (export type code 2), which writes a query's
// rows into a new workbook of the spreadsheet application registered for Automation as
// "Excel.Application" and has the application save it under the facade's file name.
//
// Made by the facade (TKestrelExport::New with type code 2, or the query's Export(2, ...)),
// which attaches to a running instance of the application or starts one. A run (the
// facade's Start) formats the sheet's columns from the query's column descriptions, sends
// the rows as tab-separated text through the process's text clipboard in blocks of just
// over 16,000 bytes, one paste a block (no Automation call per record), can end the sheet
// with a totals row, and saves. It starts at the query's current row and leaves the query
// at its end.
//
//   auto exp = query->Export(TKestrelExport::kSpreadsheet, "people.xlsx");
//   exp->Send("_lMakeTotals", {true});            // forwarded to the exporter
//   exp->oExport->Send("_lAddHeader", {false});   // the exporter's own header flag
//   exp->Start();
//
// The sheet: row 1 the header (the column names, bold, with a medium line along the bottom
// of its cells) when the exporter's own `lAddHeader` is true (true at creation); then one
// row per record, column i holding the value of the i-th name of the column list; then,
// with `lMakeTotals`, a bold totals row with a medium line along the bottom of the last
// record row and "=" `cxlSum` "<first>:<last>)" under every column of type letter "N"
// (=SUM(C2:C11) for ten records under a header), stored with its computed total so that
// a reader that does not compute formulas shows it; a run over no records gives those
// columns the total 0 instead (a formula would take in the header row and itself). A
// column's width, number format, date format and number width come from the description
// of the result column it holds, whatever the order of the column list; its values follow
// its name (of result columns that share a name, each holds its own). A column narrower
// than 255 characters is as wide as its name or its width plus 2, at most the
// spreadsheet's widest, 255. The workbook holds UTF-8: texts and names of a connection in
// another character set (latin1, GBK, ...) are converted from that set as the HTML page's
// are.
// A number column ("N") takes its number format from its picture: "#,##0.00" and the like
// from the thread's separators. Beware a number column without a picture: it gets the
// format "0", whole numbers only, so 13.75 shows as 14 (the cell still holds 13.75); give
// it a picture ("999999.99") to show its decimals.
//
// A run takes the query, the column list, the pictures and the callbacks from the facade
// once, at its start: a callback that changes them on the facade changes the next run,
// not this one.
//
// Callbacks (set on the facade): bOnStart(exporter) after the workbook is added;
// bOnRow(the query's RecNo, exporter) after the row has joined the block (and after that
// block has been pasted, when it had grown long enough); bOnEnd(application object, the
// row after the records, 0 or with a totals row the number of names) before saving.
//
// Failures: an application that can be neither attached nor started reports 9028 at
// creation through the query's server (extra text: the Automation layer's last failure);
// the exporter is still made, without application. Any error of a run (an Automation
// failure, a name that is no column of the result, a column list longer than the result's
// columns, a nil value, a logical value or totals without the language's words, a picture
// of an "N" column that is no text, a clipboard that does not take a block because
// another thread or program holds it open, an error raised in a callback or by the
// query's server, any C++ exception a callback throws) ends the run: the workbook is
// closed unsaved, the application ended when the exporter started it, and 9029 is
// reported, its extra text saying why:
//   - an Automation failure: its name and the application's reason ("DISP_E_EXCEPTION: a
//     cell's text is longer than 32767 characters", "DISP_E_EXCEPTION: <file>: No such
//     file or directory"); a run without an application: the failed start's
//     ("0x800401F3");
//   - a library error: its subsystem, code and description, with the name of the column
//     list that is no column of the result ("TKESTREL/9012 Internal Error column list
//     name "qty" is no column of the result"); the lookup's 9012 itself is not reported
//     apart;
//   - a std::exception thrown by a callback: its what().
// An exception of any other type passes on to the caller after the recovery, without a
// report. The recovery's own Automation calls go to the current error handler. The
// clipboard is never left open by a run.
//
// After a run that succeeded the workbook is saved and closed (an attached application
// keeps running) or the application is ended with it (a started one). An attached
// application keeps its alerts switched off afterwards.
//
// Not thread-safe: an export stays on its query's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "kestrel/tkestexp.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelToExcel : public TKestrelExport {
 public:
  // An exporter of `oMain`'s rows: `lAddHeader` true, `lOpened` and `lMakeTotals` false;
  // attaches to the running application, else starts one (`lOpened` true when attached),
  // else reports 9028 and `oExcel` stays nil. With an application, reads its language
  // (SetExcelLanguage), whose failures go to the current error handler. Made by the
  // facade's New only.
  static std::shared_ptr<TKestrelToExcel> New(const std::shared_ptr<TKestrelExport>& oMain);

  // The text that stands for `uValue` in the pasted rows, by the value's kind; `nField` is
  // its position in the run's column list, whose column description D (at that position
  // of the query's descriptions) gives the number width:
  //   number  - right-aligned in D's defined width with D's decimals, rounded, "." as the
  //             point; a FLOAT or DOUBLE column (decimals 31) in the shortest form that
  //             reads back as the same double; a number that its fixed-width form cannot
  //             hold travels as its exact text (never asterisks);
  //   logical - `cxlTrue` or `cxlFalse` (nil when the language gave none);
  //   date    - "YYYY-MM-DD"; the empty date "    -  -  ";
  //   other   - the value unchanged.
  // A number without a description at `nField` raises the "BASE" error 1132.
  Value ConvertToExcel(const Value& uValue = {}, const Value& nField = {});

  // Runs the export described above; returns nil. Without an application the run fails
  // at its first call (9029).
  Value Export() override;

  // Reads the application's user-interface language (LanguageSettings, LanguageID(2)) and
  // its date codes (International(19), (20), (21), each lower-cased into `cxyearformat`,
  // `cxmonthformat`, `cxdayformat`); a language of the table of English, Spanish,
  // Italian, German, French and Portuguese identifiers sets `cxlSum`, `cxlTrue` and
  // `cxlFalse` ("SUM(", "TRUE", "FALSE"; German "SUMME(", "WAHR", "FALSCH" ...); any other
  // leaves them as they were. Failures go to the current error handler. Returns nil.
  Value SetExcelLanguage();

  // ---- Data members, in definition order ---------------------------------------------
  bool lOpened = false;       // attached to a running application (false: started, or none)
  Value cxlSum;               // the sum function's name with its "(" in the language; nil until set
  Value cxlTrue;              // the word for true; nil until set
  Value cxlFalse;             // the word for false; nil until set
  Value cxyearformat;         // the date-format code of the year, lower-cased
  Value cxmonthformat;        // of the month
  Value cxdayformat;          // of the day
  bool lMakeTotals = false;   // end the sheet with a totals row
  Value oExcel;               // the application's Automation object; nil without one
  std::int64_t nRow = 0;      // the sheet row a run is at
  std::int64_t nCol = 0;      // the sheet column a run is at

  const MethodTable& Methods() const override;

 protected:
  TKestrelToExcel() = default;
};

}  // namespace kestrel
