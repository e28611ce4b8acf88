// TKestrelExport: the export facade, and the exporters that write a query's rows to a file.
//
// An export writes the rows of one query in one of six formats. A caller never makes an
// exporter itself: the query's `Export` makes the facade, a TKestrelExport that holds the
// settings of the export (columns, pictures, file name, callbacks) and owns one concrete
// exporter chosen by the export type code. The caller sets options and callbacks, then
// sends `Start`, which runs the exporter once:
//
//   auto exp = query->Export(TKestrelExport::kText, "people.txt");
//   exp->Send("_cFieldDelimiter", {","});           // forwarded to the text exporter
//   exp->oExport->Send("_lAddHeader", {true});      // the exporter's own header flag
//   exp->bOnRow = Closure([](const Args& a) { ...; return Value(); });
//   exp->Start();
//
// Type codes: 1 (and nil) delimited text (TKestrelToText), 2 spreadsheet workbook
// (TKestrelToExcel, kestrel/tkestexp_excel.hpp), 3 DBF table (TKestrelToDbf,
// kestrel/tkestexp_dbf.hpp), 4 HTML page (TKestrelToHtml), 5 word-processor document
// (TKestrelToWord, kestrel/tkestexp_word.hpp), 6 SQL script (TKestrelToSql). Any other
// value (7, the text "1", a logical, 1.5) makes a facade without an exporter, and nothing
// is reported.
//
// Messages: the facade answers its twelve members (read "cFileName", assign "_cFileName"),
// `Start`, `Write` and `Close` itself. Every other message goes to its exporter with the
// message's first argument when that is not nil and with no argument otherwise; an
// assignment that arrives without a value leaves the exporter's member as it was and
// answers its value. So the exporters' options are read and set through the facade, and
// `Export` sent to the facade does what `Start` does. A message that neither the facade
// nor its exporter answers (or any forwarded message of a facade without an exporter)
// raises the "BASE" error "Message not found" (1004; 1005 for an assignment).
//
// The common run (every exporter's `Export`):
//   1. read the query, the column list, the pictures and the callbacks from the facade;
//      the exporter's own copies of those members are never read;
//   2. column list: the facade's `aColumns` when it is a non-empty array, else the names of
//      every result column in result order (the facade's member stays as it was). Each
//      name is looked up once with the query's FieldPos: a name that is no column of the
//      result is reported there (9012, once per run) and exports as nil (text and HTML: an
//      empty value; SQL script: NULL). Each entry is one column with its own values and its
//      own description: a name repeated in the list takes the next result column of that
//      name while there is one, and two result columns of one name are two columns;
//   3. pictures (text and HTML): when the facade's `aPictures` is an array of another
//      length than the column list, that same array is resized to it (cut, or lengthened
//      with nils), so the caller's array changes too; when it is no array, every picture
//      is nil;
//   4. open the output file; 5. `bOnStart`; 6. the header, when the exporter writes one;
//   7. the rows; 8. `bOnEnd`; 9. close the file.
// Values are read with the query's FieldGet by name: they are the row buffer's values, so
// a row edited with FieldPut and not saved exports as edited. Of result columns that share
// a name, whose row-buffer entry holds the last one's value, each but the last is read by
// position (the row as fetched). The text and HTML exporters
// start at the query's current row and leave it at its end (rows before the current one
// are not exported; a second Start writes no rows); the SQL script exporter writes every
// row from the first and leaves the query on its first row.
//
// Output files are written through a buffer and closed within the run. A file that cannot
// be created, opened, written or closed (a blank name, a name holding a NUL byte, no such
// directory, a folder, an existing file that is read-only: the process may not write it
// or its mode grants no one write access, which is then left as it was; no room, a file
// size limit) is reported through the query's server: internal code 9041 (kErrExportFile,
// stored), the extra text naming the file and the system's reason; the run then goes on
// (callbacks called, rows read, the query moved as usual) and nothing more reaches the
// file. Only the first failure of a file is reported. A report that breaks out (throwing
// handler) leaves the run at the report: the file is closed and `hFile` is nil again.
//
// Callbacks: their results are ignored; none can stop or skip anything. They are called
// on the caller's thread, at the moments each exporter's comment gives.
//
// Ownership: the facade holds its query and owns its exporter; the exporter's `oMain` is a
// weak back-reference. A facade lives as long as its caller holds it.
// Not thread-safe: an export stays on its query's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kestrel/object.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelQry;
namespace detail {
struct ExportRun;
}  // namespace detail

