/*
 * Writes a file through one in-memory buffer. Open checks the name and write access, then opens
 * with flags chosen by Mode. Append and Written gather bytes, and Flush hands them to WriteAll,
 * which loops over write until every byte is out. Fail keeps only the first failure, and failed_
 * then stops every later Append, Written and Flush. Close flushes and releases the descriptor, the
 * destructor does so quietly, and FileHandle and OpenOutputFile wrap and unwrap the object as an
 * "export file" handle released through ReleaseFile.
 */
#include "export/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "export/file_names.hpp"

namespace kestrel::detail {
namespace {

// Text gathers up to this many bytes before it goes to the file in one write.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr HandleKind kHandleKind("export file");

std::string Reason(int error) { return std::system_category().message(error); }

int OpenFlags(OutputFile::Mode mode) {
  constexpr int kWriting = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (mode) {
    case OutputFile::Mode::Create: return kWriting | O_EXCL;
    case OutputFile::Mode::Replace: return kWriting | O_TRUNC;
    case OutputFile::Mode::Append: return kWriting | O_APPEND;
  }
  // Reached only for a value outside the three enumerators, which then behaves like Create.
  return kWriting | O_EXCL;
}

void ReleaseFile(void* file) { delete static_cast<OutputFile*>(file); }

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, Mode mode, std::string& failure) {
  const std::string doing = "cannot open " + QuotedFileName(path) + " for writing: ";
  std::string fault = FileNameFault(path);
  if (fault.empty()) fault = WriteFault(path);
  if (!fault.empty()) {
    failure = doing + fault;
    return nullptr;
  }
  int fd;
  do {
    // Retried while a signal interrupts the open; the mode 0666 is reduced by the umask.
    fd = ::open(path.c_str(), OpenFlags(mode), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    failure = doing + Reason(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd, path));
}

OutputFile::OutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
  // The extra quarter leaves room for callers who append through Buffer() past kBufferSize before
  // calling Written().
  buffer_.reserve(kBufferSize + kBufferSize / 4);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    Flush();
    ::close(fd_);
  }
}

bool OutputFile::Append(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  // Example: with 200 KiB buffered, a 100 KiB piece would pass 256 KiB, so the 200 KiB go out
  // first; a piece over 256 KiB is then written directly instead of buffered.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (!Flush()) return false;
    if (bytes.size() > kBufferSize) return WriteAll(bytes);
  }
  buffer_.append(bytes);
  return true;
}

bool OutputFile::Written() {
  if (fd_ < 0 || failed_) return false;
  return buffer_.size() < kBufferSize || Flush();
}

bool OutputFile::Flush() {
  const bool written = !failed_ && WriteAll(buffer_);
  buffer_.clear();
  return written;
}

bool OutputFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress; it is recorded as EIO so the loop cannot spin.
    if (written <= 0) {
      Fail("cannot write ", written < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool OutputFile::Close() {
  if (fd_ < 0) return false;
  const bool flushed = Flush();
  const int fd = std::exchange(fd_, -1);
  // close() releases the descriptor whatever it returns; EINTR is not retried on Linux.
  if (::close(fd) != 0) Fail("cannot close ", errno);
  return flushed && !failed_;
}

void OutputFile::Fail(const char* doing, int error) {
  if (failed_) return;
  failed_ = true;
  failure_ = doing + QuotedFileName(path_) + ": " + Reason(error);
}

std::string OutputFile::TakeFailure() {
  // exchange sets failureTaken_ and yields its old value, so only the first call after a failure
  // returns the text.
  if (!failed_ || std::exchange(failureTaken_, true)) return std::string();
  return failure_;
}

Handle FileHandle(std::unique_ptr<OutputFile> file) { return Handle(kHandleKind, file.release(), ReleaseFile); }

OutputFile* OpenOutputFile(const Value& hFile) {
  const Handle& handle = hFile.AsHandle();
  if (!handle.Is(kHandleKind)) return nullptr;
  auto* file = static_cast<OutputFile*>(handle.Get());
  return file->IsOpen() ? file : nullptr;
}

}  // namespace kestrel::detail
