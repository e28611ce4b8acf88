/*
 * Implements ExportFile over a POSIX descriptor. Open checks the name and opens with create,
 * close-on-exec, and either truncate or append. Append collects bytes in a 256 KiB buffer, and
 * WriteAll writes them out, looping over short writes and EINTR. Fail records the first failure
 * and blocks every later write; Close flushes, releases the descriptor and reports whether
 * everything was written. FileHandle and OpenExportFile wrap the object in an "export file" handle
 * and unwrap it again; releasing the handle deletes the object.
 */
#include "export/tkestexp_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "kestrel/text.hpp"

namespace kestrel::detail {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr HandleKind kHandleKind("export file");

std::string Reason(int error) { return std::system_category().message(error); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void ReleaseFile(void* file) { delete static_cast<ExportFile*>(file); }

}  // namespace

std::unique_ptr<ExportFile> ExportFile::Open(const std::string& path, Mode mode, std::string& failure) {
  const std::string doing = "cannot open " + Quoted(path) + " for writing: ";
  if (IsBlank(path)) {
    failure = doing + "no file name";
    return nullptr;
  }
  if (path.find('\0') != std::string::npos) {
    failure = doing + "the name holds a NUL byte";
    return nullptr;
  }
  // The 0666 mode is further reduced by the process umask. The loop below retries an open that a
  // signal interrupted.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    failure = doing + Reason(errno);
    return nullptr;
  }
  return std::unique_ptr<ExportFile>(new ExportFile(fd, path));
}

ExportFile::ExportFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) { buffer_.reserve(kBufferSize); }

ExportFile::~ExportFile() {
  if (fd_ >= 0) {
    Flush();
    ::close(fd_);
  }
}

// When the bytes would overflow the buffer, the buffer is flushed first, which keeps the output in
// order. A piece larger than the whole buffer is then written directly. For example, with 200 KiB
// buffered and 100 KiB arriving, the 200 KiB are written and the 100 KiB are buffered.
bool ExportFile::Append(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (!Flush()) return false;
    if (bytes.size() > kBufferSize) return WriteAll(bytes);
  }
  buffer_.append(bytes);
  return true;
}

// The buffer is cleared even after a failed write, because nothing more will be written.
bool ExportFile::Flush() {
  if (failed_) return false;
  const bool written = WriteAll(buffer_);
  buffer_.clear();
  return written;
}

bool ExportFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure with EIO, so the loop cannot spin forever without
    // progress.
    if (written <= 0) {
      Fail("cannot write ", written < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ExportFile::Close() {
  if (fd_ < 0) return false;
  const bool flushed = Flush();
  // fd_ is set to -1 before close, so the destructor and a second Close see a closed file and do
  // nothing.
  const int fd = std::exchange(fd_, -1);
  // close() releases the descriptor whatever it returns; EINTR is not retried on Linux.
  if (::close(fd) != 0 && !failed_) Fail("cannot close ", errno);
  return flushed && !failed_;
}

// Only the first failure is kept, so the report names the first cause rather than its later
// consequences.
void ExportFile::Fail(const char* doing, int error) {
  if (failed_) return;
  failed_ = true;
  failure_ = doing + Quoted(path_) + ": " + Reason(error);
}

std::string ExportFile::TakeFailure() { return std::exchange(failure_, std::string()); }

// release hands ownership to the handle; ReleaseFile deletes the object, and its destructor
// flushes and closes the file when it is still open.
Handle FileHandle(std::unique_ptr<ExportFile> file) { return Handle(kHandleKind, file.release(), ReleaseFile); }

ExportFile* OpenExportFile(const Value& hFile) {
  const Handle& handle = hFile.AsHandle();
  // A closed file gives nullptr, although the handle still owns the object until its last copy
  // goes.
  if (!handle.Is(kHandleKind)) return nullptr;
  auto* file = static_cast<ExportFile*>(handle.Get());
  return file->IsOpen() ? file : nullptr;
}

bool EraseExisting(const std::string& path, std::string& failure) {
  struct stat status;
  // Any lstat failure counts as nothing to erase, not only a missing file. Because lstat does not
  // follow links, a symbolic link itself is unlinked, not its target.
  if (IsBlank(path) || path.find('\0') != std::string::npos || ::lstat(path.c_str(), &status) != 0) return true;
  if (::unlink(path.c_str()) == 0) return true;
  failure = "cannot erase the existing " + Quoted(path) + ": " + Reason(errno);
  return false;
}

}  // namespace kestrel::detail
