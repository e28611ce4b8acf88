// TKestrelQry: a SELECT's whole result held on the client as a navigable record set.
//
// A query runs one SQL text on one server object (`oServer`) and stores the whole result
// on the client side: the row count is known at once, and any row is read by its number at
// the same cost wherever it stands. The query has a cursor (`nRecNo`, 1-based) with end
// and begin flags, two row buffers (`hRow` current values, `hOldRow` values as loaded) and
// the current row as fetched (`aRowOriginal`); field values come back converted by their
// column's one-letter value type. It also keeps its SELECT cut into clauses (`aColumns`,
// `aTables`, `cWhere`, `cGroup`, `cHaving`, `cOrder`, `cLimit`), from which it rebuilds its
// statement when a clause changes or it is refreshed.
//
// Typical use, as in the README's quick start (with the initial error handler a failure
// throws kestrel::Error):
//   try {
//     auto srv = TKestrelSrv::New(host, user, password, port);
//     auto q = srv->Query("SELECT character_set_name, maxlen FROM information_schema.character_sets");
//     while (!q->Eof()) {
//       const std::string name = RTrim(q->FieldGet("character_set_name").AsText());
//       const std::int64_t bytes = q->FieldGet("maxlen").AsNumber().AsInt();
//       q->Skip();
//     }
//     q->End();
//     srv->End();
//   } catch (const Error& error) { /* error.what(): "MYSQL/1045  Access denied ..." */ }
//
// Failures. "Reports code N" below means: sets the server's `nInternalError` to N and calls
// its `CheckError()` without arguments, which hands the error to the server's `bOnError`
// or to the current error handler (kestrel/error.hpp). The initial handler throws the
// Error as a C++ exception; with a handler that returns, the operation goes on and gives
// the neutral result stated. Server errors of the statements a query sends are reported
// by the server's `SqlQuery`.
//
// Trusted SQL: the statement text and every clause text (columns, tables, WHERE, GROUP BY,
// HAVING, ORDER BY, LIMIT) are SQL written by the caller; they run as they stand and are
// never quoted or escaped.
//
// Column properties: through `Send`, the result's column names read and write like
// properties of the query ("name" reads the column, "_name" with a value writes it); the
// query's own members and methods answer first.
//
// Ownership: a query holds its server; the server's query list does not keep it alive.
// A query destroyed without `End` leaves its server's list on the way. Not thread-safe: a
// query and its server stay on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/object.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelSrv;
class TKestrelRow;
class TKestrelExport;
namespace detail {
struct EditedColumn;
struct EditedTable;
class QueryState;
}  // namespace detail

class TKestrelQry : public Object {
 public:
  // ---- Creation and ending -------------------------------------------------------------

  // A new query on `uServer`: a server object, a server's registry name (compared without
  // regard to case), or nil for the default server. The query takes an identifier from
  // the server and joins its query list; then, unless `cQuery` is nil, it runs `cQuery`
  // and loads its result (LoadQuery with re-parse), whatever the outcome of the load.
  // Returns nullptr when no server is found (no default server, a name not in the
  // registry, an object that is no server, any other kind of value): 9035 is then reported
  // through KESTREL_DEFERROR without a server.
  static std::shared_ptr<TKestrelQry> New(const Value& cQuery = {}, const Value& uServer = {});

  // Leaves the server's query list (its CloseQuery drops `hResult`) when still in it.
  ~TKestrelQry() override;

  // Ends the query: the server's CloseQuery drops `hResult` and removes the query from the
  // server's list when it is in it; then `oRow` is dropped. A second call changes nothing
  // else. The query stays usable as an object; every row read then reports 9014.
  void End();

  // ---- Loading and clauses -------------------------------------------------------------

  // Runs `cQuery` and loads its result. Calls `bOnLoadQuery` (with the query) first; sends
  // the text through the server's SqlQuery: on failure (an empty text reports 9006; a
  // server error is reported by SqlQuery) nothing else changes. Then, when `lBuildDatas`
  // is not false (nil: true), re-parses `cQuery` into the clause members (BuildDatas);
  // replaces the stored result, `aStructure`, `nRecCount`, `nFCount`, makes both row
  // buffers case-insensitive with every column's key ("_" + name, nil), and reads row
  // `nRecNo` (at least 1, clamped to the new row count). A statement that should have
  // given a result set but stored none is reported through the server's CheckError(); a
  // statement that gives no result set (an UPDATE) reports nothing. Either way the query
  // then holds no result and stands at its end (`lEof` true), so no loop over it runs on.
  void LoadQuery(const Value& lBuildDatas = {});

  // Loads the next result of a text that held several statements (the server's
  // multi-statement option on). No further result: nothing changes, nothing is reported.
  // An error of the server's NextResult is reported through its CheckError(); the query
  // keeps its result. Otherwise calls `bOnLoadQuery` and loads that result as LoadQuery
  // does after its statement ran (no statement sent, no re-parse).
  void LoadNextQuery();

