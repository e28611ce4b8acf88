/*
 * Implements the buffered writer that keeps the first failure: the constructor creates the file
 * exclusively, Written() flushes once kFlushSize bytes have gathered, and Close() flushes the rest
 * and closes the file. Fail() keeps only the first errno, so Failure() reports that first cause.
 */
#include "dump/dump_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrel::detail {
namespace {

// Text gathers up to this many bytes before it goes to the file in one write.
constexpr std::size_t kFlushSize = 1 << 20;

}  // namespace

DumpWriter::DumpWriter(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail("create");
  buffer_.reserve(kFlushSize + kFlushSize / 4);
}

DumpWriter::~DumpWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void DumpWriter::Written() {
  if (buffer_.size() >= kFlushSize) Flush();
}

bool DumpWriter::Close() {
  Flush();
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && !Failed()) Fail("close");
    fd_ = -1;
  }
  return !Failed();
}

std::string DumpWriter::Failure() const {
  if (!Failed()) return std::string();
  return std::string(failedOperation_) + ": " + std::strerror(error_);
}

void DumpWriter::Flush() {
  const char* data = buffer_.data();
  // Once a failure is held, the buffer is cleared without a write, so text appended after the
  // failure never reaches the file.
  std::size_t left = Failed() ? 0 : buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A zero return leaves errno unset, and Fail() needs a nonzero value for Failed() to turn
      // true.
      if (written == 0) errno = EIO;
      Fail("write");
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

void DumpWriter::Fail(const char* operation) {
  if (Failed()) return;
  error_ = errno;
  failedOperation_ = operation;
}

}  // namespace kestrel::detail