class TKestrelExport : public Object {
 public:
  // ---- Export type codes ------------------------------------------------------------
  static constexpr int kText = 1;
  static constexpr int kSpreadsheet = 2;  // TKestrelToExcel (kestrel/tkestexp_excel.hpp)
  static constexpr int kDbf = 3;          // TKestrelToDbf (kestrel/tkestexp_dbf.hpp)
  static constexpr int kHtml = 4;
  static constexpr int kWord = 5;         // TKestrelToWord (kestrel/tkestexp_word.hpp)
  static constexpr int kSqlScript = 6;

  // ---- Creation ----------------------------------------------------------------------

  // A new facade (what the query's Export calls). A nil `nType` is 1. `oQuery` (a query
  // object; anything else stores none), `aColumns`, `aPictures` and `cFileName` are stored
  // as given: the arrays are shared with the caller, not copied. A `cFileName` that is no
  // text or blank reports 9027 through the query's server (without a server: through
  // KESTREL_DEFERROR) and creation goes on. For the type codes 1 to 6 (numbers of exactly
  // that value) the exporter of that code is made and stored in `oExport`; it may report
  // too (spreadsheet: 9028; HTML: 9030; word processor: 9031; SQL script: 9033). Always
  // returns the facade.
  static std::shared_ptr<TKestrelExport> New(const Value& nType = {}, const Value& oQuery = {},
                                             const Value& cFileName = {}, const Value& aColumns = {},
                                             const Value& aPictures = {});

  // ---- Running -----------------------------------------------------------------------

  // Runs the exporter once (its Export) and returns nil. Without an exporter (and sent to
  // an exporter itself) does nothing. May be sent again: each run starts where the query
  // then stands.
  Value Start();

  // The run of an exporter (each exporter's comment); on the facade the same as Start.
  virtual Value Export();

  // Writes `cText` (no text: "") and then CR LF, or nothing after it when `lNoCRLF` is
  // true, to this object's own open output file, in order with everything the run writes.
  // Returns the bytes accepted; 0 when this object has no open file (always on the facade)
  // or the file has failed (the first failure is reported, 9041). A callback that receives
  // an exporter may add text at the current end of its file this way.
  std::int64_t Write(const Value& cText = {}, const Value& lNoCRLF = {});

  // Writes out what is buffered and closes this object's own output file; `hFile` becomes
  // nil. True when a file was closed with everything written; false when there was no open
  // file (always on the facade) or the last writes or the close failed (reported, 9041).
  bool Close();

  // The facade that owns this exporter; nullptr in the facade and once the facade is gone.
  std::shared_ptr<TKestrelExport> Main() const { return oMain.lock(); }

  // ---- Data members, in definition order (an exporter's own copies of the settings are
  //      never read; set them on the facade) -------------------------------------------
  std::shared_ptr<TKestrelQry> oQuery;  // the query whose rows are exported
  Value aColumns;                       // names to export, in output order; nil or empty: all
  Value aPictures;                      // one CLIP2STR picture per name; nil entries: none
  Value cFileName;                      // the output file's name, as given
  Value hFile;                          // an exporter's open output file during a run, else nil
  Value lAddHeader;                     // header flag (read by the word processor; the others read their own)
  Value nType;                          // never assigned: stays nil
  Closure bOnRow;                       // called once per exported row
  Closure bOnStart;                     // called before the first row
  Closure bOnEnd;                       // called after the last row
  std::shared_ptr<TKestrelExport> oExport;  // the facade's exporter; nullptr for other codes
  std::weak_ptr<TKestrelExport> oMain;      // an exporter's facade (weak); empty in the facade

  const MethodTable& Methods() const override;

 protected:
  TKestrelExport() = default;

  // Passes a message that the tables do not hold to `oExport` (see Messages above).
  Value OnError(std::string_view message, const Args& args) override;

  // Appends `bytes` to this object's open output file. True when they were taken; false
  // when there is no open file or it has failed (the first failure reported, 9041).
  bool Put(std::string_view bytes);
  // Put(`text`) followed by CR LF.
  bool PutLine(std::string_view text);

