// The existence test of the files an operation is given by name. Internal to the library.
#pragma once

#include <string>

namespace kestrel::detail {

// True when `path` names a directory entry of any kind (a file, a directory, a symbolic
// link, even a dangling one); false for the empty name and when it cannot be looked up.
bool FileExists(const std::string& path);

}  // namespace kestrel::detail
