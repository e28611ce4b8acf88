/*
 * Cuts a dump file into CR LF lines through one buffer. Fill drops the consumed prefix and appends
 * the next piece. Next searches the buffer for a line end and calls Fill when it finds none. A
 * non-regular file is read whole at construction, so Count can scan it in memory.
 */
#include "dump/dump_lines.hpp"

#include <sys/stat.h>

#include "dump/dump_format.hpp"

namespace kestrel::detail {
namespace {

// The size of the pieces read into the buffer.
constexpr std::size_t kPiece = std::size_t{4} << 20;

}  // namespace

DumpLines::DumpLines(const std::string& name) : name_(name), file_(std::fopen(name.c_str(), "rbe"), std::fclose) {
  struct stat status {};
  // A file that cannot be opened, or a folder, is marked ended; the first Next then finds no line
  // end, Fill fails, and one empty line is given.
  if (!file_ || ::fstat(fileno(file_.get()), &status) != 0 || S_ISDIR(status.st_mode)) {
    ended_ = true;
    return;
  }
  if (S_ISREG(status.st_mode)) return;
  while (Fill()) {
  }
  whole_ = true;
}

bool DumpLines::Next(std::string_view& line) {
  if (done_) return false;
  for (std::size_t from = start_;;) {
    const std::size_t end = buffer_.find(kDumpLineEnd, from);
    if (end != std::string::npos) {
      line = std::string_view(buffer_).substr(start_, end - start_);
      start_ = end + kDumpLineEnd.size();
      return true;
    }
    const std::size_t unread = buffer_.size() - start_;
    // Fill erases the consumed prefix and sets start_ to 0, so unread still counts the bytes
    // already searched.
    if (!Fill()) {
      line = std::string_view(buffer_).substr(start_);
      done_ = true;
      return true;
    }
    from = start_ + (unread > 0 ? unread - 1 : 0);  // a CR at the end may meet its LF now
  }
}

std::int64_t DumpLines::Count() const {
  // There is one line more than there are separators: "a\r\nb\r\n" has two CR LF and three lines,
  // the last one empty.
  std::int64_t count = 1;
  if (whole_) {
    for (std::size_t at = buffer_.find(kDumpLineEnd); at != std::string::npos;
         at = buffer_.find(kDumpLineEnd, at + kDumpLineEnd.size()))
      ++count;
    return count;
  }
  // A regular file is counted by a fresh reader, which leaves this reader's buffer and position
  // untouched.
  DumpLines again(name_);
  count = 0;
  for (std::string_view line; again.Next(line);) ++count;
  return count;
}

bool DumpLines::Fill() {
  if (ended_ || whole_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kPiece);
  const std::size_t got = std::fread(buffer_.data() + kept, 1, kPiece, file_.get());
  buffer_.resize(kept + got);
  // A short read means the end of the file or a read error; in either case no further Fill reads.
  if (got < kPiece) ended_ = true;
  return got > 0;
}

}  // namespace kestrel::detail
