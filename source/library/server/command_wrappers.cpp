// Command-style wrappers: one server method on the given or the default server.
#include "kestrel/command_wrappers.hpp"

#include <memory>
#include <utility>

#include "kestrel/error_codes.hpp"
#include "kestrel/object.hpp"
#include "kestrel/server_registry.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/check_array.hpp"

namespace kestrel {

namespace {

// The server a wrapper runs on: `oServer` when it is a server, the default server for nil;
// otherwise, and when there is no default server, nullptr after reporting 9036.
std::shared_ptr<TKestrelSrv> CommandServer(const Value& oServer) {
  std::shared_ptr<TKestrelSrv> server;
  // Nil selects the default server; GETSERVERDEFAULT() may also give nullptr.
  if (oServer.IsNil()) {
    server = GETSERVERDEFAULT();
  } else if (oServer.IsObject() && oServer.AsObject()->IsKindOf("TKESTRELSRV")) {
    server = oServer.As<TKestrelSrv>();
  }
  // Every case without a server is reported as kErrUnknownHost before the wrapper returns its
  // failed value.
  if (!server) KESTREL_DEFERROR(nullptr, kErrUnknownHost, true);
  return server;
}

// `run` on the server of `oServer`, or `failed` when there is none (reported).
template <typename Result, typename Run>
Result OnServer(const Value& oServer, Result failed, Run&& run) {
  const std::shared_ptr<TKestrelSrv> server = CommandServer(oServer);
  // The result type comes from `failed`, so `run`'s result must convert to it.
  return server ? std::forward<Run>(run)(*server) : failed;
}

}  // namespace

bool _BACKUPMYSQL(const Value& oServer, const Value& aTables, const Value& cFile, const Value& lStructure,
                  const Value& lOverwrite, const Value& nStep, const Value& cHeader, const Value& cFooter,
                  Cell lCancel, const Value& bOnBackUp) {
  // The lambda captures by reference; it runs before OnServer returns, so the arguments outlive
  // it.
  return OnServer(oServer, false, [&](TKestrelSrv& server) {
    return server.Backup(aTables, cFile, lStructure, lOverwrite, nStep, cHeader, cFooter, lCancel, bOnBackUp);
  });
}

bool _BEGINTRANSACTION(const Value& oServer) {
  return OnServer(oServer, false, [](TKestrelSrv& server) { return server.BeginTransaction(); });
}

bool _COMMITTRANSACTION(const Value& oServer) {
  return OnServer(oServer, false, [](TKestrelSrv& server) { return server.CommitTransaction(); });
}

int _ROLLBACK(const Value& oServer) {
  // The failed value here is 1, not false, since this wrapper returns RollBack's int result.
  return OnServer(oServer, 1, [](TKestrelSrv& server) { return server.RollBack(); });
}

Value _EXECUTESCRIPT(const Value& oServer, const Value& cFile, const Value& bOnMultiQry) {
  // Without a server, the caller gets a nil Value.
  return OnServer(oServer, Value(), [&](TKestrelSrv& server) { return server.ExecuteScript(cFile, bOnMultiQry); });
}

bool _INSERTMYSQL(const Value& oServer, const Value& cTable, const Value& aFields, const Value& aValues) {
  return OnServer(oServer, false, [&](TKestrelSrv& server) { return server.Insert(cTable, aFields, aValues); });
}

bool _UPDATEMYSQL(const Value& oServer, const Value& cTable, const Value& aFields, const Value& aValues,
                  const Value& cWhere) {
  return OnServer(oServer, false,
                  [&](TKestrelSrv& server) { return server.Update(cTable, aFields, aValues, cWhere); });
}

bool _RESTOREMYSQL(const Value& oServer, const Value& cFile, Cell lCancel, const Value& bOnRestore) {
  return OnServer(oServer, false, [&](TKestrelSrv& server) { return server.Restore(cFile, lCancel, bOnRestore); });
}

std::shared_ptr<TKestrelQry> _SELECTTABLE(const Value& oServer, const Value& aColumns, const Value& aTables,
                                          const Value& cWhere, const Value& cGroup, const Value& cHaving,
                                          const Value& cOrder, const Value& cLimit, const Value& lWithRollUp) {
  return OnServer(oServer, std::shared_ptr<TKestrelQry>(), [&](TKestrelSrv& server) {
    // Only this wrapper unwraps lists here. A column list passed as {{"a","b"}} reaches
    // SelectTable as {"a","b"}; the other lists go through as given.
    return server.SelectTable(detail::CHECKARRAY(aColumns), detail::CHECKARRAY(aTables), cWhere, cGroup, cHaving,
                              cOrder, cLimit, lWithRollUp);
  });
}

}  // namespace kestrel
