// The pieces of a script file that ExecuteScript runs as a statement list. Internal to the
// library; a pure function.
#pragma once

#include <string_view>

#include "kestrel/array.hpp"

namespace kestrel::detail {

// The pieces of `script` between its semicolons, each as it stands (quotes, comments and
// line breaks are not looked at): n semicolons give n + 1 texts, "" gives one empty text.
// Joined again with ";" they give `script`.
Array ScriptPieces(std::string_view script);

}  // namespace kestrel::detail
