// K_READFILE: a whole file as one text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "arguments.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {
namespace {

// Closes a file descriptor when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(const char* name) : fd_(::open(name, O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// One read into `buffer`, retried when a signal interrupts it. Returns the bytes read,
// 0 at the end of the file, -1 on failure.
ssize_t ReadSome(int fd, char* buffer, std::size_t room) {
  ssize_t got;
  do {
    got = ::read(fd, buffer, room);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Reads `fd` from its start to its end into `content`, expecting `size` bytes (a file that
// grew meanwhile is read on to its end). Returns false when a read fails.
bool ReadToEnd(int fd, std::size_t size, std::string& content) {
  content.resize(size);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ReadSome(fd, content.data() + filled, size - filled);
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  if (filled < size) return true;
  char more[65536];
  for (;;) {
    const ssize_t got = ReadSome(fd, more, sizeof more);
    if (got < 0) return false;
    if (got == 0) return true;
    content.append(more, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string K_READFILE(const Value& cFileName) {
  const std::string* name = binding::TextArg(cFileName);
  if (!name || name->empty() || binding::HoldsNul(cFileName)) return std::string();
  OpenFile file(name->c_str());
  struct stat status {};
  if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || status.st_size <= 0) return std::string();
  std::string content;
  if (!ReadToEnd(file.fd(), static_cast<std::size_t>(status.st_size), content)) return std::string();
  return content;
}

}  // namespace kestrel
