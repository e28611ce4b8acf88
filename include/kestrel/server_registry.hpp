// Server registry: the process-wide list of the server objects created in the process, each
// under a name, and one default server.
//
// Every server that `TKestrelSrv::New` or `TKestrelSrv::Embedded` creates joins the registry
// and becomes the default server, also when its connection failed; a server created without
// a name is called "TEMP" followed by a process-wide number counting from 1. `End` removes
// the server's own entry (found by identity, never by name); `SetNameServer` renames it.
// Names are compared without regard to the case of A to Z and without trimming; nothing
// keeps them unique, and the first matching entry wins. The registry holds its servers until
// they end. The default server is held on its own: it does not change when its server ends
// or leaves the registry.
//
// Process-wide and unguarded: the library runs on its caller's one thread.
#pragma once

#include <memory>

#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelSrv;

// Makes `oServer` the default server, nullptr too (then there is none); the registry is not
// changed. A caller holding a dynamic value passes `value.As<TKestrelSrv>()`.
void SETSERVERDEFAULT(std::shared_ptr<TKestrelSrv> oServer = nullptr);

// The default server; nullptr until a first server was created or a default was set.
std::shared_ptr<TKestrelSrv> GETSERVERDEFAULT();

// The server of the first registry entry whose name equals `cName` without regard to case
// (no trimming: " Main" is not "Main"); nullptr when none matches or `cName` is no text.
std::shared_ptr<TKestrelSrv> GETSERVERFROMNAME(const Value& cName = {});

}  // namespace kestrel
