/*
 * Low-level helpers for the table and memo files: numbers packed into and read from little- or
 * big-endian byte runs, the header's date bytes, errno texts and quoted names for failure
 * messages, and whole reads and writes at file offsets that carry on past short transfers and
 * interrupted calls.
 */
#include "dbf_format.hpp"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace kestrel::dbf::detail {

std::string Reason(int error) { return std::system_category().message(error); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void PutLittle(char* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutBig(char* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

// Walks from the last byte down, so the first byte ends up least significant: bytes 0x01 0x02 give
// 0x0201.
std::uint32_t Little(const char* in, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

std::uint32_t Big(const char* in, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

// The year byte is years since 1900 taken modulo 256, so a tm_year of 300 is stored as 44.
void PutToday(char* out) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out[0] = static_cast<char>(local.tm_year % 256);
  out[1] = static_cast<char>(local.tm_mon + 1);
  out[2] = static_cast<char>(local.tm_mday);
}

// Uses pwrite, so the descriptor's own file position is never moved.
bool WriteAll(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that takes no bytes sets errno to EIO, so that a caller's Reason(errno) still has
      // a cause to report.
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool ReadAll(int fd, char* out, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // An end of file (pread returning 0) stops with false, leaving errno as it was.
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace kestrel::dbf::detail
