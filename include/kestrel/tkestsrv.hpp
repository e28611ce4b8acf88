// TKestrelSrv: the server object. It opens and owns one connection to a MySQL or MariaDB
// server (or to the embedded server), runs single statements on it, lists the query objects
// opened on it, and is the one place where the library's failures are decided and reported.
//
// Life: `New` (network) or `Embedded` make a server, connect, report a failed connection,
// and register the server under its name as the default server (server_registry.hpp), also
// when the connection failed. `End` ends its listed queries, drops the connection and
// removes its registry entry. An ended or failed server stays an ordinary object: every
// operation that needs the connection reports 9039 (no connection).
//
// Reporting: an operation that fails calls `CheckError`, which hands the failure to the
// server's `bOnError` callback when one is set, else builds an error object through
// `KESTREL_DEFERROR` and hands it to the current error handler (error.hpp). When the
// callback or handler returns, the operation goes on and returns its failure result; a
// handler that throws (a protected section) leaves the operation at the point of the report.
//
// Lost connections: a statement that fails with 2006 (server gone) or 2013 (connection lost)
// while `lReConnect` is on opens a new connection with the stored parameters and reports
// nothing (only a new connection that fails is reported, once); the statement itself stays
// a failure. Reconnection never nests.
//
// Passwords: `cPassword` is held for reconnecting and never written to an error object; a
// text that goes into an error object has the literal after IDENTIFIED BY and PASSWORD(
// replaced by '***', and every occurrence of a password of the statement sent last masked.
//
// Queries: the server lists its queries without keeping them alive. A query registers with
// `AddQuery` and unregisters with `CloseQuery` when it ends, or when it is destroyed without
// `End`. The server uses of a query only `nQryId`, `hResult`, `oServer`, `End` and `Refresh`.
//
// Messages: every method but the factories, and every data member and class-wide datum
// (read as "lError", assigned as "_lError"), is also answered by name through `Send`; the
// class has no on-error method, so another name raises the "BASE" error "Message not found"
// (1004, 1005 for an assignment).
//
// Not thread-safe: a server, its connection and its queries stay on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/array.hpp"
#include "kestrel/cell.hpp"
#include "kestrel/handle.hpp"
#include "kestrel/number.hpp"
#include "kestrel/object.hpp"
#include "kestrel/server_registry.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelQry;

// The pending internal error code of a server: reads and assigns as a number, and remembers
// whether the code stored last is still to be reported. Storing a code above 0 makes it
// pending; the server's next `CheckError()` without a code takes it off, reported or not, so
// a stored code is reported at most once while the number stays readable.
class PendingErrorCode {
 public:
  PendingErrorCode& operator=(int code) {
    code_ = code;
    pending_ = code > 0;
    return *this;
  }
  operator int() const { return code_; }
  // True while the code stored last has not been taken by a check.
  bool Pending() const { return pending_; }

 private:
  friend class TKestrelSrv;  // only the server's check takes a pending code off
  void Take() { pending_ = false; }

  int code_ = 0;
  bool pending_ = false;
};

// By name the pending code reads and assigns as a number (method_table.hpp).
inline Value MemberValue(const PendingErrorCode& member) { return static_cast<int>(member); }
inline bool AssignMember(PendingErrorCode& member, const Value& value) {
  member = static_cast<int>(value.AsNumber().AsInt());
  return true;
}

// By name a cancel flag arrives as a plain value: it becomes a cell of its own, which no
// caller shares (method_table.hpp).
inline bool AssignMember(Cell& member, const Value& value) {
  member = Cell(value);
  return true;
}

// One query in a server's list: the identifier it registered with and the query itself,
// held weakly.
struct ListedQuery {
  std::int64_t nQryId = 0;
  std::weak_ptr<TKestrelQry> oQuery;
};

// By name the query list reads as an array of the listed queries still alive, and an
// assignment takes an array of query objects (each listed under its `nQryId`; other
// elements are skipped) or anything else as an empty list.
Value MemberValue(const std::vector<ListedQuery>& member);
bool AssignMember(std::vector<ListedQuery>& member, const Value& value);

class TKestrelSrv : public Object {
  struct Passkey {};

 public:
  // ---- Class-wide data --------------------------------------------------------------
  static inline std::int64_t nQueryId = 0;   // the last identifier GetQueryId handed out
  static inline std::int64_t nServerId = 1;  // the number of the next automatic name

  // ---- Data members (public; callers may read and assign them) ----------------------
  Value bOnError;         // error callback (server, code, internal flag, extra text), or nil
  Value bOnBackUp;        // progress callback of the backup
  Value bOnRestore;       // progress callback of the restore
  Value bOnMultiQry;      // progress callback of statement lists and script files
  std::string cDBName;    // the current database
  std::string cPassword;  // account password for connecting; never reported
  std::string cHost;      // server host for connecting
  std::string cUser;      // account user for connecting
  std::string cNameHost;  // the server's name in the registry
  std::string cBuild = "22-Sep-10 9:27:25 PM";  // build stamp of the library
  Value hMysql;                       // the connection handle; nil after End and after a failed connection
  bool lReConnect = false;            // reconnect when a statement meets a lost connection
                                      // (a fresh session: see ReConnect)
  Value Cargo;                        // free slot for the caller
  bool lError = false;                // an error was found by the last check
  Value nFlags;                       // client flags for connecting, as given
  PendingErrorCode nInternalError;    // the internal error code stored last (error_codes.hpp)
  Value nPort;                        // server port for connecting
  std::vector<ListedQuery> aQueries;  // the queries open on this server, in registration order

  // ---- Creation ---------------------------------------------------------------------

  // A server connected over the network. Stores `cHost`, `cUser` and `cPassword` trimmed,
  // `nPort` (nil: 3306) and `nFlags` as given, `cDBName` trimmed (nil: ""), `bOnError`;
  // `lReConnect` on. Connects with them; a failed connection is reported once (the client
  // library's error number and text, or 9039 when no client object could be made; a lost
  // connection such as 2013 from a server that does not answer is not reconnected) and then
  // the server is ended. The server is then named `cNameHost` (a text, unchanged), or "TEMP"
  // and the next automatic number when `cNameHost` is no text, registered and made the
  // default server. A report that breaks out (throwing handler) leaves New at the report:
  // the server is then neither named nor registered.
  static std::shared_ptr<TKestrelSrv> New(const Value& cHost = {}, const Value& cUser = {},
                                          const Value& cPassword = {}, const Value& nPort = {},
                                          const Value& nFlags = {}, const Value& cDBName = {},
                                          const Value& bOnError = {}, const Value& cNameHost = {});

