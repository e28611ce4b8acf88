// DumpWriter: the backup's output file, written through one buffer and checked at every
// write, so that a full disk, a file size limit or an I/O error is never missed. Internal
// to the library.
//
// The first failure is kept: from then on nothing more is written, and `Failed()` and
// `Failure()` tell what went wrong. A file size limit (RLIMIT_FSIZE) fails a write with
// EFBIG only while SIGXFSZ is ignored or handled; by default that signal ends the process,
// and the writer does not change the process's signal dispositions.
//
// Not copyable; the file is closed by `Close()` or, at the latest, by the destructor.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::detail {

class DumpWriter {
 public:
  // A writer on the new file `path`, created for writing (it must not exist; mode 0666
  // less the umask). When it cannot be created, `Failed()` is true at once.
  explicit DumpWriter(const std::string& path);
  ~DumpWriter();
  DumpWriter(const DumpWriter&) = delete;
  DumpWriter& operator=(const DumpWriter&) = delete;

  // The buffer of text not yet written: append to it, then call `Written()`.
  std::string& Buffer() { return buffer_; }
  void Append(std::string_view text) { buffer_ += text; }

  // Marks the buffer's text as written: it goes to the file once enough has gathered.
  void Written();

  // Writes the buffer and closes the file. True when every byte reached the file and the
  // close succeeded; false after any failure (the file is closed all the same).
  bool Close();

  // True when the file could not be created or a write or the close failed.
  bool Failed() const { return error_ != 0; }

  // What failed, e.g. "write: File too large"; "" while nothing failed.
  std::string Failure() const;

 private:
  void Flush();
  void Fail(const char* operation);

  int fd_ = -1;
  std::string buffer_;
  int error_ = 0;  // errno of the first failure
  const char* failedOperation_ = "";
};

}  // namespace kestrel::detail
