// DumpLines: the lines of a dump file, cut at CR LF, read in pieces of a few megabytes
// through one buffer that is used again and again, so that a restore holds no more of its
// file than the longest line and a piece, however large the dump is. Internal to the
// library.
//
// The lines are those of the whole file cut at every CR LF: a file that ends with CR LF
// has an empty last line, a file without CR LF is one line, and an empty file, a folder
// or a file that cannot be opened is one empty line. A file that is not a regular one (a
// pipe) is read whole first, as K_READFILE reads it. A read that fails ends the lines
// there. Not copyable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel::detail {

class DumpLines {
 public:
  // Opens the file `name` (a name the file-name rule accepted).
  explicit DumpLines(const std::string& name);
  DumpLines(const DumpLines&) = delete;
  DumpLines& operator=(const DumpLines&) = delete;

  // Sets `line` to the next line, without its CR LF, and returns true; false after the
  // last line. `line` stays valid until the next call.
  bool Next(std::string_view& line);

  // The number of lines of the file, all of them: a regular file is read once more from
  // its start, another one counted in memory. Leaves the lines that Next gives as they are.
  std::int64_t Count() const;

 private:
  // Reads the next piece behind the unread part of the buffer; false at the end of the
  // file or after a failed read.
  bool Fill();

  std::string name_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread part of the buffer begins
  bool ended_ = false;     // nothing more to read into the buffer
  bool done_ = false;      // the last line was handed out
  bool whole_ = false;     // the buffer holds the whole file (not a regular one)
};

}  // namespace kestrel::detail