  // A server on the embedded server, started with `aOptions` (its argument vector; nil: none)
  // and `aGroups` (option-file groups; nil: none), each unwrapped when passed as an array
  // holding the list. `cDBName` is stored unchanged; host, user, password, port and flags
  // stay empty and `lReConnect` off. In the `kestrel` flavour (Connector/C) there is no
  // embedded server: the connection fails with 9039. Otherwise as `New`.
  static std::shared_ptr<TKestrelSrv> Embedded(const Value& cDBName = {}, const Value& aOptions = {},
                                               const Value& aGroups = {}, const Value& bOnError = {},
                                               const Value& cNameHost = {});

  // REQUIRES: made by New or Embedded (the passkey keeps others out).
  explicit TKestrelSrv(Passkey) {}

  // ---- Connection -------------------------------------------------------------------

  // A new network connection with the given parameters, each nil one taking the data
  // member of its name. Stores nothing and checks nothing: a failed connect gives a handle
  // on which the error can be read. Connecting is bounded in time (MYSQLCONNECT, binding.hpp:
  // 10 seconds for the TCP connection and as long for the server's greeting), so New and
  // ReConnect against a server that does not answer fail with 2013, reported once, instead
  // of hanging; statements on the connection are not bounded.
  Handle Connect(const Value& cHost = {}, const Value& cUser = {}, const Value& cPassword = {},
                 const Value& nPort = {}, const Value& nFlags = {}, const Value& cDBName = {}) const;

  // Replaces the connection with a new one made by Connect() (the old one closes when no
  // one else holds it). When the new connection fails, that failure is reported (once, as an
  // ordinary error) and the queries are left as they are; otherwise every listed query gets
  // this server as `oServer` and is refreshed on the new connection (Refresh; an edit that a
  // failed Save kept stays in that query's buffers, see TKestrelQry::Save). The failed statement is
  // not run again; `lError` stays as the check set it. A lost connection met while
  // reconnecting is reported as an ordinary error, once, and starts no further reconnect.
  // An open transaction is lost with the old connection (see Transactions).
  // The new connection is a fresh session: only the database (`cDBName`) is taken back.
  // What the caller set on the old one with statements of its own is gone: SET of the SQL
  // mode, of SET NAMES (the character set is the client library's default again), the time
  // zone or user variables, temporary tables, table locks, the multi-statement switch. A
  // caller that relies on such settings sends them again after a reconnect (the automatic
  // one of `lReConnect` included).
  void ReConnect();

  // Ends the server: when `hMysql` is not nil, ends every query listed when End starts
  // (each removes itself from `aQueries`) and drops the connection; then removes this
  // server's own registry entry, if it has one. The default server does not change; the
  // other members keep their values. A second End changes nothing.
  void End();

  // ---- Statements -------------------------------------------------------------------

  // Runs `cSql`, sent unchanged (its whole byte length, NUL bytes included); it reads no
  // result set (the caller stores one before its next statement). True when the server ran
  // it. False after a report: 9006 (stored) when `cSql` is no text or blank; otherwise the
  // server's error, or 9039 without a connection or while the transaction is lost (see
  // Transactions). A statement lost with its connection is a failure even when the
  // reconnect succeeds.
  bool SqlQuery(const Value& cSql = {});

  // The same as SqlQuery.
  bool Execute(const Value& cSql = {});

  // ---- Transactions, statement lists and script files -------------------------------
  //
  // The transaction: BeginTransaction opens it, CommitTransaction or RollBack ends it (so
  // does the rollback of a failed statement list). A transaction opened or ended by a
  // statement text of the caller's own ("START TRANSACTION", "COMMIT") is not followed.
  //
  // A transaction does not survive a reconnect. When a reconnect replaces the connection
  // while the transaction is open, the transaction is lost with the old connection: until
  // CommitTransaction or RollBack, every statement (RunStatement, so also SqlQuery and the
  // loads of queries) fails without reaching the server and reports 9039 (stored, with its
  // extra text), so nothing meant for the transaction runs by autocommit on the new
  // connection. The reconnect's own refreshes of the listed queries still run.
  //
  // The multi-statement switch holds for the current connection only; a reconnect does not
  // set it again.

  // Sends "BEGIN" (SqlQuery) and opens the transaction. True when it ran; false after its
  // report (the server's error, 9039 without a connection or while a lost transaction is
  // still to be ended). A BEGIN inside an open transaction commits it first (the server's
  // rule): so does MultiQuery with its default `lTransaction` (see there).
  bool BeginTransaction();

  // Commits the transaction with the client library's commit and ends it. True when the
  // commit succeeded; false without a connection or when the commit failed, neither
  // reported. A transaction lost to a reconnect sends nothing: 9039 is reported (stored)
  // and the result is false.
  bool CommitTransaction();

  // Rolls back with the client library's rollback and ends the transaction, a lost one
  // included. Returns the client library's status: 0 for success, 1 on failure and without
  // a connection. Reports nothing.
  int RollBack();

  // SETMULTISTATEMENT on this server's connection: true when the client library refused
  // the switch. Reports nothing.
  bool SetMultiStatement(const Value& nOn = {});

  // Runs the statement list `aSql` (an array of texts, one statement each, without ";")
  // in order, by default in one transaction, inside a protected section.
  //   `lTransaction` nil or true: BeginTransaction first and CommitTransaction last;
  //     false: neither.
  //   `bOnMultiQry`: the progress callback; nil takes the stored one, anything else is
  //     stored in the data member `bOnMultiQry` first. A closure is called as
  //     (position, number of elements - 1) after each element that was sent; another
  //     value is not called.
  // Each element is sent with SqlQuery as it stands, line breaks included (a "--" comment
  // ends at its line; a literal keeps its CR LF); a blank element (only blanks, tabs, CR
  // and LF) is skipped (not sent, no callback). The caller's array is not changed. The
  // elements are read one by one as the run reaches them.
  // Returns true when the list ran to its end. A statement whose failure went to a
  // `bOnError` that returned does not stop the run, in a transaction or not: the rest
  // runs and the transaction commits. Returns false, after rolling back with the client
  // library's rollback (which ends the transaction) and reporting 9025 (stored) with the
  // element being run as extra text (nil before the first element; the last element when
  // the commit failed), when:
  //   - a report of the run broke out of the section: every report without a `bOnError`
  //     (the server's error of a statement, an error raised by the callback);
  //   - BEGIN failed, or the commit failed or found the transaction lost;
  //   - a statement met a lost connection (2006 or 2013), reconnected or not;
  //   - an element is no text.
  // Without a connection 9039 is reported instead of 9025.
  // `aSql` nil, empty or no array: reports 9024 (stored) and returns false; nothing is
  // sent. Trusted SQL: every element runs as written.
  // Inside a transaction of the caller's own (BeginTransaction), pass `lTransaction` false:
  // by default the list sends its own BEGIN, which commits the caller's work done so far,
  // and the list's commit then ends the transaction, so the caller's RollBack undoes
  // neither. With false the list runs inside the caller's transaction, and a list that
  // fails rolls back and ends that whole transaction.
  bool MultiQuery(const Value& aSql = {}, const Value& lTransaction = {}, const Value& bOnMultiQry = {});

