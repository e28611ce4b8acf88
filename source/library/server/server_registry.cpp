/*
 * Keeps one process-wide registry: a list of (server, name) entries in insertion order, and a
 * default server held apart from the list. Name lookups compare without regard to case and return
 * the first match. Lookups by identity compare raw pointers. Unregistering removes only the list
 * entry and never touches the default, so a server that has left the list can still be the
 * default.
 */
#include "kestrel/server_registry.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/server_registry_entries.hpp"

namespace kestrel {

namespace {

struct Entry {
  std::shared_ptr<TKestrelSrv> server;
  std::string name;
};

struct Registry {
  std::vector<Entry> entries;
  std::shared_ptr<TKestrelSrv> defaultServer;
};

Registry& TheRegistry() {
  // A function-local static, built on its first use.
  static Registry registry;
  return registry;
}

std::vector<Entry>::iterator EntryOf(const TKestrelSrv* server) {
  auto& entries = TheRegistry().entries;
  return std::find_if(entries.begin(), entries.end(),
                      [server](const Entry& entry) { return entry.server.get() == server; });
}

}  // namespace

void SETSERVERDEFAULT(std::shared_ptr<TKestrelSrv> oServer) {
  TheRegistry().defaultServer = std::move(oServer);
}

std::shared_ptr<TKestrelSrv> GETSERVERDEFAULT() { return TheRegistry().defaultServer; }

// Anything that is not text finds nothing.
std::shared_ptr<TKestrelSrv> GETSERVERFROMNAME(const Value& cName) {
  if (!cName.IsText()) return nullptr;
  for (const Entry& entry : TheRegistry().entries) {
    // RegisterServer does not check for duplicate names, so when two entries share a name, the
    // earlier one wins.
    if (EqualsNoCase(entry.name, cName.AsText())) return entry.server;
  }
  return nullptr;
}

namespace detail {

void RegisterServer(std::shared_ptr<TKestrelSrv> server, std::string name) {
  TheRegistry().entries.push_back(Entry{std::move(server), std::move(name)});
}

bool UnregisterServer(const TKestrelSrv* server) {
  const auto entry = EntryOf(server);
  if (entry == TheRegistry().entries.end()) return false;
  // Moved out first, so the server may go only after the list is consistent again.
  const std::shared_ptr<TKestrelSrv> leaving = std::move(entry->server);
  TheRegistry().entries.erase(entry);
  return true;
}

// The copy holds its own shared_ptrs, so callers can end each server even though ending
// unregisters it.
std::vector<std::shared_ptr<TKestrelSrv>> RegisteredServers() {
  std::vector<std::shared_ptr<TKestrelSrv>> servers;
  servers.reserve(TheRegistry().entries.size());
  for (const Entry& entry : TheRegistry().entries) servers.push_back(entry.server);
  return servers;
}

bool RenameServer(const TKestrelSrv* server, const std::string& name) {
  const auto entry = EntryOf(server);
  if (entry == TheRegistry().entries.end()) return false;
  entry->name = name;
  return true;
}

}  // namespace detail

}  // namespace kestrel