  // The clause splitter: cuts `cQuery` (nil: the member `cQuery`) into the clause members,
  // so that a rebuild gives a statement of the same meaning. Words are separated by white
  // space and comments, and end at a parenthesis or quote; quoted literals, executable
  // comments (/*! */, /*M! */) and parenthesised parts are opaque, so nothing inside them
  // becomes a clause. `aColumns` is always replaced by the SELECT list; `aTables`,
  // `cWhere`, `cGroup`, `cHaving`, `cOrder` and `cLimit` are filled only while empty (every
  // LIMIT is kept, `LIMIT 1, 3` and `LIMIT 1 OFFSET 2` too); list entries are cut at
  // top-level commas and keep their blanks; DESC and ASC in the ORDER BY text are written in
  // upper case. A text that is not one SELECT the members can hold (a UNION, INTERSECT or
  // EXCEPT, a leading WITH, a trailing FOR UPDATE, LOCK IN SHARE MODE or INTO, several
  // statements, a statement that is no SELECT) changes no member and marks the query as not
  // split: Refresh then reloads it from its own text. A value that is no text splits
  // nothing. Never changes the member `cQuery`.
  void BuildDatas(const Value& cQuery = {});

  // Stores the seven clause values in the members of the same names (nil: an empty array
  // for the lists, "" for the texts; a list that is no array counts as an empty array) and
  // returns the SELECT text that BUILDQUERY builds from them and `lWithRollUp`. Runs
  // nothing; leaves `cQuery` alone.
  std::string BuildQuery(const Value& aColumns = {}, const Value& aTables = {}, const Value& cWhere = {},
                         const Value& cGroup = {}, const Value& cHaving = {}, const Value& cOrder = {},
                         const Value& cLimit = {}, const Value& lWithRollUp = {});

  // Rebuilds `cQuery` from the clause members (BUILDQUERY) and loads it with
  // LoadQuery(`lBuildDatas`, nil: false). A query whose own text was not split (its first
  // load failed, or the text is not one SELECT, see BuildDatas) is loaded with that `cQuery`
  // instead, re-parsed; when that text last ran without giving a result set (an UPDATE
  // sent through the query), it is not sent again, so a refresh never repeats a change.
  // Returns `cQuery`, also when the load failed.
  std::string Refresh(const Value& lBuildDatas = {});

  // Replaces one clause: `nType` 1 cWhere, 2 cGroup, 3 cHaving, 4 cOrder (the member gets
  // `uValue` as it comes, nil included), 5 cLimit (a text is stored, a number as its
  // decimal text, any other kind leaves it); any other `nType` stores nothing. Then
  // rebuilds `cQuery` through BuildQuery, unless `bOnNewFilter` is set and, called with
  // (query, nType), returns anything but true: then re-parses `cQuery` (BuildDatas). Then,
  // when `lRefresh` is not false (nil: true), LoadQuery(false). A text whose first load
  // failed is split first (BuildDatas), so that the clause change applies to its clauses.
  // A text that is not one SELECT (see BuildDatas) is never rebuilt: the member gets the
  // value, `cQuery` keeps its own text, and the load runs that text (or, while paging is
  // on, its page; see the paging section). Returns the clause's previous value (nil for an
  // unknown `nType`).
  Value SetNewFilter(const Value& nType = {}, const Value& uValue = {}, const Value& lRefresh = {});
  Value SetWhere(const Value& cWhere = {}, const Value& lRefresh = {});
  Value SetGroup(const Value& cGroup = {}, const Value& lRefresh = {});
  Value SetHaving(const Value& cHaving = {}, const Value& lRefresh = {});
  Value SetOrder(const Value& cOrder = {}, const Value& lRefresh = {});
  Value SetLimit(const Value& cLimit = {}, const Value& lRefresh = {});

  // True when the clause members hold the split of `cQuery`: after a split of a text that
  // is one SELECT (BuildDatas) and after a rebuild from the members; false before the
  // first split and for a text that is not one SELECT. Changes nothing.
  bool IsSplit() const { return split_; }

  // True when `aTables` has exactly one entry (a JOIN inside it counts as one).
  bool IsSingleTable() const;
  // True when IsSingleTable() and `aColumns` is empty, or `aTables` is empty and
  // `aColumns` is not.
  bool IsCommand() const;

  // The server's CheckError with `nError` as its one argument.
  void CheckError(const Value& nError = {});

  // ---- Navigation ----------------------------------------------------------------------

  // Reads row `nRow` (nil: `nRecNo`) into `aRowOriginal` and both row buffers, converting
  // every column once. No rows: `nRecNo` 1, `lBof` and `lEof` true, buffers untouched. A
  // row number above the row count reads the last row with `lEof` set, one below 1 the
  // first row with `lBof` set; in range clears both. Every read rewrites both buffers, so
  // unsaved edits are gone; an array or hash a caller holds (a copy of `aRowOriginal`,
  // `hRow` or `hOldRow`) is never rewritten: the query takes new ones instead. Ends the
  // append state that a failed insert kept (see Save); the one GetBlankRow started stays,
  // so that a Save inserts the row read. Returns the new `nRecNo`. No result held: reports
  // 9014, sets `nRecNo` 0 and `lEof` true, and returns 0.
  std::int64_t GetRow(const Value& nRow = {});

  // Moves `nRows` rows (nil: 1; may be negative; a move past either end of the 64-bit
  // range stops at that end, so it lands on the first or last row) with GetRow. When the
  // read found a result
  // and `nRows` is not 0: calls `bEof` (with the query) when `lEof` is set, then `bBof`
  // when `lBof` is set. Returns the rows actually moved (new `nRecNo` minus old).
  std::int64_t Skip(const Value& nRows = {});

