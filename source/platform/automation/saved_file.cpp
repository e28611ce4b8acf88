/*
 * Saves a document by writing it to a temporary file beside the target, giving that file the
 * replaced file's permissions, and renaming it over the target. A failed write leaves the target
 * untouched. SavePath turns the given name into a path. SaveDocumentAs and CloseDocument both go
 * through WriteReplacing and report its reason, prefixed with the path.
 */
#include "saved_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "automation_failure.hpp"
#include "automation_object.hpp"
#include "kestrel/text.hpp"

namespace kestrel::automation {

namespace {

// The permissions of the file that replaces `path`: the replaced file's, else those a new
// file of the process gets.
mode_t ModeFor(const std::string& path) {
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type.
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // umask can only be read by setting it, so it is set to 0 and then restored; a mask of 022 gives
  // 0644.
  const mode_t process = umask(0);
  umask(process);
  return 0666 & ~process;
}

// Why the existing file `path` (through links) may not be replaced: the system refuses
// this process write access, or its mode grants no one write access (chmod a-w), which a
// privileged process would otherwise be let through. "" when it may be, or nothing is there.
std::string ReadOnlyFault(const std::string& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) != 0) return std::string();
  // The mode is checked first because faccessat lets a privileged process write even where no
  // write bit is set.
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "the file is read-only";
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return std::string();
}

}  // namespace

bool SavePath(const std::string& name, std::string_view extension, std::string& path, std::string& reason) {
  if (IsBlank(name) || name.find('\0') != std::string::npos) {
    reason = "the file name is empty, blank or holds a NUL byte";
    return false;
  }
  const std::size_t lastPart = name.find_last_of('/');
  const std::string_view part = std::string_view(name).substr(lastPart == std::string::npos ? 0 : lastPart + 1);
  path = name;
  // Only the last path part is searched for a dot: "out.d/report" gets the extension, "report.csv"
  // is kept as given.
  if (part.find('.') == std::string_view::npos) path.append(extension);
  return true;
}

std::string WriteReplacing(const std::string& path, const DocumentWriter& write) {
  if (std::string fault = ReadOnlyFault(path); !fault.empty()) return fault;
  std::string temporary = path + ".kestrel-XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return std::strerror(errno);
  // The descriptor is closed because the writer opens the temporary file by its path.
  close(descriptor);
  std::string failure = write(temporary);
  if (failure.empty() && chmod(temporary.c_str(), ModeFor(path)) != 0) failure = std::strerror(errno);
  if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) failure = std::strerror(errno);
  // On any failure, the temporary file is removed, including when the rename fails.
  if (!failure.empty()) std::remove(temporary.c_str());
  return failure;
}

Value SaveDocumentAs(const Object& self, const Args& args, std::string_view extension, const DocumentWriter& write,
                     std::string& savedAs) {
  const std::string operation = OperationName(self, "SaveAs");
  const std::optional<std::string> name = TextArgument(args, 1, operation);
  if (!name) return Value();
  std::string path, reason;
  if (!SavePath(*name, extension, path, reason)) return Fail(kException, operation, reason);
  const std::string failure = WriteReplacing(path, write);
  if (!failure.empty()) return Fail(kException, operation, path + ": " + failure);
  // Set only after a successful write, so a later Close with saving writes under this path.
  savedAs = path;
  return Value();
}

Value CloseDocument(const Object& self, const Args& args, const std::string& savedAs, const DocumentWriter& write,
                    const std::function<void()>& close) {
  const std::string operation = OperationName(self, "Close");
  if (!AtMostArguments(args, 1, operation)) return Value();
  bool save = false;
  // A missing or nil first argument means close without saving.
  if (!Arg(args, 1).IsNil()) {
    const std::optional<bool> flag = LogicalArgument(args, 1, operation);
    if (!flag) return Value();
    save = *flag;
  }
  if (save) {
    if (savedAs.empty()) return Fail(kException, operation, "the document has no file name to be saved under");
    const std::string failure = WriteReplacing(savedAs, write);
    if (!failure.empty()) return Fail(kException, operation, savedAs + ": " + failure);
  }
  // Reached only when no save was asked for or the save succeeded; a failed save leaves the
  // document open.
  close();
  return Value();
}

}  // namespace kestrel::automation