  // Runs the script file `cFile` with MultiQuery in one transaction, with `bOnMultiQry`.
  // Script file format: the whole file is one text of SQL statements; every ";" separates
  // two pieces (n semicolons give n + 1 pieces; the semicolons are dropped). Quotes,
  // comments and escapes are not recognised: a ";" inside a quoted text or a comment cuts
  // the piece there too. MultiQuery sends each piece as it stands, line breaks included,
  // and skips the blank pieces, such as the line breaks after the last ";". No header,
  // markers or encoding mark; the bytes go to the server as they are.
  // Returns nil: also when the run failed (MultiQuery reports that), when the file cannot
  // be read (a folder, say: it runs as an empty script), and without running anything
  // when `cFile` is nil, 0 or a blank text. Returns false after reporting 9020 (stored;
  // the extra text gives the name and why) when nothing of that name exists (a dangling
  // link too), when the name holds a NUL byte, and when it is no text.
  // Trusted SQL: the file's statements.
  Value ExecuteScript(const Value& cFile = {}, const Value& bOnMultiQry = {});

  // ---- For the library's own objects --------------------------------------------------

  // The one way a statement reaches the server: SqlQuery, Execute and every operation of
  // the library that sends SQL go through it. Refuses a `cSql` that is no text or blank
  // (reports 9006) and, outside a reconnect, every statement while the transaction is lost
  // (reports 9039, stored; see Transactions), tells the statement observer, sends `cSql`
  // unchanged and reports a
  // failure through CheckError with `cExtra` as the extra text (password literals are
  // masked in every text of the error object). True when the server ran it; reads no
  // result set.
  bool RunStatement(const Value& cSql, const Value& cExtra = {});

  // RunStatement that reports nothing, for clean-up that may run while a report breaks
  // out (releasing locks, ending a read, setting a session back): the same refusals and
  // the same send path (the statement observer sees it), but a refusal or a failure only
  // gives false; `nInternalError`, `lError` and the connection's error number are left
  // to the next check. A lost connection met here does not reconnect.
  bool RunStatementQuietly(const std::string& sql);

  // GetRowsFromQry's count with its failure told apart from a count of 0: nullopt when the
  // count statement failed (reported) or `oQuery` is no query object (9019 reported).
  std::optional<std::int64_t> CountRowsOf(const Value& oQuery);

  // How many lost connections (2006, 2013) CheckError has met on this server, reported or
  // reconnected. An operation that reads it before and after its statements tells a
  // statement lost with its connection from one the server refused.
  std::uint64_t LostConnections() const { return lostConnections_; }

  // Reports the internal code `code` (error_codes.hpp) through CheckError, with
  // `cExtra` as the extra text: stores it in `nInternalError` and checks without a code,
  // so the report says "Internal Error" and carries the internal flag.
  void ReportInternal(int code, const Value& cExtra = {});

  // ---- Error checking ----------------------------------------------------------------

  // Decides whether an error stands and reports it. The code: 9039 when the server holds no
  // connection (whatever `nError` is); else `nError` when given (reported as a server error
  // even when it is an internal code); else the pending internal code, with the internal
  // flag (the failure the checking operation found, never replaced by an error the
  // connection still holds from an earlier call); else the connection's error number
  // (ErrorNo, which clears `lError`). An explicit 0 also takes the pending code. A check without a code, and
  // one that uses the pending code, takes it off, so a stored code is reported once. A code
  // other than 0 sets `lError`; a 0 leaves it as it was (an explicit 0 while `lError` is
  // still set is reported as 0). With `lError` set:
  //   2006 or 2013 with `lReConnect` on, outside a reconnect: ReConnect(), nothing reported;
  //   else `bOnError` (a closure) is called with (this server, code, internal flag, cExtra);
  //   else KESTREL_DEFERROR(this server, code, internal flag, cExtra).
  // `nInternalError` keeps its number.
  void CheckError(const Value& nError = {}, const Value& cExtra = {});

  // Sets `lError` false and returns the connection's error number (0 without a connection).
  int ErrorNo();
  // The connection's error text; "" without a connection or error.
  std::string ErrorTxt() const;
  // The server's version text; "" without a connection.
  std::string GetServerInfo() const;
  // The client library's version text; "" when `hMysql` is nil (after End or a failed
  // connection).
  std::string GetClientInfo() const;
  // True when the connection answers; else reports (CheckError) and gives false.
  bool Ping();
  // The next result of a multi-statement call: 0 when one is ready, -1 when there is none,
  // 1 on an error or without a connection. Reports nothing.
  int NextResult();

  // ---- Current database and table lookups --------------------------------------------

  // Makes `cDatabase` (trimmed, letter case kept) the connection's default database. True
  // on success: `cDBName` becomes the name (a reconnect returns to it) and `lError` false.
  // A blank name or no text reports 9000 and gives false, `cDBName` unchanged. A name the
  // server refuses (or one holding a NUL byte) sets `cDBName` to "" and `lError`, reports
  // the connection's error through CheckError and gives false.
  bool SelectDB(const Value& cDatabase = {});

  // The server's CREATE TABLE text of `cTable` (a name, `db.table` allowed, through
  // K_LOWERCASE and quoted) on one line: trimmed, every line feed removed, backquotes and
  // carriage returns kept, so the text runs again on the server. "" when the table does
  // not exist or the statement failed (the load reported it). Its query is ended before
  // the method returns, also when a report breaks out.
  std::string CreateInfo(const Value& cTable = {});

  // The row count of `cTable` (as CreateInfo names it): SELECT COUNT(*) through a query of
  // its own, ended before the method returns. 0 when the statement failed (reported).
  std::int64_t GetRowsFromTable(const Value& cTable = {});

  // ---- Databases and tables -----------------------------------------------------------
  //
  // Names: a database, table or index name that these methods write into SQL passes
  // through K_LOWERCASE (trimmed; lower-cased while the case-sensitive setting is off) and
  // is quoted with backticks, a qualified `db.table` part by part, so no name can change a
  // statement (a "." always separates parts). Engine, character set and collation names
  // must be plain words (A-Z, a-z, 0-9, "_"): any other is refused with 9010 (its text as
  // the extra text) and nothing is sent. A statement the server refuses is reported by
  // RunStatement (the server's error) and gives false.
  //
  // Lookups through the client library's list calls (TableExist, TableStructure,
  // IsAutoIncrement, TableInitValues) work on the current database. A qualified
  // `db.table` switches the connection to `db` for that call (and the report of its
  // failure) and back to `cDBName` when the lookup ends, also when a report breaks out;
  // without a current database (`cDBName` "") the name is passed whole and the server
  // finds no such table.

  // The names of the databases matching the LIKE pattern `cWild` ("%" any run, "_" any one
  // character; no text: every database). Calls CheckError() after the list, so a failed
  // list is reported; then, and without a connection, the empty array.
  Array ListDBs(const Value& cWild = {});