  // GetRow(nRow), GetRow(1), GetRow(nRecCount); never call `bBof` or `bEof`.
  std::int64_t GoTo(const Value& nRow = {});
  std::int64_t GoTop();
  std::int64_t GoBottom();

  std::int64_t RecNo() const { return nRecNo; }
  std::int64_t LastRec() const { return nRecCount; }
  std::int64_t RecCount() const { return nRecCount; }
  bool Bof() const { return lBof; }
  bool Eof() const { return lEof; }
  std::int64_t FCount() const { return nFCount; }

  // ---- Fields --------------------------------------------------------------------------

  // The value of a column, converted by its type letter (VerifyValue). A number reads the
  // row as fetched (edits are not seen); nil outside 1 to FCount() or before a row was
  // read. A name reads `hRow` (edits included): a name that no column has reports 9012; a
  // name that is no key of `hRow` reports 9013 and gives nil; a key left from an earlier
  // result gives nil after 9012. Any other value gives nil.
  Value FieldGet(const Value& uField = {});

  // Writes `uValue` into `hRow` for a column (position or name; 9012 for a name that no
  // column has). Accepted when `hRow` holds nil for the column or a value of the same
  // kind; a text is stored trimmed (but for a memo, BLOB, BINARY or VARBINARY column, whose
  // bytes are kept exactly) and never escaped (FieldGet by name reads it back as it
  // was put; a statement built from the buffers escapes it with the connection's escape).
  // Returns the value stored; nil when nothing was stored: another kind reports 9026, a
  // position outside 1 to FCount() reports nothing. `hOldRow` is never touched; a `hRow`
  // that a caller holds a copy of is replaced by a hash of the query's own first, so the
  // caller's copy keeps what it held.
  Value FieldPut(const Value& uField = {}, const Value& uValue = {});

  // The position (1 to FCount()) of the first column whose name equals `cName` without
  // regard to case (blanks count). An empty name or no such column reports 9012 and gives 0.
  std::int64_t FieldPos(const Value& cName = {});

  // The column's name; "" after reporting 9011 when `nField` is outside 1 to FCount().
  std::string FieldName(const Value& nField = {});

  // Defined width in characters (the byte length of `aStructure`'s element 5 divided by
  // the most bytes a character of the column's character set takes: a VARCHAR(20) in
  // utf8mb4 gives 20), decimals (0 out of range), one-letter value type ("U" out of range)
  // and the server's type code (a number; the text "U" out of range) of a column given by
  // position or name (9012 for a name that no column has).
  std::int64_t FieldLen(const Value& uField = {});
  std::int64_t FieldDec(const Value& uField = {});
  std::string FieldType(const Value& uField = {});
  Value FieldMySqlType(const Value& uField = {});

  // `uValue` converted for column `nField` by its type letter, the column default standing
  // in for nil:
  //   "L"  a logical unchanged; a text true when its numeric value is not 0
  //   "N"  a number unchanged; a text its numeric value
  //   "D"  a date unchanged; a text the date SQLDATE2CLIP reads; an empty value the default's date
  //   "M"  unchanged; nil gives ""
  //   "C", "T"  a text right-padded with blanks to the pad width (never shortened)
  //   "U"  nil
  // BIT columns arrive as raw bytes and read as the unsigned big-endian number they hold.
  // The pad width is the larger of the column's defined width and its widest value, both
  // in characters (see FieldLen), at most 65535, while K_SETPADRIGHT() is on, else 0; a
  // UTF-8 text counts its code points. Nil for `nField` outside 1 to FCount().
  Value VerifyValue(const Value& nField = {}, const Value& uValue = {});

  // ---- Editing -------------------------------------------------------------------------
  //
  // Only a query over exactly one table (IsSingleTable) edits rows, and Save and Delete
  // write only to a FROM entry that names one table: `t`, `t x` or `t AS x` (t a table or
  // db.table); the statements name the table as the FROM entry holds it, without its alias
  // (trusted SQL). A JOIN or a derived table makes one entry too: GetBlankRow takes it as
  // one table, but Save and Delete refuse it as they refuse several tables (9016, 9022) and
  // send nothing.
  //
  // Columns are written under the table's own names (the server's original column name, so
  // `SELECT a AS b` writes a), quoted; a computed column is never written, nor is a
  // generated one (VIRTUAL, STORED/PERSISTENT: the table's columns are looked up with SHOW
  // COLUMNS once per Save that writes anything). Every text value is escaped once, with
  // the connection's escape, when the statement is built; numbers are written exactly;
  // binary values as hex literals.
  //
  // A saved or deleted row is always the row that was loaded, matched by what the client
  // received for it. It is found by the table's primary key when the result holds every
  // column of it, else by a unique key whose columns are all NOT NULL and all in the result
  // (whatever flag the server gives the column), looked up with SHOW KEYS; a non-unique
  // index never identifies a row. Without such a key, by every column of the table (the
  // result must hold them all), NULL compared as NULL, texts converted to the character
  // set of the connection's results and compared byte for byte, a BIT column by the
  // unsigned number it holds (`b` = 5), other values by the text the server sent
  // (BuildDataWhere); a SELECT finds that row's stored bytes first, and
  // the statement matches them with LIMIT 1 (no row found: 9023). FLOAT and DOUBLE columns are compared by the text the
  // server sent for them (CAST(c AS CHAR)). When the result holds neither such a key nor
  // every column of the table, Save and Delete report 9017 and send nothing.
  //
  // The rows that a statement matched are read from the server's answer (rows matched,
  // whether or not a value changed): a statement that matched none (the row was deleted or
  // changed by another connection) reports 9023 and fails. After a statement that ran and
  // matched, the query reloads (LoadQuery) and keeps its row number.

