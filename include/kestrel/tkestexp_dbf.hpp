// TKestrelToDbf: the exporter of type code 3, which writes a query's rows into a DBF table.
//
// It creates a dBase table whose fields mirror the exported columns and appends one record
// per row, from the query's current row to its end, leaving the query at its end. It
// writes through the DBF table layer (kestrel/dbf_table.hpp, which says the field each
// type letter becomes) and leaves its table open there, in the work area that was current,
// under its alias `cAlias`; a caller that wants it closed closes that area
// (dbf::CloseArea(dbf::AreaOf(alias))). An export that a callback of another DBF export
// runs while that one writes its table in the current area opens its own table in the
// lowest free work area instead (the current area stays current), so each run writes its
// rows into its own table. It takes no pictures and writes no header.
//
//   auto exp = query->Export(TKestrelExport::kDbf, "sales");   // cFileName "sales.dbf"
//   exp->Send("_cDriver", {"DBFCDX"});                          // forwarded to the exporter
//   exp->Start();
//
// The field list holds one field per exported column, in the column list's order: the
// name of the column's description (lower case), its one-letter type, its width and its
// decimals, as the description gives them, except that a text column ("C", "T") is given
// the larger of its width in characters (FieldLen) and its widest value in bytes (element
// 6), so every stored UTF-8 text fits (a width above 254 makes a memo field), and a
// numeric column ("N") the larger of its width and its widest value, so a sign or leading
// zero that the defined width leaves out (-0.5 in a DECIMAL(1,1)) still fits. A name of the
// column list that is no column of the result is reported by FieldPos (9012) and makes no
// field. Every field of a record gets the row buffer's value (`hRow` under "_" and the
// column's name: unsaved edits included), written by position; of result columns that
// share a name, each but the last takes its own value from the row as fetched, since the
// buffer's entry under the name holds the last one's. The table's code page is UTF-8 (its
// ".cpg" and language byte say so): the texts of a connection in another character set
// (latin1, GBK, ...) are converted from that set as the server itself converts them, and
// such a text field is as wide as the bytes of its widest converted value among the
// result's rows; bytes of binary columns are stored as they are.
//
// Callbacks: bOnStart(exporter) before the table is created; bOnRow(exporter, the query's
// RecNo) after each record's fields are written; bOnEnd(exporter) after the rows.
//
// Failures are the table layer's: it reports them to the current error handler (subsystem
// "DBF"); the exporter reports nothing of its own and catches nothing. When the handler
// returns, the run goes on: a table that could not be created is not opened (so an
// existing file that could not be replaced is never written), one that was created but
// cannot be opened (its alias in use in another work area) is erased again, and without
// an open table the callbacks are called and the query moves to its end as usual, with
// nothing written; a value that does not suit its field leaves that field blank.
//
// Not thread-safe: an export stays on its query's thread.
#pragma once

#include <memory>
#include <string>

#include "kestrel/tkestexp.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelToDbf : public TKestrelExport {
 public:
  // An exporter of `oMain`'s rows: `cDriver` nil, `cAlias` "TEMP" and four digits (0100 to
  // 0999, drawn from the process's random source). Appends ".dbf" to the facade's
  // `cFileName` unless its lower-cased text already holds ".dbf" anywhere ("Sales" becomes
  // "Sales.dbf"; "SALES.DBF" and "old.dbf.bak" stay; nil becomes ".dbf", which names no
  // table: the layer refuses to create it). Made by the facade's New only.
  static std::shared_ptr<TKestrelToDbf> New(const std::shared_ptr<TKestrelExport>& oMain);

  // Writes the table and returns nil: sets `cDriver` to "DBFNTX" when it is nil, calls
  // bOnStart, closes the table that an earlier run of this exporter left open (when its
  // alias still names an open area), creates the table (facade's `cFileName`, the field
  // list, driver `cDriver`), opens it in the current work area (a free one while another
  // run writes there; DBF/1006 when every area holds a table) under `cAlias` with the
  // default driver, appends and fills one record per row from the current one (bOnRow
  // after each), writes out the last record, calls bOnEnd and leaves the table open. A
  // record that cannot be written, its append or a memo's text (a full disk, a file size
  // limit: the table layer reports kDbfWrite once), ends the table: it is closed and its
  // files erased (the ".dbf", its ".cpg" and memo file), so the records before the
  // failure never pass for the whole export; the run goes on (bOnRow, the query moves to
  // its end) and bOnEnd is called. Without a facade or query, does nothing.
  Value Export() override;

  // Do nothing and return nil: the exporter has no file of its own.
  Value Write(const Value& cText = {}, const Value& lNoCRLF = {});
  Value Close();

  Value cDriver;  // the driver the table is created with; nil until the first Export
  Value cAlias;   // the alias the table is opened under

  const MethodTable& Methods() const override;

 protected:
  TKestrelToDbf() = default;

 private:
  std::string leftOpen_;  // the alias of the table the last run left open; "" for none
  int leftOpenArea_ = 0;  // its work area
};

}  // namespace kestrel
