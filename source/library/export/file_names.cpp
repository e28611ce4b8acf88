/*
 * Checks file names before the library opens, creates or erases the files they name. Each test
 * first refuses a blank name or one holding a NUL byte, and only then asks the system through
 * lstat, stat and faccessat. WriteFault is consulted by EraseExisting, so a read-only file is
 * refused before any unlink.
 */
#include "export/file_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "kestrel/text.hpp"

namespace kestrel::detail {
namespace {

// The write bits of owner, group and others: a file with none of them counts as read-only even for
// a process that faccessat would let write it.
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

std::string Reason(int error) { return std::system_category().message(error); }

}  // namespace

std::string FileNameFault(const std::string& name) {
  if (IsBlank(name)) return "no file name";
  if (name.find('\0') != std::string::npos) return "the name holds a NUL byte";
  return std::string();
}

bool EntryExists(const std::string& name) {
  struct stat status;
  return FileNameFault(name).empty() && ::lstat(name.c_str(), &status) == 0;
}

std::string ReadFault(const std::string& name) {
  if (std::string fault = FileNameFault(name); !fault.empty()) return fault;
  struct stat status;
  if (::stat(name.c_str(), &status) == 0) return std::string();
  // ENOTDIR counts as missing too: a path such as "a.txt/b", whose first part is a file, names
  // nothing.
  return errno == ENOENT || errno == ENOTDIR ? "no such file" : Reason(errno);
}

std::string WriteFault(const std::string& name) {
  struct stat status;
  if (!FileNameFault(name).empty() || ::stat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
    return std::string();
  if ((status.st_mode & kAnyWrite) == 0 || ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
    return "the file is read-only";
  return std::string();
}

bool EraseExisting(const std::string& name, std::string& failure) {
  struct stat status;
  if (!FileNameFault(name).empty() || ::lstat(name.c_str(), &status) != 0) return true;
  // A symbolic link is erased without checking its target's mode, because unlink removes the link
  // itself.
  std::string fault = S_ISLNK(status.st_mode) ? std::string() : WriteFault(name);
  if (fault.empty() && ::unlink(name.c_str()) == 0) return true;
  if (fault.empty()) fault = Reason(errno);
  failure = "cannot erase the existing " + QuotedFileName(name) + ": " + fault;
  return false;
}

std::string QuotedFileName(const std::string& name) { return "\"" + name + "\""; }

}  // namespace kestrel::detail