  // Fills both buffers with a blank row for an insert and sets `lAppend`: per column by
  // its type letter and default d: "M" d; "C" d padded to the pad width; "N" the number of
  // d; "L" true when d is "1"; "D" the date of d (empty for ""); others nil. Drops `oRow`;
  // when `lObj` is not false (nil: true) attaches a new row object of the blank row as
  // `oRow` and returns it, else returns nullptr. The cursor and `aRowOriginal` stay as
  // they are. A JOIN or a derived table counts as one table here (Save then refuses it).
  // Not over one table: reports 9015, changes nothing and returns nullptr.
  std::shared_ptr<TKestrelRow> GetBlankRow(const Value& lObj = {});

  // Writes the buffers (those of `oRow` first, when one is attached; it is then dropped)
  // to the table. While `lAppend` is set, an INSERT:
  //   - of a blank row: of the columns the caller set (changed from the blank value: the
  //     blank value put again, or a blank text but in memo and binary columns, sets
  //     nothing), the auto-increment column (its blank 0) and the columns the table has
  //     no default for (flag NO_DEFAULT_VALUE, 4096), which get their blank values, an
  //     ENUM column apart. Every other column is left to the table's default (a DEFAULT clause,
  //     CURRENT_TIMESTAMP, NULL for a nullable column, an ENUM's first member), so the
  //     new row holds what an INSERT naming only the caller's columns gives;
  //   - of a row read into the buffers after GetBlankRow: every column but those whose
  //     value is nil or a blank TIMESTAMP (left to the server).
  // Otherwise an UPDATE of the columns whose value (FieldGet by name) differs from the
  // loaded one, of the row the buffers were loaded from. "C" and "T" texts lose their pad
  // blanks; memo, BLOB, BINARY and VARBINARY values are written exactly as held. An empty
  // text is written as '' and only nil as NULL (NULL also for a nullable column's blank
  // text or empty date in an INSERT); nil in a NOT NULL column is ''. A DATETIME,
  // TIMESTAMP or TIME column that holds nil or a blank text (FieldPut(c, "") clears it) is
  // written NULL when it is nullable, else as its type's zero value ('0000-00-00
  // 00:00:00', '00:00:00'), which a session mode refusing zero dates refuses (reported).
  // Returns true when the statement ran and matched its row (the query then reloads and
  // `lAppend` is cleared); false, with nothing sent and `lAppend` cleared, when nothing
  // was to be written (no column changed). Every other failure returns false and keeps
  // the edit: the buffers hold the edited values and stay tied to the stored row they
  // came from (also when a lost connection's reconnect reloaded the query meanwhile, or a
  // later reconnect does, the server's ReConnect called by hand included), and a failed
  // insert keeps `lAppend` until the next row read, so a second Save sends the same
  // statement again. A move, a load of the caller's own (LoadQuery, Refresh, a clause or
  // page change) and GetBlankRow fill the buffers anew, as always, and so drop the kept
  // edit; a row read also ends the append state a failed insert kept (`lAppend` cleared),
  // so the next Save updates the row read.
  // Those failures are: no key or column set identifies the row (9017), a failed lookup
  // or statement (reported by SqlQuery; a statement lost with its connection counts as
  // failed), an update that matched no row (9023), and an update of buffers that hold no
  // stored row (nothing sent, nothing reported). Not over one table, or a FROM entry that
  // names no single table (a JOIN, a derived table): reports 9016, gives nil and keeps
  // `lAppend`.
  Value Save();

  // Deletes the current row (the row the buffers were loaded from) or, with `lAll` true,
  // every row of the table (DELETE FROM and the table alone, whatever the query's WHERE).
  // True when the statement ran (and, for one row, matched it); the query reloads. False
  // when it failed (reported), when it matched no row (9023), when nothing identifies the
  // row (9017, nothing sent) and when the buffers hold no stored row. Not over one table,
  // or a FROM entry that names no single table (a JOIN, a derived table): reports 9022 and
  // gives false.
  bool Delete(const Value& lAll = {});
  // Delete(true).
  bool Zap();

  // Restores the current values from the loaded ones: every column for nil or 0, else the
  // column `uField` (position or name; a name that no column has reports 9012 and changes
  // nothing; a position outside the columns changes nothing). Works on the buffers of
  // `oRow` while one is attached, else on the query's.
  void Undo(const Value& uField = {});

  // The WHERE condition (without the keyword) that finds the current row by its key, as
  // Save and Delete write it: `c` = value for each column of the key, under the table's own
  // column names. "" when no key identifies the row (see above), when the FROM entry names
  // no single table, or when the buffers hold no stored row. Looks the keys up with SHOW
  // KEYS; a failed lookup is reported and gives "".
  std::string MakePrimaryKeyWhere();

