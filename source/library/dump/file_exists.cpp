/*
 * Checks for a directory entry with lstat, which also counts a dangling symbolic link.
 */
#include "dump/file_exists.hpp"

#include <sys/stat.h>

namespace kestrel::detail {

bool FileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

}  // namespace kestrel::detail
