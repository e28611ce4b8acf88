// Host selection and command-style wrappers: module functions for a program that works with
// a current server instead of holding server objects.
//
// `_SELECTHOST` chooses the default server of the server registry (server_registry.hpp),
// `_CLOSEHOSTS` ends one server, one object or every registered server. Neither keeps state
// of its own. An object counts as a server when it is a TKestrelSrv or derives from it, and
// as a query when it is a TKestrelQry or derives from it. A name that no registered server
// carries, and an object that is neither a server nor a query given to `_SELECTHOST`,
// report 9036 through KESTREL_DEFERROR without a server.
//
// Process-wide and unguarded: the library runs on its caller's one thread.
#pragma once

#include "kestrel/value.hpp"

namespace kestrel {

// Makes a server the default server: `uServer` itself when it is a server, its `oServer`
// when it is a query, the registered server named `uServer` (letter case ignored, no
// trimming) when it is a text. Any other value changes nothing and reports nothing.
// Returns the default server's registry name (`cNameHost`) as it then stands; nil when
// there is no default server. Another object or an unknown name reports 9036, leaves the
// default server as it was and gives nil.
Value _SELECTHOST(const Value& uServer = {});

// Ends `uServer` when it is an object of any class (sends it End). A text is upper-cased
// and trimmed: "ALL" ends every server registered when the call starts, in registry
// order (the registry is empty afterwards); another name ends the registered server of
// that name, or reports 9036 and gives what the error handler returned. Any other value
// changes nothing. Never changes the default server (it may then be an ended server).
// Returns nil but after a 9036 report.
Value _CLOSEHOSTS(const Value& uServer = {});

}  // namespace kestrel
