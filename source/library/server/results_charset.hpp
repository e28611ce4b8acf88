// The character set in which a connection's results arrive (character_set_results): the
// set of the texts a query holds, for the SQL that compares or writes them again.
// Internal to the library.
#pragma once

#include <optional>
#include <string>

#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

// The name of the character set of `server`'s results ("utf8mb4", "gbk", ...); "" when
// results arrive unconverted (character_set_results NULL or binary) or the name is no
// plain word. nullopt when the lookup failed (reported through the server's CheckError).
std::optional<std::string> ResultsCharset(TKestrelSrv& server);

}  // namespace kestrel::detail
