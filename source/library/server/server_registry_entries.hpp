// The entries of the server registry, for the server object's own use: it adds itself when
// it is created, and finds its entry by identity when it ends or is renamed.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrel {
class TKestrelSrv;
}

namespace kestrel::detail {

// Appends the entry (`server`, `name`).
void RegisterServer(std::shared_ptr<TKestrelSrv> server, std::string name);

// Removes the entry of `server`; false when it has none.
bool UnregisterServer(const TKestrelSrv* server);

// The servers of every entry, in registry order (a copy: ending them does not disturb it).
std::vector<std::shared_ptr<TKestrelSrv>> RegisteredServers();

// Renames the entry of `server` to `name`; false (nothing changed) when it has none.
bool RenameServer(const TKestrelSrv* server, const std::string& name);

}  // namespace kestrel::detail