  // The names of the current database's tables matching `cWild`, as ListDBs.
  Array ListTables(const Value& cWild = {});

  // True when ListDBs of `cDatabase` through K_LOWERCASE finds a name. The name is a
  // pattern: "%" and "_" in it match too. False for an empty name (nothing asked).
  bool DBExist(const Value& cDatabase = {});

  // True when the tables of the current database (of `db` for `db.table`) hold a name
  // matching `cTable` through K_LOWERCASE as a LIKE pattern ("_" matches any one
  // character). False for an empty name, and after a reported failure.
  bool TableExist(const Value& cTable = {});

  // CREATE DATABASE [IF NOT EXISTS] `name` [CHARACTER SET cs] [COLLATE  coll]:
  //   "CREATE DATABASE" " IF NOT EXISTS"(lIfNotExists, nil: true) " " `name`
  //   " CHARACTER SET " cCharSet (when not empty) " COLLATE  " cCollate (when not empty)
  // The character set and collation are trimmed and must be plain words (9010). The
  // statement result.
  bool DBCreate(const Value& cDatabase = {}, const Value& lIfNotExists = {}, const Value& cCharSet = {},
                const Value& cCollate = {});

  // "DROP DATABASE " then " IF EXISTS " when `lIfExists` is true (nil: false), then
  // `name`. The statement result.
  bool DeleteDB(const Value& cDatabase = {}, const Value& lIfExists = {});

  // "DROP TABLE " then " IF EXISTS " when `lIfExists` is true, then the tables: an array of
  // names (each quoted, joined by ", ") or one name. One text is one name, never a list.
  // The statement result.
  bool DeleteTables(const Value& uTables = {}, const Value& lIfExists = {});

  // "ALTER TABLE " `table` " ENGINE = " engine through K_LOWERCASE (a plain word, else
  // 9010 and false). The statement result.
  bool ChangeEngine(const Value& cTable = {}, const Value& cEngine = {});

  // ChangeEngine for every table that ListTables() gives, each named as listed, in list
  // order; a failing statement is reported and the next table follows. An engine that is no
  // plain word is reported once (9010) and nothing is sent.
  void ChangeEngineAll(const Value& cEngine = {});

  // "OPTIMIZE TABLE " `table` for `cTable`, or for every table of ListTables() (named as
  // listed) when `cTable` is empty; each result set is read and dropped before the next
  // statement. A failing statement is reported and the next table follows.
  void Compact(const Value& cTable = {});

  // The column descriptions (nine-element arrays, binding.hpp MYSQLRESULTSTRUCTURE, with
  // the case-sensitive and logical settings) of the table `cTable`, named exactly as passed
  // (not trimmed, no case change, no pattern; `db.table` allowed), defaults included.
  // The empty array after CheckError() when the field list fails (no such table, an empty
  // name, no connection) or when it gives no columns.
  Array TableStructure(const Value& cTable = {});

  // True when the first column of `cTable` (through K_LOWERCASE) whose name matches the
  // LIKE pattern `cField` (through K_LOWERCASE) is an auto-increment column (flag 512).
  // False when no column matches, and after CheckError() when the field list fails.
  bool IsAutoIncrement(const Value& cField = {}, const Value& cTable = {});

  // The next auto-increment value of the table `cTable` (named exactly as passed; for
  // `db.table` in `db`, else in `cDBName`), read from information_schema.tables through a
  // query of its own that is ended before the method returns, also when a report breaks
  // out. 0 for an empty name, for a table without an auto-increment column or that does
  // not exist, and after a failed load (reported). Without a database to look in (an
  // unqualified name while `cDBName` is "") reports 9018 and gives 0. The connection's
  // database is never changed.
  Number GetAutoIncrement(const Value& cTable = {});

  // A new hash (keys with their case, sorted) of each column's lower-case name (no "_") to
  // its initial value, from the default texts of TableStructure of the name through
  // K_LOWERCASE (the table TableExist found), by the column's letter:
  //   "M" the default text; "C" the default text right-padded with blanks, as a query pads
  //   the column's values, to the larger of the defined width and the widest value in
  //   characters (at most 65535) while K_SETPADRIGHT() is on (never shortened); "N", "I"
  //   the default read as a number ("" is 0); "L" true when the
  //   default is exactly "1"; "D" the default's date (the empty date for "" and
  //   "0000-00-00"); every other letter nil. A BIT column's default holds its raw bytes:
  //   "N" the number they hold, "L" true when it is not 0.
  // When TableExist(cTable) is false: reports 9040 and gives nil.
  Value TableInitValues(const Value& cTable = {});

  // ---- Indexes ----------------------------------------------------------------------

  // "ALTER TABLE " `table` " ADD " kind `index` " (" columns ") " [method]:
  //   kind by `nIndexType` (nil: 0): 0 "INDEX ", 1 "UNIQUE ", 2 "FULLTEXT ", 3 "SPATIAL ",
  //   4 "PRIMARY KEY "; any other number counts as 0. An empty index name is left out
  //   (the server names the index).
  //   columns: each element of `aFields` in order (a text alone is a list of one), joined
  //   by ","; a text is a column name (quoted as passed, not trimmed); an array
  //   {name, order} adds " ASC" for order 1 and " DESC" for order 2 (another order adds
  //   nothing).
  //   method by `nIndexMethod` (nil: 0): 1 "USING BTREE", 2 "USING HASH", 3 "USING RTREE";
  //   0 and every other number nothing, so the text ends with ") ".
  // The statement result.
  bool CreateIndex(const Value& cIndex = {}, const Value& cTable = {}, const Value& aFields = {},
                   const Value& nIndexType = {}, const Value& nIndexMethod = {});

  // "DROP INDEX " `index` " ON " `table`; the index name is quoted exactly as passed (not
  // trimmed, no case change). With `lPrimary` true the table's primary key goes: the index
  // is `PRIMARY` whatever `cIndex` says. The statement result.
  bool DeleteIndex(const Value& cIndex = {}, const Value& cTable = {}, const Value& lPrimary = {});

  // ---- Creating tables ---------------------------------------------------------------

