// Creating a table: its files written anew, after every file that it replaces was found
// replaceable.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "dbf_file.hpp"
#include "dbf_format.hpp"
#include "kestrel/text.hpp"

namespace kestrel::dbf::detail {

namespace {

// The header, field descriptors, terminator and end mark of an empty table.
std::string EmptyTable(const std::vector<FieldLayout>& fields, std::uint8_t version) {
  // The fixed header, one descriptor per field, and one terminator byte. For two fields this is
  // kHeaderSize + 2 * kDescriptorSize + 1.
  const std::size_t headerLength = kHeaderSize + kDescriptorSize * fields.size() + 1;
  std::string bytes(headerLength, '\0');
  bytes[0] = static_cast<char>(version);
  PutToday(&bytes[1]);
  PutLittle(&bytes[8], static_cast<std::uint32_t>(headerLength), 2);
  PutLittle(&bytes[10], static_cast<std::uint32_t>(RecordLength(fields)), 2);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    char* descriptor = &bytes[kHeaderSize + kDescriptorSize * i];
    // Copies at most kMaxNameBytes bytes. The rest of the descriptor keeps the NULs it was filled
    // with.
    fields[i].name.copy(descriptor, kMaxNameBytes);
    descriptor[11] = fields[i].type;
    descriptor[16] = static_cast<char>(fields[i].width);
    descriptor[17] = static_cast<char>(fields[i].decimals);
  }
  // The last header byte is the terminator. The end mark follows directly, since the table has no
  // records.
  bytes.back() = kHeaderEnd;
  bytes.push_back(kFileEnd);
  return bytes;
}

// The header block of an empty memo file.
std::string EmptyMemo(MemoKind kind) {
  std::string bytes(kMemoHeaderSize, '\0');
  if (kind == MemoKind::Fpt) {
    // The next free block is the first block after the header. FPT stores it big-endian, with the
    // block size at byte 6.
    PutBig(&bytes[0], kMemoHeaderSize / kFptBlockSize, 4);
    PutBig(&bytes[6], kFptBlockSize, 2);
  } else {
    // DBT stores the next free block little-endian.
    PutLittle(&bytes[0], kMemoHeaderSize / kDbtBlockSize, 4);
    bytes[16] = 0x03;
  }
  return bytes;
}

// The last part of `path` names no table: nothing but blanks, or nothing before ".dbf".
bool NamesNoTable(const std::string& path) {
  // Example: "dir/.dbf" leaves an empty last part once ".dbf" is removed, and "dir/" has an empty
  // last part, so both name no table.
  const std::size_t slash = path.rfind('/');
  std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.size() >= 4 && EqualsNoCase(last.substr(last.size() - 4), ".dbf")) last.remove_suffix(4);
  return IsBlank(last);
}

// Whether the existing file `path` (if any) may be replaced; false with `failure` set.
bool MayReplace(const std::string& path, const std::vector<FileIdentity>& openFiles, Failure& failure) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    // A file that does not exist yet may always be created.
    if (errno == ENOENT) return true;
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": " + Reason(errno)};
    return false;
  }
  for (const FileIdentity& open : openFiles) {
    // Comparing device and inode catches a table open under another path, such as through a link.
    if (open == FileIdentity{status.st_dev, status.st_ino}) {
      failure = {kDbfCreate, "cannot create " + Quoted(path) + ": the file is open in a work area"};
      return false;
    }
  }
  // The file is refused when it has no write bit at all, or when access() denies this process
  // write permission.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": the existing file is read-only"};
    return false;
  }
  return true;
}

// Replaces the content of `path` with `bytes`, unless another process holds the file.
bool WriteNewFile(const std::string& path, std::string_view bytes, Failure& failure) {
  // No O_TRUNC here: the content is cut only once the lock is held, so a file that another process
  // holds keeps what it had.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": " + Reason(errno)};
    return false;
  }
  bool written = true;
  // Non-blocking, so a held file fails at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": another program holds the file"};
    written = false;
  } else if (::ftruncate(fd, 0) != 0 || !WriteAll(fd, bytes, 0)) {
    failure = {kDbfCreate, "cannot write " + Quoted(path) + ": " + Reason(errno)};
    written = false;
  }
  // A close error is reported only when nothing failed earlier, so the first failure is the one
  // kept.
  if (::close(fd) != 0 && written) {
    failure = {kDbfCreate, "cannot write " + Quoted(path) + ": " + Reason(errno)};
    written = false;
  }
  return written;
}

}  // namespace

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

