// The binding's interface for the library's own use of a connection's session state,
// beyond the native functions of kestrel/binding.hpp.
//
// Internal to the library: users of Kestrel never include it.
#pragma once

#include "kestrel/value.hpp"

namespace kestrel::connection_state {

// True when a backslash escapes the next character inside a quoted literal on the
// connection `hMysql`: its session does not run with NO_BACKSLASH_ESCAPES, as the server
// said in the status of its last answer (so a change of sql_mode counts from the statement
// that made it). True without a connection, the server's default.
bool BackslashEscapes(const Value& hMysql);

}  // namespace kestrel::connection_state