  // This object as a value, for the callbacks.
  Value Self() { return Value(shared_from_this()); }

  // Reports `code` with `cExtra` through the server of the export's query (the facade's,
  // also for an exporter); through KESTREL_DEFERROR when there is none.
  void Report(int code, const Value& cExtra = {}) const;
};

// By name `oMain` reads as the facade (nil when none) and takes a facade or nil.
Value MemberValue(const std::weak_ptr<TKestrelExport>& member);
bool AssignMember(std::weak_ptr<TKestrelExport>& member, const Value& value);

// ---- Delimited text (type code 1) ------------------------------------------------------
//
// One line per row: the values, each between `cTextQualifer`s, joined by
// `cFieldDelimiter` and ended by `cRowDelimiter`. A value is the query's FieldGet(name)
// formatted by CLIP2STR with its picture, except that a date's year always shows four
// digits (in the date format's order and separators: "02/29/1924" under "mm/dd/yy"),
// whatever the century setting says; the bytes go out as they are, except that an
// occurrence of the qualifier inside a value (or name) is written twice, so a reader that
// knows the qualifier gets the value back (a value holding the delimiter or a line break
// needs a qualifier for that). With `lAddHeader` (the exporter's own, false at creation)
// the first line holds the names of the column list, each padded with blanks or cut to the
// query's FieldLen of the column it names (a width in characters, UTF-8 counted by code
// points, at most 65535; a name that is no column is written as it is).
//
// Callbacks: bOnStart(exporter) after the file is opened; bOnRow(exporter, row counter
// from 1, the row's line with its row delimiter) before the line is written; bOnEnd(
// exporter) after the rows, before the file is closed. Without a query on the facade the
// run does nothing at all.
class TKestrelToText : public TKestrelExport {
 public:
  // An exporter of `oMain`'s rows with the defaults below. Made by the facade's New only.
  static std::shared_ptr<TKestrelToText> New(const std::shared_ptr<TKestrelExport>& oMain);

  // Writes the file: created when missing; with `lAppend` the lines follow the old content,
  // else the file holds this run's output alone. Returns nil.
  Value Export() override;

  std::string cRowDelimiter = "\r\n";  // ends the header line and every row line
  std::string cTextQualifer;           // around every value and name (spelt so)
  std::string cFieldDelimiter = ";";   // between two values or two names
  bool lAppend = false;                // add to the end of an existing file

  const MethodTable& Methods() const override;

 protected:
  TKestrelToText() = default;

 private:
  void HeaderLine(const detail::ExportRun& run, std::string& line) const;
  void RowLine(const detail::ExportRun& run, std::string& line) const;
};

// ---- HTML page (type code 4) -----------------------------------------------------------
//
// One page with one bordered table, each piece on a line of its own (CR LF): `cHeader`,
// "<body bgcolor=\"#FFFFFF\">", "<table border=\"1\">", with `lAddHeader` (the exporter's
// own, true at creation) "<tr>", one "<td>name</td>" line per name and "</tr>"; per row
// "<tr>", then the row's cells "<td>value</td>" one after the other on one line, then
// "</tr>"; at the end `cFooter`. A value is FieldGet(name) formatted by CLIP2STR with its
// picture, a date's year in four digits as in the delimited text. Values and names are escaped for HTML (& < > " as entities); `cHeader` and
// `cFooter` are markup written as they are. The page declares UTF-8 and holds it: the texts
// of a connection in another character set (latin1, GBK, ...), names included, are
// converted from that set as the server itself converts them, and bytes of binary columns
// (or any text) that are not valid UTF-8 become U+FFFD, one per byte. Learning a set's
// conversion takes the server one or two statements, once per process; every run asks the
// server for the results character set (SELECT @@character_set_results).
//
// Callbacks: bOnStart(exporter) after the file is opened; bOnRow(exporter, row counter from
// 1, "</tr>") after a row's cells are written, before its "</tr>"; bOnEnd(exporter) after
// the footer, before the file is closed. Without a query on the facade the run does
// nothing at all.
class TKestrelToHtml : public TKestrelExport {
 public:
  // An exporter of `oMain`'s rows. Reports 9030 when the extension of the facade's file
  // name (after the last "." of the name's last part; the whole part without one),
  // lower-cased, is not a non-empty part of "htm;html" ("page.HTML", "a.htm", "html" and
  // "x.ht" pass); the page is written to that file all the same. Made by the facade's New
  // only.
  static std::shared_ptr<TKestrelToHtml> New(const std::shared_ptr<TKestrelExport>& oMain);