  // The WHERE condition on every column of the table that the result holds, for the
  // current row as received, under the table's own column names: `c` IS NULL for SQL NULL;
  // a text CAST(CONVERT(`c` USING <results' character set>) AS BINARY) = X'..' (its bytes
  // as received); a BIT value `c` = X'..'; FLOAT and DOUBLE CAST(`c` AS CHAR) = '<text>';
  // another number `c` = <text>; any other value CAST(`c` AS BINARY) = X'..' (its text as
  // received). "" when the buffers hold no stored row or the FROM entry names no single
  // table. Looks up the results' character set (a failed lookup is reported and gives "").
  // Several rows may match it: Save and Delete use it only when the result holds every
  // column of the table, to find the stored bytes of one such row (see above).
  std::string BuildDataWhere();

  // ---- Row copies ----------------------------------------------------------------------

  // Moves to `nRow` first when it is not nil and differs from `nRecNo` (GoTo), then makes a
  // row object of the query's buffers, attaches it as `oRow` and returns the row's owning
  // pointer, which keeps the query alive too.
  // The row object stays attached until the next Save, GetBlankRow, GetRowObj or End;
  // moves (Skip, GoTo, ...) do not drop it. While it is attached, Save writes the row
  // object's buffers: they replace the query's own first, so an edit made on the query
  // (FieldPut) since GetRowObj is lost, and the row updated is the one the row object was
  // made from, also after a move. To edit through the query after taking a row object,
  // drop it first (`oRow.reset()`; the row object itself lives on while its caller holds it).
  std::shared_ptr<TKestrelRow> GetRowObj(const Value& nRow = {});

  // The rows from the current one to the last, each an array of `hRow`'s values (as held)
  // for the names of `aFields` (empty or nil: every column in result order); `bBlock` (nil:
  // `bOnFillArray`) is called with each row array and its running count from 1. Each name
  // goes through FieldPos first (9012 for a name that no column has). Leaves the query on
  // its last row with `lEof` set; an empty result or a query already at its end gives an
  // empty array.
  Array FillArray(const Value& bBlock = {}, const Value& aFields = {});

  // A new hash (keys with letter case) of every column name to FieldGet of it, or to nil
  // when `lNil` is true. The buffers are not changed.
  Hash FillHRow(const Value& lNil = {});

  // ---- Finding, locating and seeking rows ---------------------------------------------
  //
  // The searches run on the client over the stored result; nothing is sent to the server.
  // Each turns the values sought into key texts, the texts the stored result holds for
  // them, by the column's type letter:
  //   "N"  a number: its decimal text with the decimals it carries ("5", "2.50"); a text:
  //        its numeric value so written; nil or a blank text: "NULL". In a FLOAT or DOUBLE
  //        column (decimals not fixed) a number or a number's text is written as the server
  //        writes that double: "1e300", "1e20", "0.1", "2.2250738585072014e-308"
  //   "D"  a date: YYYY-MM-DD; a "YYYY-MM-DD" text: the same; nil or the empty date: "NULL"
  //   "C"  a text: trimmed; a number, date or logical value: its own literal; nil or a
  //        blank text: "NULL"
  //   "T"  a text: trimmed; a date: YYYY-MM-DD; a number: "NULL" below 0, else as "N";
  //        nil or a blank text: "NULL"
  //   "M"  a text: exactly as given (not trimmed, not escaped: quotes, backslashes and line
  //        breaks match themselves); anything else: ""
  //   "L"  true or false: "1" or "0"; a number or a text: "0" when its numeric value is 0,
  //        else "1"; nil: "NULL"
  //   BIT columns (whatever their letter): a number or logical value as the column's raw
  //        big-endian bytes; a text as it is
  //   "U"  ""
  // The text NULL stays NULL whatever the letter, so that key texts convert to themselves.
  // A key of a column compares with the column's value as the stored result holds it,
  // byte by byte (see MYFIND, MYLOCATE and MYSEEK2 in kestrel/binding.hpp): letter case
  // counts unless the search ignores it (A to Z only), comparisons stop at a NUL byte, and
  // a number matches by its text, not its value.
  //
  // Search ranges: records `nStart` (nil or no number: 1) to `nEnd` (nil or no number: the
  // last record), clamped to the result's rows. A row found becomes the current row when
  // `lRefresh` is not false (nil: true): GetRow reads it, both row buffers are replaced
  // and unsaved edits are gone. No row found: the cursor and the buffers stay as they were.

  // The first record in the range whose columns `aFields` (an array of names and
  // positions) begin with the values `aValues` (an array, one value per column), scanning
  // the rows one after another; the result needs no order. `lNoCase` true (nil: false)
  // ignores letter case. A column that holds SQL NULL in a row is left out of that row's
  // comparison; a row where every listed column is NULL never matches; a column without
  // a value in `aValues` matches every value that is not NULL.
  // Returns the record number found, 1-based; 0 when none matches, when the result has no
  // rows or the query holds no result, when `aFields` or `aValues` is no array, and when an
  // element of `aFields` is no column: a name that no column has reports 9012 (once per
  // such name); a number outside 1 to FCount() reports nothing.
  // Changes the caller's arrays (unless the result has no rows or either is no array):
  // every name in `aFields` is replaced by its column's position (numbers stay), then,
  // when every element is a column, every element of `aValues` that has a column is
  // replaced by its key text. A second call with the same arrays searches the same keys.
  std::int64_t Find(const Value& aValues = {}, const Value& aFields = {}, const Value& nStart = {},
                    const Value& nEnd = {}, const Value& lRefresh = {}, const Value& lNoCase = {});

