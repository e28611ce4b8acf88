// The order of texts in the row searches: CompareTexts of kestrel/text.hpp (bytes as
// unsigned values, a proper beginning of a text lower than it, the case fold for
// case-insensitive comparisons), each text taken up to its first NUL byte (the "C"
// collation).
#pragma once

#include <string_view>

#include "kestrel/text.hpp"

namespace kestrel::binding {

// The text up to its first NUL byte.
inline std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace kestrel::binding