  // Writes the page; the file is created when missing and holds this run's page alone.
  // Returns nil.
  Value Export() override;

  std::string cHeader =
      "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\"\r\ncontent=\"text/html; charset=UTF-8\">\r\n</head>";
  std::string cFooter = "</table>\r\n</body>\r\n</html>";

  const MethodTable& Methods() const override;

 protected:
  TKestrelToHtml() = default;
};

// ---- SQL script (type code 6) ----------------------------------------------------------
//
// A script that recreates the query's table and fills it, one statement a line (CR LF).
// Its first line prepares the replaying session: "SET NAMES <the character set the rows
// arrived in>, SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO');", so that
// its texts are read as they were received and an AUTO_INCREMENT value 0 stays 0 (binary
// when the results arrived unconverted). Then, with `lDropTable`, "DROP TABLE IF EXISTS
// <table>;" and the server's CREATE TABLE text (CreateInfo) followed by ";", then per row of
// the stored result, from the first, "INSERT INTO <table> (<names>) VALUES (<values>);".
// The CREATE TABLE text is read with the SQL mode NO_AUTO_VALUE_ON_ZERO alone in force and
// the session's mode set back after, so that it names the table and its columns in
// backticks also when the session has ANSI_QUOTES; reconnection is paused meanwhile, so a
// connection lost there is reported (and ends the run before the file is touched), never
// replaced in silence.
// The table is the query's one `aTables` entry as it stands in its FROM text (trusted SQL,
// not quoted), without its alias (`t x` and `t AS x` give t); an entry that names no single
// table (a JOIN, a derived table) is refused as several tables are (9033); the
// names are those of the column list, each a column of the table written under the table's
// own name (`SELECT b AS a` gives b), backquoted, joined by ",". Values are the rows as the
// server sent them (an unsaved edit or a blank row in the buffers is never written), in the
// dump's literal forms, which read back the same under every SQL mode: SQL NULL as NULL and
// the empty text as ''; numbers (one-letter types "N" and "L") as their text; BIT values,
// binary strings, BLOBs and geometry as hex literals X'..'; every other value between single
// quotes with quotes doubled, or, when it holds a backslash, CR, LF, NUL or Ctrl+Z, as a hex
// literal with the results' character-set introducer (_utf8mb4 X'..'). So the script
// replayed (e.g. with the mariadb client) gives a table equal to the one exported, NULLs
// and empty texts apart, in a session of any SQL mode (a FLOAT column excepted: the server
// sends its value with six significant digits). The character set is read once per run
// (SELECT @@character_set_results; a failed lookup is reported and ends the run before the
// file is touched).
//
// Callbacks: bOnStart(exporter) after the file is opened; bOnRow(rows written so far) after
// each INSERT line; bOnEnd() before the file is closed. Afterwards the query stands on its
// first row (GoTop; its buffers hold that row, so unsaved edits are gone, as with every
// move).
class TKestrelToSql : public TKestrelExport {
 public:
  // An exporter of `oMain`'s rows with `lDropTable` true. When the facade's query is not
  // over exactly one table, or its one FROM entry names no single table (a JOIN, a derived
  // table), it reports 9033 and returns an exporter without facade, whose
  // Export does nothing. Made by the facade's New only.
  static std::shared_ptr<TKestrelToSql> New(const std::shared_ptr<TKestrelExport>& oMain);

  // Writes the script and returns nil. Ends before the file is touched, with nothing
  // written and no callback called, when: the query is (no longer) over exactly one table,
  // or its FROM entry names no single table (reports 9033); `lDropTable` is on and the server gives no CREATE TABLE text (the
  // server reported why); an existing file of that name is read-only (see above) or
  // cannot be erased, as a folder (reports 9034, with the file and the reason as extra
  // text; the file stays as it was). An existing file is replaced, never appended to; a
  // symbolic link of that name is erased itself and the script written in its place.
  Value Export() override;

  bool lDropTable = false;  // true once New's check passed: start with DROP and CREATE

  const MethodTable& Methods() const override;

 protected:
  TKestrelToSql() = default;
};

}  // namespace kestrel
