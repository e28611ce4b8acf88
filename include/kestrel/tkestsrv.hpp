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
#include <string>
#include <vector>

#include "kestrel/handle.hpp"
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
  Value Cargo;                        // free slot for the caller
  bool lError = false;                // an error was found by the last check
  Value nFlags;                       // client flags for connecting, as given
  PendingErrorCode nInternalError;    // the internal error code stored last (internal_errors.hpp)
  Value nPort;                        // server port for connecting
  std::vector<ListedQuery> aQueries;  // the queries open on this server, in registration order

  // ---- Creation ---------------------------------------------------------------------

  // A server connected over the network. Stores `cHost`, `cUser` and `cPassword` trimmed,
  // `nPort` (nil: 3306) and `nFlags` as given, `cDBName` trimmed (nil: ""), `bOnError`;
  // `lReConnect` on. Connects with them; a failed connection is reported once (the client
  // library's error number and text, or 9039 when no client object could be made) and then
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
  // on which the error can be read.
  Handle Connect(const Value& cHost = {}, const Value& cUser = {}, const Value& cPassword = {},
                 const Value& nPort = {}, const Value& nFlags = {}, const Value& cDBName = {}) const;

  // Replaces the connection with a new one made by Connect() (the old one closes when no
  // one else holds it). When the new connection fails, that failure is reported (once, as an
  // ordinary error) and the queries are left as they are; otherwise every listed query gets
  // this server as `oServer` and is refreshed on the new connection. The failed statement is
  // not run again; `lError` stays as the check set it. A lost connection met while
  // reconnecting is reported as an ordinary error, once, and starts no further reconnect.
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
  // server's error, or 9039 without a connection. A statement lost with its connection is a
  // failure even when the reconnect succeeds.
  bool SqlQuery(const Value& cSql = {});

  // The same as SqlQuery.
  bool Execute(const Value& cSql = {});

  // ---- For the library's own objects --------------------------------------------------

  // The one way a statement reaches the server: SqlQuery, Execute and every operation of
  // the library that sends SQL go through it. Refuses a `cSql` that is no text or blank
  // (reports 9006), tells the statement observer, sends `cSql` unchanged and reports a
  // failure through CheckError with `cExtra` as the extra text (password literals are
  // masked in every text of the error object). True when the server ran it; reads no
  // result set.
  bool RunStatement(const Value& cSql, const Value& cExtra = {});

  // Reports the internal code `code` (internal_errors.hpp) through CheckError, with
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

  // ---- Users and privileges -----------------------------------------------------------
  //
  // An account is written 'user'@'host': user, host and password are values, escaped with
  // the connection's escape and quoted, letter case kept (MariaDB account names are
  // case-sensitive). A database is a name, backtick-quoted ("*" stays "*"). The privilege
  // list (a text, or an array whose names are trimmed, lower-cased unless the
  // case-sensitive setting is on, and joined by ", ") and the WITH option are trusted SQL,
  // written as they stand. Each statement runs through SqlQuery: a statement the server
  // refuses is reported there (passwords masked in the error object) and gives false.

  // REVOKE `uPrivileges` (nil: "ALL PRIVILEGES") ON `cDatabase` (nil: "*", not trimmed).*
  // FROM `cUser`@`cHost` (nil host: the server's `cHost`; both trimmed). False without a
  // statement or report when host or user is empty.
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
  // `text` escaped with the connection's escape between single quotes.
  std::string AccountLiteral(const std::string& text) const;
  // 'user'@'host', both escaped.
  std::string Account(const std::string& user, const std::string& host) const;
  // One part of RenameUser's accounts: nil '', a blank text NULL, else the trimmed literal.
  std::string AccountPart(const Value& part) const;

  bool reconnecting_ = false;
  bool lostReportedInReconnect_ = false;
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

}  // namespace kestrel