// Example: "a/t.dbf" with ".cpg" gives "a/t.cpg". For "a.b/t", the last dot lies before the slash,
// so the result is "a.b/t.cpg".
std::string SiblingName(const std::string& path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t point = path.rfind('.');
  const std::size_t stem = point != std::string::npos && point > start ? point : path.size();
  return path.substr(0, stem).append(extension);
}

bool CreateTableFiles(const std::string& path, const std::vector<FieldLayout>& fields, const Driver& driver,
                      const std::vector<FileIdentity>& openFiles, Failure& failure) {
  if (IsBlank(path) || path.find('\0') != std::string::npos || NamesNoTable(path)) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": no table name"};
    return false;
  }
  bool withMemo = false;
  // A memo file and the driver's memo version are used only when some field has type 'M'.
  for (const FieldLayout& field : fields) withMemo = withMemo || field.type == 'M';
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  files.emplace_back(path, EmptyTable(fields, withMemo ? driver.versionWithMemo : kVersionPlain));
  files.emplace_back(SiblingName(path, ".cpg"), std::string(kCodePage));
  if (withMemo) files.emplace_back(SiblingName(path, driver.memoExtension), EmptyMemo(driver.memo));
  // Every target is checked before anything is written, so a refusal leaves all existing files as
  // they were.
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Example: a table named "t.cpg" would have its code page file written over the table itself.
    if (i > 0 && files[i].first == path) {
      failure = {kDbfCreate, "cannot create " + Quoted(path) + ": its extension is that of a file beside the table"};
      return false;
    }
    if (!MayReplace(files[i].first, openFiles, failure)) return false;
  }
  // A memo file of the other driver beside the table belongs to the table being replaced.
  std::vector<std::string> stale;
  for (const Driver* other : {FindDriver("DBFNTX"), FindDriver("DBFCDX")}) {
    const std::string name = SiblingName(path, other->memoExtension);
    // The other driver's memo file is always stale. This driver's own memo file is stale only when
    // the new table has no memo field.
    if ((!withMemo || other != &driver) && name != path && ::access(name.c_str(), F_OK) == 0) {
      if (!MayReplace(name, openFiles, failure)) return false;
      stale.push_back(name);
    }
  }
  // Files are written in the order table, code page, memo. Stale memo files are removed only after
  // every write succeeded.
  for (const auto& [name, content] : files) {
    if (!WriteNewFile(name, content, failure)) return false;
  }
  for (const std::string& name : stale) {
    if (::unlink(name.c_str()) != 0) {
      failure = {kDbfCreate, "cannot erase the old memo file " + Quoted(name) + ": " + Reason(errno)};
      return false;
    }
  }
  return true;
}

bool EraseTableFiles(const std::string& path, const std::vector<FileIdentity>& openFiles, Failure& failure) {
  FileIdentity identity;
  // A table that does not exist is not checked against the open files. Its siblings are still
  // erased.
  if (IdentityOf(path, identity) && std::find(openFiles.begin(), openFiles.end(), identity) != openFiles.end()) {
    failure = {kDbfWrite, "cannot erase " + Quoted(path) + ": the table is open in a work area"};
    return false;
  }
  std::vector<std::string> names = {path, SiblingName(path, ".cpg")};
  for (const Driver* driver : {FindDriver("DBFNTX"), FindDriver("DBFCDX")}) {
    names.push_back(SiblingName(path, driver->memoExtension));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A sibling whose name equals the table's path is skipped, so the same name is not unlinked
    // twice.
    const bool besideItself = i > 0 && names[i] == path;
    // A missing file is no failure, so erasing an absent table succeeds.
    if (!besideItself && ::unlink(names[i].c_str()) != 0 && errno != ENOENT) {
      failure = {kDbfWrite, "cannot erase " + Quoted(names[i]) + ": " + Reason(errno)};
      return false;
    }
  }
  return true;
}

}  // namespace kestrel::dbf::detail