  // Creates the table `cTable` from the structure `aStruct`, one row per column, each an
  // array {name, letter, length, decimals, not-null flag, default}:
  //   "CREATE TABLE " [" IF NOT EXISTS "](lIfNotExists, nil: true) `table` " ("
  //   then per row `name` (quoted exactly as passed) and its definition, each followed by
  //   ",", then " PRIMARY KEY (`key`)," and " UNIQUE `key` (`key`)," for the keys given,
  //   the last comma removed, then ")", cExtra and ";".
  // Definitions by letter (length and decimals written as numbers; a value that is no
  // number counts as 0; NN " NOT NULL " for a true flag and for the primary-key and
  // auto-increment columns, else ""; DF " DEFAULT " and the default's literal when the
  // default is not nil, a text escaped with the connection first: trimmed and quoted, NULL
  // when blank):
  //   "C" " char(len)" NN DF; "M" " text" NN; "D" " date " NN DF; "L" " tinyint (1)" NN DF;
  //   "B" " mediumblob " NN DF; "I" " mediumint " NN DF; "T" " timestamp(len)" NN DF;
  //   "N" with decimals 0 and length at most 18: the auto-increment column
  //   " int(len)" NN " auto_increment", others " smallint(" (length to 4), " mediumint("
  //   (to 6), " int(" (to 9) or " bigint(" and len ")" NN DF; other "N" rows
  //   " decimal(len,dec)" NN DF; any other letter as "C". A row missing elements (only
  //   possible with `lVerify` false) reads them as nil.
  // `cPrimaryKey`, `cUniqueKey` and `cAutoIncrement` go through K_LOWERCASE ("" when
  // empty); a key is one column name. `cExtra` is trusted SQL, trimmed and, while the
  // case-sensitive setting is off, lower-cased outside its literals, quoted names and
  // comments ("" when empty). Without rows the text is
  // "CREATE TABLE " [" IF NOT EXISTS "] `table` " " cExtra ";" (cExtra holds the whole
  // definition, such as LIKE or SELECT) and nothing is checked.
  // Checks, when `lVerify` is not false (nil: true) and there are rows, in this order;
  // the first failure is reported and gives false with nothing sent: a row with fewer than
  // six elements (or no array) gives 9001 and a row whose not-null flag is neither nil nor
  // logical 9002 (the first such row decides; both passed to CheckError as its code); a
  // primary key, unique key or auto-increment column that names no row (through
  // K_LOWERCASE) gives 9003, 9004 or 9005 (stored). Otherwise the statement result.
  bool CreateTable(const Value& cTable = {}, const Value& aStruct = {}, const Value& cPrimaryKey = {},
                   const Value& cUniqueKey = {}, const Value& cAutoIncrement = {}, const Value& cExtra = {},
                   const Value& lIfNotExists = {}, const Value& lVerify = {});

  // ---- Row statements ----------------------------------------------------------------
  //
  // Every text value is escaped once with the connection's escape (MYSQLESCAPE), which
  // follows its character set and NO_BACKSLASH_ESCAPES; numbers are written exactly
  // (CLIPVALUE2SQL). Field names are quoted with backticks. A failed check stores its code,
  // reports it and gives false; nothing is sent then.

  // INSERT of one row or of several rows into `cTable`: BUILDINSERT of the table, the
  // fields and the values (texts escaped with the connection first, then passed with
  // `lNoEscape` true): a text's trimmed quoted form (NULL when blank), a number, a date
  // ('YYYY-MM-DD', NULL when empty), 1 or 0, '' for nil. `aFields` may be wrapped once
  // more (a one-element array holding the list). `aValues` holds one row, or several rows
  // when its first element is an array (never unwrapped; a later row of another length
  // is the server's to refuse). Checks: an empty field or value list (a list that is no
  // array counts as empty) 9007; an empty table name 9008; a field count other than the
  // row's (the first row's when several) 9009. The statement result.
  bool Insert(const Value& cTable = {}, const Value& aFields = {}, const Value& aValues = {});

  // Insert with the keys of the hash `hValues` as the fields and its values as the values,
  // both in key order. Anything but a hash counts as empty (9007).
  bool hInsert(const Value& cTable = {}, const Value& hValues = {});

  // "UPDATE " `table` " SET " items [" WHERE " cWhere]. The table's columns are read first
  // with TableStructure of the name through K_LOWERCASE, the table the statement names
  // (the lookup reports its own failure). `aFields` and `aValues` may each be wrapped once
  // more. Checks in this order: an empty list (or no array) 9007; an empty table name
  // 9008; lists of different lengths 9009; a field that names no column (compared without
  // regard to case; blanks count) 9012. Items, joined by ",":
  //   a plain value:              `field` = literal
  //   a one-element array {v}:    `field` = `field` + literal, or for a memo column ("M")
  //                               `field` = CONCAT(`field`, literal)
  //   an array without elements:  `field` = `field` (nothing to add)
  // Beware the unwrapping with one field: Update(t, {"qty"}, {{5}}) takes {{5}} as the
  // value list {5} wrapped once more, so it sets `qty` = 5 instead of adding 5. To add to
  // the only field, wrap the value list itself: Update(t, {"qty"}, {{{5}}}) sends `qty` =
  // `qty` + 5. With two or more fields {v} always adds.
  // The literal is CLIPVALUE2SQL of the value by the column's letter, a text escaped with
  // the connection first (memo texts keep their blanks). `cWhere` is trusted SQL, placed
  // unchanged when not blank; without it every row is updated. The statement result.
  bool Update(const Value& cTable = {}, const Value& aFields = {}, const Value& aValues = {},
              const Value& cWhere = {});

  // Update with the keys and values of `hValues` in key order and `cWhere`. The unwrapping
  // holds here too: a hash of one key whose value is {v} sets the column to v; {{v}} adds v.
  bool hUpdate(const Value& cTable = {}, const Value& hValues = {}, const Value& cWhere = {});

  // ---- Users and privileges -----------------------------------------------------------
  //
  // An account is written 'user'@'host': user, host and password are values, escaped with
  // the connection's escape and quoted, letter case kept (MariaDB account names are
  // case-sensitive). A database is a name, backtick-quoted ("*", every database, stays
  // "*"), so it cannot change the statement; the server reads it as a pattern, though:
  // "_" and "%" in it match any one character and any run ("shop_1" also covers
  // "shopx1"), unless the caller escapes them with a backslash. The privilege
  // list (a text, or an array whose names are trimmed, lower-cased unless the
  // case-sensitive setting is on, and joined by ", ") and the WITH option are trusted SQL,
  // written as they stand. Each statement runs through SqlQuery: a statement the server
  // refuses is reported there (passwords masked in the error object) and gives false.

  // GRANT `uPrivileges` (nil: "ALL PRIVILEGES") ON `cDatabase` (nil: "*").* TO
  // `cUser`@`cHost` (nil host: the server's `cHost`), then IDENTIFIED BY `cPassword` when it
  // is not blank, then WITH `cWithOption` (trusted SQL) when it is not blank. Host, user,
  // password and database are trimmed (a password's leading and trailing blanks are not
  // part of it). The server creates the account when it does not exist yet and a password
  // is given. Before the grant, DBExist is asked for the database; when it finds none and
  // `lCreateDB` is true, DBCreate is called with the database and its defaults ("*", every
  // database, is never created); the grant is sent whatever they gave (they report their
  // own failures). Returns the grant's result; false without a statement or report when
  // host, user or database is empty or no text, or the password is neither nil nor a text
  // (an account is never made without the password asked for). The password goes only into
  // the statement: a refused grant's error object has it masked, also where the server's
  // text quotes the statement back.
  bool AddUser(const Value& cHost = {}, const Value& cUser = {}, const Value& cPassword = {},
               const Value& cDatabase = {}, const Value& lCreateDB = {}, const Value& uPrivileges = {},
               const Value& cWithOption = {});

