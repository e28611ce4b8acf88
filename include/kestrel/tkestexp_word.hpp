// TKestrelToWord: the word-processor exporter (export type code 5), which writes a query's
// rows into one table of a new document of the word processor registered for Automation as
// "Word.Application" and has the word processor save it under the facade's file name.
//
// Made by the facade (TKestrelExport::New with type code 5, or the query's Export(5, ...)),
// which attaches to a running instance of the word processor or starts one. A run (the
// facade's Start) adds a document and, at its start, a table of one row more than the
// query's LastRec() and one column per name of the column list, fills the header row and
// then one table row per record cell by cell, gives the table the word processor's table
// format 36 and saves. It starts at the query's current row and leaves the query at its
// end.
//
//   auto exp = query->Export(TKestrelExport::kWord, "people.docx");
//   exp->lAddHeader = false;                      // the facade's own header flag
//   exp->bOnRow = Closure([](const Args& a) { ...; return Value(); });
//   exp->Start();
//
// The table: row 1 the header row, holding the names of the column list when the facade's
// `lAddHeader` is true (New sets it true) and empty otherwise; each record fills the next
// row from row 2 on, column i holding the value of the i-th name from the query's row
// buffer `hRow` (of result columns that share a name, each but the last from the row as
// fetched, since their entry holds the last one's), as CLIP2STR makes it with the i-th
// picture (".T." and ".F." for logical values, numbers and dates through the picture, a
// date's year always in four digits whatever the century setting says, texts unchanged; a
// FLOAT or DOUBLE column
// without a picture, and a number that its picture cannot hold, in the shortest form that
// reads back as the same number). Rows that no record reaches (the run started after the
// first row) stay empty. Every character of a value reaches its cell: TAB and line breaks
// as the document's tab and break, bytes that are not UTF-8 as U+FFFD. Texts and names of
// a connection in another character set (latin1, GBK, ...) are converted to UTF-8 from that
// set first, as the HTML page's are.
//
// A run takes the query, the column list, the pictures and the callbacks from the facade
// once, at its start: a callback that changes them on the facade changes the next run,
// not this one.
//
// Callbacks (set on the facade): bOnStart(exporter) after the document is added;
// bOnRow(exporter, the query's RecNo) after the row's cells are filled; bOnEnd(exporter)
// after the table is formatted, before saving.
//
// Failures: a word processor that can be neither attached nor started reports 9031 at
// creation through the query's server (extra text: the Automation layer's last failure);
// the exporter is still made, without word processor, and every run fails. Any error of a
// run (an Automation failure, a table cell that does not exist among them; a name that is
// no column of the result; an error raised in a callback or by the query's server; any
// C++ exception a callback throws) ends the run: alerts and screen updating are switched
// back on, the document is closed unsaved, the word processor ended when the exporter
// started it, and 9032 is reported, its extra text saying why:
//   - an Automation failure: its name and the word processor's reason
//     ("DISP_E_EXCEPTION: <file>: No such file or directory"); a run without a word
//     processor: the failed start's ("0x800401F3");
//   - a library error: its subsystem, code and description, with the name of the column
//     list that is no column of the result ("TKESTREL/9012 Internal Error column list
//     name "qty" is no column of the result"); the lookup's 9012 itself is not reported
//     apart;
//   - a std::exception thrown by a callback: its what().
// An exception of any other type passes on to the caller after the recovery, without a
// report. The recovery's own Automation calls go to the current error handler.
//
// After a run that succeeded the document is saved and closed (an attached word processor
// keeps running) or the word processor is ended with it (a started one). A word processor
// that the exporter attached to stays hidden afterwards.
//
// Not thread-safe: an export stays on its query's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "kestrel/tkestexp.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelToWord : public TKestrelExport {
 public:
  // An exporter of `oMain`'s rows: sets the facade's `lAddHeader` to true, `lOpened` false
  // and `nRow` 1; attaches to the running word processor, else starts one (`lOpened` true
  // when attached), else reports 9031 and `oWord` stays nil. Made by the facade's New only.
  static std::shared_ptr<TKestrelToWord> New(const std::shared_ptr<TKestrelExport>& oMain);

  // Runs the export described above; returns nil. Without a word processor the run fails
  // at its first call (9032).
  Value Export() override;

  // ---- Data members, in definition order ---------------------------------------------
  bool lOpened = false;   // attached to a running word processor (false: started, or none)
  Value oWord;            // the word processor's Automation object; nil without one
  std::int64_t nRow = 1;  // the table row a run is at

  const MethodTable& Methods() const override;

 protected:
  TKestrelToWord() = default;
};

}  // namespace kestrel