  // As Find, but halving the range instead of scanning it: the answer is the first
  // matching row only when the range is sorted ascending on the columns of `aFields`, in
  // list order, by the byte comparison of their texts (on a result not so sorted it is
  // whatever matching row the halving meets, or 0). Probes about log2(rows) rows.
  std::int64_t Locate(const Value& aValues = {}, const Value& aFields = {}, const Value& nStart = {},
                      const Value& nEnd = {}, const Value& lRefresh = {}, const Value& lNoCase = {});

  // The first record in the range whose value in the column `uField` (a name or a
  // position) equals `uValue`, halving a range sorted on that column by the byte
  // comparison of its texts: ascending, or descending while `lInverted` is true (NULL and
  // empty values count as lower than every key, so they stand first in ascending order,
  // last in descending order). With `lSoft` true (nil: false) the value need only begin
  // with the key, letter case aside. A number column sorted by number is in text order only
  // while its values have the same number of digits. For a number column a `uValue` that
  // is no number is read as the numeric value of its text ("007" seeks 7); in whole-value
  // mode a number is written with the column's fixed decimals when they hold it exactly
  // (2.5 seeks "2.50" in a DECIMAL(10,2) column). `uValue` itself is never changed.
  // Returns the record number found; 0 when none matches, when the result has no rows or
  // the query holds no result, for a date column ("D", never sought), and when `uField` is
  // no column: a name that no column has reports 9012; a position outside 1 to FCount()
  // reports nothing. Probes about log2(rows) rows, plus the run of equal rows before the
  // one met.
  std::int64_t Seek(const Value& uValue = {}, const Value& uField = {}, const Value& nStart = {},
                    const Value& nEnd = {}, const Value& lSoft = {}, const Value& lRefresh = {});

  // True when the column `cName` (letter case aside, blanks counting) holds in `hRow`
  // exactly what it holds in `hOldRow`: the same kind and value, texts byte for byte, nil
  // equal to nil only. A name that is no column of the result reports 9012 and gives
  // false. Changes nothing.
  bool IsEqual(const Value& cName = {});

  // ---- Paging ----------------------------------------------------------------------------
  //
  // A paged query shows its statement's rows a page at a time: its LIMIT clause (`cLimit`)
  // holds the page LIMIT text, "<nCurrentLimit>,<nPageStep>" (offset 100 and step 100 give
  // "100,100"), and a page move sets it through SetLimit, which rebuilds `cQuery` and, when
  // the move reloads, loads the page. The members: `lPagination` paging is on, `nPageStep`
  // rows per page, `nCurrentLimit` the offset of the page's first row, `nCurrentPage` its
  // number from 1, `nTotalRows` the rows of the statement as last counted, `nMaxPages` the
  // page count (`nTotalRows` / `nPageStep` rounded up; 0 without rows). The numbers are nil
  // until SetPages sets them. Every page move first counts the rows again with the
  // server's GetRowsFromQry (its WHERE, GROUP BY and HAVING parts, without ORDER BY and
  // LIMIT; a grouped or DISTINCT query by the rows it returns); a failed count gives 0 rows
  // and 0 pages. A page move whose count was lost with its connection (reconnection off,
  // or a reconnect that failed) stops there, the loss reported once: nothing moves,
  // nothing is loaded, no callback is called, and the page numbers and counts stay as
  // they were. Page numbers never wrap: moves by counts beyond the pages (up to the
  // extremes of a 64-bit integer) land on the first or last page.
  //
  // The query's own LIMIT: SetPages keeps the `cLimit` the query held before paging
  // replaced it. Paging stays on until the caller sets `lPagination` false; then the
  // next Refresh or clause change (SetWhere and the others) gives `cLimit` that LIMIT back
  // before it rebuilds, and the page operations do nothing. Clause changes while paging is
  // on keep the page offset.
  //
  // A text that is not one SELECT (a UNION, INTERSECT or EXCEPT, a leading WITH; see
  // BuildDatas) keeps its own text in `cQuery` and is paged as a derived table: a load
  // sends SELECT * FROM (<cQuery>) AS t LIMIT <page LIMIT>, and the rows are counted as
  // SELECT COUNT(*) FROM (<cQuery>) AS t. The text's own ORDER BY and LIMIT stay inside
  // it: its rows are paged in its order (a trailing ORDER BY that no LIMIT follows gets
  // LIMIT 18446744073709551615 inside the derived table, which the server would otherwise
  // be free to read unsorted), and a LIMIT of its own bounds the rows that are paged. A
  // text that cannot stand as a derived table (a statement that is no SELECT, one whose
  // columns share a name) fails to count and to load, reported as the server refuses it.
  //
  // Nothing is reported by the paging operations themselves; a failed count or reload is
  // reported by the statement's own run (see the server's SqlQuery). Trusted SQL as for
  // every load: the query's clauses.