  // REVOKE `uPrivileges` (nil: "ALL PRIVILEGES") ON `cDatabase` (nil: "*").* FROM
  // `cUser`@`cHost` (nil host: the server's `cHost`). Host, user and database are trimmed,
  // as AddUser trims them, so a database written with blanks around it names that very
  // database. False without a statement or report when host or user is empty, or the
  // database is blank or no text.
  bool RevokePrivileges(const Value& cHost = {}, const Value& cUser = {}, const Value& cDatabase = {},
                        const Value& uPrivileges = {});

  // RENAME USER `cUser`@`cHost` TO `cNewUser`@`cHost`: each part a text escaped, trimmed
  // and quoted; a blank text NULL (the server refuses it), nil ''.
  bool RenameUser(const Value& cUser = {}, const Value& cHost = {}, const Value& cNewUser = {});

  // DROP USER followed by `cUser`, the whole account as trusted SQL ('ann'@'%').
  bool DropUser(const Value& cUser = {});

  // The privilege names of SHOW PRIVILEGES, upper-cased, in the server's order, whose
  // context fits `nType` (nil: 2): 1 contains "ADMIN", 2 does not contain "SERVER", 3
  // contains "TABLE", 4 every row; any other value none. A name carries the padding of its
  // column while K_SETPADRIGHT() is on. Empty when the statement fails (reported). Its
  // query is ended before the method returns.
  Array GetPrivileges(const Value& nType = {});

  // ---- Backup and restore -----------------------------------------------------------
  //
  // The dump file: text with CR LF line ends and one statement per line, in this order:
  //   the header (`cHeader` and CR LF; by default "-- CLASS TKestrel, for Linux" and a line
  //   of 33 "-", each with CR LF, so the file begins with those two lines and an empty one);
  //   "** Table: " and the name as the caller wrote it, one line per listed table;
  //   with the structure: two empty lines, "** Create database **" and
  //   "CREATE DATABASE IF NOT EXISTS `db`" (the current database);
  //   per table two empty lines, "** BEGIN name" (the name through K_LOWERCASE), with the
  //   structure "DROP TABLE IF EXISTS `name`" and the CREATE TABLE text of CreateInfo;
  //   when the table has rows two empty lines, "--", "-- Dumping data for table name",
  //   "--", two empty lines and "LOCK TABLES `name` WRITE;", then one line
  //   "INSERT INTO `name` (`col`,...) VALUES (...),(...)" per chunk of at most `nStep`
  //   rows (a chunk whose line passes 1 MiB goes on in another INSERT line, so that each
  //   statement fits the server's packet limit); then an empty line, "UNLOCK TABLES", an
  //   empty line, "** END name" and two empty lines;
  //   per view named in the list, after every table's block and in list order, the same
  //   block without data lines: "** BEGIN name", with the structure "DROP VIEW IF EXISTS
  //   `name`" and the view's definition as SHOW CREATE VIEW gives it, then the closing
  //   lines from the empty line before "UNLOCK TABLES" on (a view's rows are its tables');
  //   the footer (`cFooter` unchanged; when it is empty "-- Dump completed on " with the
  //   date under the process's date format, a blank, the time HH:MM:SS and CR LF).
  // Triggers, stored routines and events are no part of a dump.
  // Only the LOCK TABLES line ends with ";". The file is read back by Restore; it is not
  // meant for the server's command-line client. Names in statements are quoted with
  // backticks. Values are written as the table holds them, in literals that read the same
  // under every SQL mode (NO_BACKSLASH_ESCAPES or not): NULL; numbers as the server sent
  // them (FLOAT read as DOUBLE, so it gives back the same FLOAT); binary strings, BLOBs, BIT
  // and geometry as hex literals; texts in utf8mb4, quoted with quotes doubled, or, when
  // they hold a backslash, CR, LF, NUL or Ctrl+Z, as a hex literal with the introducer
  // _utf8mb4 (_utf8mb4 X'...'); TIMESTAMP values in UTC.
  //
  // Session: Backup and Restore each run in settings of their own, whatever the caller's
  // session uses: the utf8mb4 character set (so a GBK or latin1 session dumps and restores
  // every character), the SQL mode NO_AUTO_VALUE_ON_ZERO alone (an AUTO_INCREMENT id 0
  // stays 0, zero dates load under a strict caller, the CREATE TABLE text is the server's
  // plain form even under ANSI_QUOTES), the time zone +00:00; Restore also turns off
  // unique_checks and foreign_key_checks for the load. The caller's character set
  // (client, connection, results, collation), SQL mode, time zone and checks are set back
  // at the end, also when the operation fails or a report breaks out of it (not when the
  // connection is lost). When the settings cannot be set (the failure is reported), the
  // backup writes nothing into its new file and gives false, and the restore runs no line.

