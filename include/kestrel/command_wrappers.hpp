// Command-style wrappers: module functions that run one server method on a given server or,
// when none is given, on the default server (server_registry.hpp), for a program that works
// with a current server (host_commands.hpp chooses it) instead of holding server objects.
//
// Each wrapper takes the server first: a TKestrelSrv (or an object of a class derived from
// it), or nil for GETSERVERDEFAULT(). Its other arguments go unchanged and in the same order
// to the method of the server named below, and its result is that method's result; the
// method's contract (tkestsrv.hpp) holds, trusted SQL included. A registry name is not
// accepted: choose a server by name with _SELECTHOST, then pass nil.
//
// No server: when the first argument is neither nil nor a server (a name, a query, any
// other value), or it is nil and there is no default server, nothing runs: 9036 is reported
// through KESTREL_DEFERROR without a server (subsystem "TKESTREL", "Internal Error "), and
// when the error handler returns, the wrapper gives the method's failure result named
// below. An ended default server runs the method, which reports that it has no connection.
//
// Process-wide and unguarded: the library runs on its caller's one thread.
#pragma once

#include <memory>

#include "kestrel/cell.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelQry;

// Backup with its nine arguments. The cancel flag `lCancel` is the caller's cell, passed on
// as it is: a cancel that the progress callback sets is seen by the caller. No server: false.
bool _BACKUPMYSQL(const Value& oServer = {}, const Value& aTables = {}, const Value& cFile = {},
                  const Value& lStructure = {}, const Value& lOverwrite = {}, const Value& nStep = {},
                  const Value& cHeader = {}, const Value& cFooter = {}, Cell lCancel = Cell(),
                  const Value& bOnBackUp = {});

// BeginTransaction. No server: false.
bool _BEGINTRANSACTION(const Value& oServer = {});

// CommitTransaction. No server: false.
bool _COMMITTRANSACTION(const Value& oServer = {});

// RollBack: the client library's status, 0 for success. No server: 1.
int _ROLLBACK(const Value& oServer = {});

// ExecuteScript of `cFile` with `bOnMultiQry`. No server: nil.
Value _EXECUTESCRIPT(const Value& oServer = {}, const Value& cFile = {}, const Value& bOnMultiQry = {});

// Insert into `cTable` of `aValues` for `aFields`. No server: false.
bool _INSERTMYSQL(const Value& oServer = {}, const Value& cTable = {}, const Value& aFields = {},
                  const Value& aValues = {});

// Update of `cTable` with `aValues` for `aFields` where `cWhere` (trusted SQL). No server:
// false.
bool _UPDATEMYSQL(const Value& oServer = {}, const Value& cTable = {}, const Value& aFields = {},
                  const Value& aValues = {}, const Value& cWhere = {});

// Restore of `cFile`. The cancel flag `lCancel` is the caller's cell, passed on as it is, as
// for _BACKUPMYSQL. No server: false.
bool _RESTOREMYSQL(const Value& oServer = {}, const Value& cFile = {}, Cell lCancel = Cell(),
                   const Value& bOnRestore = {});

// SelectTable with its eight arguments, the column list and the table list each unwrapped
// first when the caller wrapped it once more (a one-element array holding the list). The
// new query is the caller's to end. No server: nullptr.
std::shared_ptr<TKestrelQry> _SELECTTABLE(const Value& oServer = {}, const Value& aColumns = {},
                                          const Value& aTables = {}, const Value& cWhere = {},
                                          const Value& cGroup = {}, const Value& cHaving = {},
                                          const Value& cOrder = {}, const Value& cLimit = {},
                                          const Value& lWithRollUp = {});

}  // namespace kestrel
