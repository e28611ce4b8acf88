// Host selection: choosing the default server and ending servers by object or name.
#include "kestrel/host_commands.hpp"

#include <memory>

#include "kestrel/error_codes.hpp"
#include "kestrel/object.hpp"
#include "kestrel/server_registry.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/server_registry_entries.hpp"

namespace kestrel {

namespace {

// The server `uServer` stands for: itself, a query's server, or a registered name; nullptr
// for an object of another class or a name that no server carries.
std::shared_ptr<TKestrelSrv> ServerFor(const Value& uServer) {
  if (uServer.IsText()) return GETSERVERFROMNAME(uServer);
  const std::shared_ptr<Object> object = uServer.AsObject();
  if (object->IsKindOf("TKESTRELQRY")) return uServer.As<TKestrelQry>()->oServer;
  if (object->IsKindOf("TKESTRELSRV")) return uServer.As<TKestrelSrv>();
  return nullptr;
}

Value DefaultServerName() {
  const std::shared_ptr<TKestrelSrv> server = GETSERVERDEFAULT();
  return server ? Value(server->cNameHost) : Value();
}

}  // namespace

Value _SELECTHOST(const Value& uServer) {
  if (!uServer.IsObject() && !uServer.IsText()) return DefaultServerName();
  std::shared_ptr<TKestrelSrv> server = ServerFor(uServer);
  if (!server) {
    KESTREL_DEFERROR(nullptr, kErrUnknownHost, true);
    return Value();
  }
  SETSERVERDEFAULT(std::move(server));
  return DefaultServerName();
}

Value _CLOSEHOSTS(const Value& uServer) {
  if (uServer.IsObject()) {
    uServer.AsObject()->Send("End");
    return Value();
  }
  if (!uServer.IsText()) return Value();
  const std::string name = AllTrim(Upper(uServer.AsText()));
  if (name == "ALL") {
    for (const std::shared_ptr<TKestrelSrv>& server : detail::RegisteredServers()) server->End();
    return Value();
  }
  const std::shared_ptr<TKestrelSrv> server = GETSERVERFROMNAME(name);
  if (!server) return KESTREL_DEFERROR(nullptr, kErrUnknownHost, true);
  server->End();
  return Value();
}

}  // namespace kestrel