  // Writes the tables of `aTables` (an array of names; a one-element array holding the
  // list is unwrapped) of the current database (a name "db.table" reads another one) into
  // the new dump file `cFile`: with `lStructure` (default false) also the database and the
  // tables' DROP and CREATE TABLE lines; an existing `cFile` is replaced only with
  // `lOverwrite` (default false); `nStep` rows per INSERT line (a value below 1 or no
  // number: 500); `cHeader` (a text; default the two lines above) and `cFooter` (a text;
  // empty: the default line).
  //
  // Reading: every table is read with one statement (stored columns in column order,
  // ordered by the primary key; no LIMIT offset re-reads), its rows streamed from the
  // server and written as they arrive, so the client holds one row at a time; all tables
  // in one consistent snapshot: the backup starts a transaction WITH CONSISTENT SNAPSHOT
  // (REPEATABLE READ) and commits it at its end, unless the connection is already inside
  // a transaction, which it then reads in and leaves open. Non-transactional tables
  // (MyISAM, Aria) are each read at one moment. Generated columns are left out of the
  // dump (the server computes them again), invisible columns are kept. The backup sends
  // no LOCK statement; reconnection is paused while it runs, so a lost connection is
  // reported, never replaced in silence. While a table's rows stream (the phase 4 calls
  // below) the connection takes no other statement: one sent from the callback fails
  // with 2014 (commands out of sync, reported) and the dump goes on unharmed; a callback
  // that keeps the backup waiting longer than the server's net_write_timeout loses the
  // connection (reported; the table's block then holds the rows read before).
  //
  // Progress: `bOnBackUp` (nil: the member of that name; a value given is stored in the
  // member) is called, when it is a closure, with a phase code first:
  //   1                                the file was created, before anything is written;
  //   2, name, count, position         a table begins (position from 1, of its block: the
  //                                    views come last), before it is read;
  //   4, name, count, position, offset before each chunk (offsets 0, nStep, 2*nStep, ... up
  //                                    to and including the row count), and once more after
  //                                    the chunks with the smaller of the next offset and
  //                                    the row count (a view: once, with 0);
  //   3, cFile                         the dump is complete, before its last text is written;
  //   0                                the backup was cancelled; the file is closed.
  // `lCancel` (a cell the caller shares; nil is set to false, otherwise it is only read) is
  // read before each table, each chunk and each row. Cancelled, the file ends with what was
  // written last: a table's opening part, whole INSERT lines, or the INSERT prefix of the
  // chunk that was about to be written (with the rows before the cancel, each followed by
  // ",", and no line end); the table's closing part and the footer are not written. By
  // name (Send), the flag arrives as a value that no caller shares.
  //
  // Returns false when the dump was completed and after every failure; true when it was
  // cancelled (through `lCancel`). Beware the sense: false is no failure in itself, and a
  // complete dump returns false too; a failure is known by its report (the error handler
  // or `bOnError` receives it), a complete dump by the phase 3 call. Failures, reported through CheckError with the internal code stored:
  //   9018 no current database (`cDBName` empty);
  //   9038 `cFile` is empty, blank or no text, or holds a NUL byte;
  //   9020 something of that name exists (a file, a folder, a link, even a dangling one)
  //        and `lOverwrite` is not true;
  //   9021 `aTables` is no array, holds no element, or names a table holding CR or LF;
  //   9038 a given header or footer, or with the structure the database name, holds CR or
  //        LF; the existing file is read-only (the process may not write it, or its mode
  //        grants no one write access): these checks come first, the file is untouched
  //        after them;
  //   9037 the existing entry cannot be erased (a folder; it stays as it was); a symbolic
  //        link is erased itself, and the dump is written in its place;
  //   9038 the file cannot be created, or a write or the close fails (a full disk, a file
  //        size limit, an I/O error): the backup stops at once; the file keeps what was
  //        written. The extra text names the file and the failure.
  // A table that cannot be read (missing, a lost connection, a row read that fails) is
  // reported by the statement that failed, and the backup stops there: the blocks of the
  // tables before it stand whole, the failed table's block is written only as far as its
  // rows were read (nothing of it when its columns or CREATE TABLE text could not be
  // read), no further block and no footer follow, so Restore reports the file cut short;
  // no phase 3 or 0 is called, and the result is false. The names are looked up first
  // (which of them are views, in information_schema): a lookup that fails stops the
  // backup in the same way before the first block.
  // Changes besides the file: each element of the list reached becomes its K_LOWERCASE
  // form in the caller's array; `bOnBackUp`.
  bool Backup(const Value& aTables = {}, const Value& cFile = {}, const Value& lStructure = {},
              const Value& lOverwrite = {}, const Value& nStep = {}, const Value& cHeader = {},
              const Value& cFooter = {}, Cell lCancel = Cell(), const Value& bOnBackUp = {});

  // Runs the statement lines of the dump file `cFile` on this server, one by one, in
  // order. Only two parts of the file hold statements that run:
  //   the database part (from the "** Create database **" line to the first begin
  //   marker): a line that starts (after blanks and tabs) with "CREATE DATABASE IF NOT
  //   EXISTS" is run and the database it names (quoted with backticks, or the line's last
  //   word) is selected with SelectDB;
  //   a block (from a "** BEGIN name" line to its "** END name" line): a line that starts
  //   with "DROP TABLE", "CREATE TABLE", "LOCK TABLES", "INSERT INTO", "UNLOCK TABLES",
  //   "DROP VIEW" or "CREATE ALGORITHM=" (a view's definition) is run, without a trailing
  //   ";".
  // Every other line (the header, the table list, comments, markers, empty lines, the
  // footer, and a statement anywhere else) is passed over, so neither a text inside a line
  // nor a caller's header or footer can make a statement run. Marker lines are read with
  // or without a "-- " prefix (as older dumps wrote them). Lines are cut at CR LF; the
  // file is read in pieces of a few megabytes as the lines are run, so the restore holds
  // its longest line and one piece, not the whole file (a pipe is read whole first); with
  // a progress callback it is read once more before, to count its lines. A file changed
  // while the restore runs is read as it then stands. Statements are not grouped in a
  // transaction; they run
  // in the restore's own session settings (see Session above); reconnection is paused
  // while it runs. Table locks that a LOCK TABLES line took and no UNLOCK TABLES line
  // released (a dump cut short or cancelled inside a block) are released at the end
  // (RunStatementQuietly), also when a report breaks out.
  //
  // Progress: `bOnRestore` (nil: the member; a value given is stored there) is called,
  // when it is a closure, with a phase code first:
  //   1                           the file exists, before it is read;
  //   3, table, count, position   before each line (position from 1; the table is the
  //                               name after the last "** BEGIN " marker line before it,
  //                               "" up to and including the first one);
  //   4                           the run ended: all lines were handled, or the
  //                               connection was lost;
  //   0                           the restore was cancelled (also when the flag was set at
  //                               the start: then no line is handled).
  // `lCancel` as for Backup, read before each line.
  //
  // Returns false when nothing of the name `cFile` exists (a dangling link too), or the
  // name is empty, blank, no text or holds a NUL byte (9020 reported, the extra text
  // giving the name and why; no callback), when the restore was cancelled, and when the
  // file holds no dump: no marker line at all (an empty file, as a backup leaves when its
  // session could not be set up; a file that cannot be read, as a folder): nothing runs,
  // and 9020 is reported after phase 3 of the last line, with the extra text "<file> is
  // cut short: it holds no dump marker line, so nothing ran"; true otherwise,
  // whatever statements failed: each failure is reported through CheckError with "line N
  // of <file>" as the extra text, and the restore goes on with the next line (a report
  // that breaks out stops it there). A statement lost with its connection (2006, 2013),
  // one that sets the restore's session up included, is the exception: that loss is
  // reported once, as above, and the restore stops there and returns false, sending
  // nothing more (no further line, no UNLOCK TABLES, no session set back: they went with
  // the connection); phase 4 still closes the run (0 when the flag is set), and no cut
  // short report follows. With `lReConnect` on, the next statement after the restore
  // reconnects as usual. A dump cut short (a block without its end marker, or
  // fewer blocks ended than its table list names) is reported with 9020 after its lines
  // have run; the extra text gives the last line the file holds and how many statements
  // ran.
  // Changes besides the server's tables: `cDBName` (through SelectDB), `bOnRestore`.
  bool Restore(const Value& cFile = {}, Cell lCancel = Cell(), const Value& bOnRestore = {});

  // ---- Queries ----------------------------------------------------------------------