  // Switches paging on: `lPagination` true, `nPageStep` `nStep` (nil, no number or below 1:
  // 100; a fraction is dropped), `nCurrentLimit` 0, `nCurrentPage` 1; counts `nTotalRows`
  // and works out `nMaxPages`; then SetLimit with "0,<step>" without reloading: `cQuery` is
  // rebuilt, the first page is loaded by the next load (Refresh, LoadQuery or a page move).
  // A second call starts again at page 1 with its step.
  void SetPages(const Value& nStep = {});

  // Moves `nSkip` pages forward (nil or no number: 1; a negative count moves back as
  // PrevPage does). When the page reached is below the page count: `nCurrentLimit` grows
  // by `nPageStep` × `nSkip` and `nCurrentPage` by `nSkip`; otherwise the last page:
  // `nCurrentLimit` `nTotalRows` − `nPageStep` (not below 0), `nCurrentPage` `nMaxPages`
  // (0 without rows). So the last page always shows the final `nPageStep` rows (250 rows
  // in pages of 100: offsets 0, 100, 150), and a move by 0 pages reloads the current page
  // (on the last page at the last-page offset of the new count). Then SetLimit with the page LIMIT
  // text, reloading when `lRefresh` is not false (nil: true); the reload keeps the row
  // number, clamped to the page's rows. Then, when the reload stored a page and paging is
  // still on, calls `bOnChangePage` with false (with true after a move back). Does nothing
  // while paging is off.
  void NextPage(const Value& nSkip = {}, const Value& lRefresh = {});

  // Moves `nSkip` pages back (nil or no number: 1; a negative count moves forward as
  // NextPage does): when the page reached is above 0, `nCurrentLimit` shrinks by
  // `nPageStep` × `nSkip` and `nCurrentPage` by `nSkip`, each raised to 0 and 1 where it
  // fell below; otherwise the first page (offset 0, page 1). Offsets come back to
  // multiples of the step only on the first page: back from the last page above gives
  // offset 50. Then SetLimit and `bOnChangePage` (with true) as NextPage does. Does nothing
  // while paging is off.
  void PrevPage(const Value& nSkip = {}, const Value& lRefresh = {});

  // PrevPage by `nCurrentPage` − 1 pages; NextPage by `nMaxPages` − `nCurrentPage` pages
  // (the page count known before the move: when the rows grew meanwhile, the move may end
  // short of the new last page). Each reloads. Nothing while paging is off.
  void FirstPage();
  void LastPage();

  // NextPage by `nPage` − `nCurrentPage` pages when `nPage` is above the current page,
  // PrevPage by the difference when it is below; nothing when it is the current page, when
  // `nPage` is no number, or while paging is off. Each reloads.
  void GoToPage(const Value& nPage = {});

  // ---- Export --------------------------------------------------------------------------

  // A new export facade of this query's rows (kestrel/tkestexp.hpp): TKestrelExport::New
  // with `nType`, this query, `cFileName`, `aColumns` and `aPictures`, which may report
  // (9027 for a blank file name, the exporter's own checks). Nothing is written before
  // the facade's Start; the query is not changed until then.
  std::shared_ptr<TKestrelExport> Export(const Value& nType = {}, const Value& cFileName = {},
                                         const Value& aColumns = {}, const Value& aPictures = {});

  // ---- Data members, in definition order ----------------------------------------------

  Array aColumns;          // column list as the splitter cut it (entries keep their blanks)
  Array aTables;           // table list as the splitter cut it
  Array aRow;              // not used by the library
  Value aStructure;        // array of nine-element column descriptions; nil before the first load
  Array aOldRow;           // not used by the library
  Value aRowOriginal;      // the current row as fetched: one text per column, NULL as "";
                           // nil before the first row read. A copy a caller keeps holds
                           // its row for good: a row read refills the array only while
                           // no one else holds it. Never change it.
  Closure bBof;            // called by Skip when a move ends at the beginning
  Closure bEof;            // called by Skip when a move ends at the end
  Closure bOnFillArray;    // per-row callback of FillArray
  Closure bOnChangePage;   // called with false after a page move forward, true after one back
  Closure bOnLoadQuery;    // called with the query before every load
  Closure bOnNewFilter;    // rebuild (true) or re-parse (anything else) after a clause change
  Value cQuery;            // the statement text a load runs (a text that is not split
                           // runs as a derived table while it is paged)
  Value cWhere = "";       // WHERE condition, without the keyword
  Value cGroup = "";       // GROUP BY list, without the keywords
  Value cHaving = "";      // HAVING condition, without the keyword
  Value cOrder = "";       // ORDER BY list, without the keywords
  Value cLimit = "";       // LIMIT arguments, without the keyword
  Value Cargo;             // free for the caller
  Hash hOldRow;            // row buffer: the row as loaded, keys "_" + column name
  Value hResult;           // result handle of the stored result (nil or empty: none)
  Hash hRow;               // row buffer: the current values, keys "_" + column name
  bool lBof = true;        // the last read asked for a row before the first
  bool lEof = true;        // the last read asked for a row after the last
  bool lAppend = false;    // the next Save inserts
  bool lPagination = false;  // paging is on (SetPages); the caller switches it off
  bool lInverted = false;  // the result is in descending order for Seek
  std::int64_t nFCount = 0;    // column count of the stored result
  std::int64_t nRecCount = 0;  // row count of the stored result
  std::int64_t nRecNo = 0;     // current row number, 1-based; 0 before a load
  std::int64_t nQryId = 0;     // identifier by which the server finds the query
  Value nCurrentPage;      // paging: the current page, from 1; nil before SetPages
  Value nTotalRows;        // paging: the statement's rows as last counted
  Value nPageStep;         // paging: rows per page
  Value nMaxPages;         // paging: the page count (0 without rows)
  Value nCurrentLimit;     // paging: the offset of the page's first row
  std::shared_ptr<TKestrelSrv> oServer;  // the server this query runs on
  std::shared_ptr<TKestrelRow> oRow;     // the attached row object (keeps it, not the
                                         // query, alive; see kestrel/tkestrow.hpp)