  // A new query identifier: the class-wide counter plus 1, unique in the process (from 1).
  std::int64_t GetQueryId();
  // Lists `oQuery` (under its current `nQryId`) and returns it; nullptr is not listed.
  std::shared_ptr<TKestrelQry> AddQuery(std::shared_ptr<TKestrelQry> oQuery);
  // Removes the first listed query registered as `nQryId` and drops its result (`hResult`
  // becomes nil); the query itself is not ended. An identifier that is not listed changes
  // nothing. Safe to call while that query is being destroyed.
  void CloseQuery(const Value& nQryId = {});
  // CloseQuery for every query listed when it starts; `aQueries` is empty afterwards.
  void CloseAllQuery();
  // A new query on this server (TKestrelQry::New with `cQuery` and this server): it joins the
  // query list and, unless `cQuery` (trusted SQL) is nil, runs and loads at once. The caller
  // ends it; the server's End ends it when it is still listed.
  std::shared_ptr<TKestrelQry> Query(const Value& cQuery = {});

  // ---- Queries from clauses and lookups ---------------------------------------------
  //
  // Each lookup reads through a query of its own (Query) and ends it before it returns,
  // also when a report breaks out; a statement that fails is reported by that query's load,
  // and the lookup then gives its neutral result.

  // Query of BUILDQUERY of the eight arguments in their order (sql_builders.hpp): " WITH
  // ROLLUP" follows a GROUP BY part when `lWithRollUp` is true. The lists are passed on
  // unchanged. The new query is the caller's to end. Trusted SQL: every column and table
  // entry and every clause text.
  std::shared_ptr<TKestrelQry> SelectTable(const Value& aColumns = {}, const Value& aTables = {},
                                           const Value& cWhere = {}, const Value& cGroup = {},
                                           const Value& cHaving = {}, const Value& cOrder = {},
                                           const Value& cLimit = {}, const Value& lWithRollUp = {});

  // The number of rows the query `oQuery` selects, whatever its ORDER BY and LIMIT parts (so
  // a paged query is counted whole): SELECT COUNT(*) built by BUILDQUERY from its
  // `aTables` and `cWhere`. A query with a GROUP BY or HAVING part, or whose column list
  // starts with DISTINCT, is counted by the rows it returns: SELECT COUNT(*) FROM (the
  // query without ORDER BY and LIMIT) AS t, which the server refuses when two of its
  // columns share a name. A query whose `cQuery` is not split (a UNION, a WITH, ...; see
  // TKestrelQry::BuildDatas) is counted by the rows of that text: SELECT COUNT(*) FROM
  // (cQuery) AS t, its own LIMIT included. `oQuery` is not changed. 0 when the statement failed (reported);
  // `oQuery` nil or no query object (a class derived from TKestrelQry counts as one):
  // reports 9019 (stored) and gives 0. Trusted SQL: the query's clauses.
  std::int64_t GetRowsFromQry(const Value& oQuery = {});

  // The greatest value of the column `cField` in the table `cTable`: SELECT field FROM
  // table ORDER BY field DESC LIMIT 1, both names written as CreateInfo writes a table
  // name (K_LOWERCASE, then quoted; a qualified "a.b" part by part). The value comes
  // converted by its column type (TKestrelQry::FieldGet). `uDefault` when either name is
  // nil, blank or no text (nothing is sent), when the table has no rows, and when the
  // statement failed (reported).
  Value LastDownData(const Value& cTable = {}, const Value& cField = {}, const Value& uDefault = {});

  // The auto-increment value the server generated last on this connection (SELECT
  // LAST_INSERT_ID(); 0 when none was generated since the connection was made, so also
  // after a reconnect), a number. Nil when the statement failed (reported once, by the
  // query's load).
  Value LastInsertID();

  // ---- Registry ---------------------------------------------------------------------

  // Renames this server's own registry entry, and `cNameHost`, to `cName` unchanged (no
  // trimming, no test for names in use). Changes nothing when the server has no entry
  // (ended) or `cName` is no text.
  void SetNameServer(const Value& cName = {});

  const MethodTable& Methods() const override;

 private:
  static std::shared_ptr<TKestrelSrv> Make();
  std::shared_ptr<TKestrelSrv> Self();
  // Reports a failed connection, ends the server then, and registers it.
  void Start(const Value& cNameHost);
  bool HasConnection() const;
  // True when this failure is a lost connection met during a reconnect that was already
  // reported once.
  bool AlreadyReportedInReconnect(int code);
  void Report(int code, bool internal, const Value& cExtra);
  // True for a plain word (engine, character set, collation); otherwise reports 9010 with
  // `name` as the extra text.
  bool CheckPlainName(const std::string& name);
  // `text` escaped with the connection's escape between single quotes.
  std::string AccountLiteral(const std::string& text) const;
  // 'user'@'host', both escaped.
  std::string Account(const std::string& user, const std::string& host) const;
  // The send path of RunStatement and RunStatementQuietly: tells the statement observer,
  // remembers the statement's passwords for masking, sends the text `cSql` unchanged.
  // True when the server ran it; reports nothing.
  bool SendStatement(const Value& cSql);
  // One part of RenameUser's accounts: nil '', a blank text NULL, else the trimmed literal.
  std::string AccountPart(const Value& part) const;
  // MultiQuery's run of `list` inside its protected section; false when the list must
  // fail. `current` holds the element being run, as it stood in the list.
  bool RunStatementList(Array list, bool inTransaction, const Value& callback, Value& current);
  // MultiQuery's recovery: rolls back, ends the transaction and reports 9025.
  void RecoverStatementList(const Value& statement);

  enum class Transaction { None, Open, Lost };

  bool reconnecting_ = false;
  bool lostReportedInReconnect_ = false;
  Transaction transaction_ = Transaction::None;  // the transaction BeginTransaction opened
  std::uint64_t lostConnections_ = 0;            // lost connections (2006, 2013) CheckError met
  std::vector<std::string> statementPasswords_;  // passwords of the statement sent last, masked in errors

  friend Value KESTREL_DEFERROR(const std::shared_ptr<TKestrelSrv>& oServer, const Value& nError,
                                const Value& lInternal, const Value& cExtra);
};

// Builds the error object of a failure and hands it to the current error handler; returns
// what the handler returns (a handler may also break out by throwing). With `lInternal`
// true: subsystem "TKESTREL", description "Internal Error"; else subsystem "MYSQL" and the
// error text of `oServer`'s connection ("" when `oServer` is nullptr or has no
// connection). The description goes on with one blank and `cExtra` ("" when nil or no
// text). In both texts password literals are masked, and so is every occurrence of a
// password that the statement `oServer` sent last holds (the server's text may quote the
// statement from the password on). General code 0, subcode `nError`, severity 2, operation
// "", neither retry, default nor substitution allowed.
Value KESTREL_DEFERROR(const std::shared_ptr<TKestrelSrv>& oServer = nullptr, const Value& nError = {},
                       const Value& lInternal = {}, const Value& cExtra = {});

// Switches execution of several statements in one call on the connection `hMysql` on (a
// non-zero number) or off (0, and any value that is no number: a logical value, a text,
// nil). True when the client library refused the switch (also without a connection),
// false when it accepted it. Reports nothing. The switch holds for that connection only.
bool SETMULTISTATEMENT(const Value& hMysql = {}, const Value& nOn = {});

}  // namespace kestrel