  const MethodTable& Methods() const override;

 protected:
  TKestrelQry();

  // Column properties: a message that no member or method answers and that names a column
  // of `hRow` reads it (FieldGet) or, with a first argument that is not nil, writes it
  // (FieldPut) and returns that argument. Any other message raises the "BASE" error
  // "Message not found" (subcode 1005 for "_name", 1004 otherwise, severity 2, operation
  // "TKESTRYLQRY: " and the name lower-cased without its leading "_") through the current
  // error handler, and gives nil when the handler returns.
  Value OnError(std::string_view message, const Args& args) override;

 private:
  void LoadStoredResult(bool caseSensitive);
  void PrepareBuffers();
  std::int64_t FieldToNum(const Value& uField);
  void SetData(const Value& uField, const Value& uValue);
  const Value& Description(std::int64_t position, std::size_t element) const;
  Value Self();
  // The editing unit (tkestqry_editing.cpp): which stored row the buffers came from, the
  // SQL that finds and writes it, and the edit a failed Save keeps.
  struct StoredRow {  // a stored row as fetched: a text per column, and its SQL NULLs
    Array values;
    std::vector<bool> nulls;
  };
  struct RowIdentity;
  class EditKeeper;
  std::optional<StoredRow> RowOfBuffers() const;
  // `tableColumns`: the table's columns when already looked up, else nullptr.
  RowIdentity IdentityOf(const detail::EditedTable& table, bool withKeyOnly,
                         const std::vector<detail::EditedColumn>* tableColumns);
  std::string Quoted(const std::string& text) const;
  std::string MatchCondition(std::size_t index, const RowIdentity& identity, const StoredRow& row) const;
  std::string MatchWhere(const RowIdentity& identity, const StoredRow& row) const;
  std::string StoredBytesWhere(const detail::EditedTable& table, const RowIdentity& identity, const StoredRow& row);
  std::string RowWhere(const detail::EditedTable& table, const std::optional<StoredRow>& row,
                       const std::vector<detail::EditedColumn>* tableColumns);
  std::string SetLiteral(std::size_t index, const Value& value, bool unchangedBlank) const;
  // The SET list of a Save ("" when nothing is to be written); `tableColumns` is looked up
  // at the first column to write. nullopt when that lookup failed (reported).
  std::optional<std::string> SetList(const detail::EditedTable& table, bool insert, bool blankRow,
                                     std::optional<std::vector<detail::EditedColumn>>& tableColumns);
  std::int64_t ColumnFlags(std::size_t index) const;
  // True for a column that the insert form writes. Of a row read into the buffers: every
  // one but a nil or blank TIMESTAMP. Of a blank row (`blankRow`): one the caller set, the
  // auto-increment column and one the table has no default for (NO_DEFAULT_VALUE), an
  // ENUM apart; the others are left to the table's defaults.
  bool Inserted(std::size_t index, bool blankRow) const;
  // The table of the one FROM entry; reports `refusal` and gives nullopt for any other.
  std::optional<detail::EditedTable> TableToEdit(int refusal);
  bool MatchedRows();

  // The reload a reconnect makes (Refresh), which keeps in the buffers an edit that a
  // failed Save left there, tied to its stored row, so that a second Save can send it.
  void RefreshOnNewConnection();

  friend class TKestrelRow;  // a row object notes which stored row its copies came from
  friend class TKestrelSrv;  // a reconnect reloads its queries by RefreshOnNewConnection
  // The state the query's internal units share (library/query_state.hpp).
  detail::QueryState& State() { return *state_; }

  std::unique_ptr<detail::QueryState> state_;
  bool split_ = false;                // the clause members hold the split of the text
  bool ranWithoutResultSet_ = false;  // the statement loaded last gave no result set
  // The edit a failed Save left in the buffers belongs to `keptRow_` (none: a blank row)
  // while the buffers' fill count stays `keptFill_`.
  bool keptEdit_ = false;
  std::optional<StoredRow> keptRow_;
  std::uint64_t keptFill_ = 0;
};

// What oQuery's VerifyValue gives for `nField` and `uValue`; nil when `oQuery` is no query.
Value VERIFYVALUE(const Value& oQuery = {}, const Value& nField = {}, const Value& uValue = {});

}  // namespace kestrel
