// OutputFile: a file the library writes (a dump, an exporter's output), written through
// one buffer and checked at every write, so that no room, a file size limit or an I/O
// error is never missed. Internal to the library.
//
// The name follows the library's file-name rule (export/file_names.hpp): a refused name
// and an existing file that may not be written are never opened. The file keeps its first
// failure (what it was doing, the file, the system's reason) and writes nothing after it;
// reporting the failure is the caller's job. A file size limit (RLIMIT_FSIZE) fails a
// write with EFBIG only while SIGXFSZ is ignored or handled; by default that signal ends
// the process, and the file does not change the process's signal dispositions.
//
// An exporter keeps its open file in its `hFile` member as a handle of kind "export file"
// (FileHandle); everything a run writes, and what a callback adds with the exporter's
// Write, goes through the same buffer, in order. Not copyable, not thread-safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kestrel/handle.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

class OutputFile {
 public:
  enum class Mode {
    Create,   // a new file (mode 0666 less the umask); fails when anything of that name exists
    Replace,  // created when missing, old content discarded
    Append,   // created when missing, writing at its end
  };

  // Opens `path` for writing in `mode`. Returns nullptr when it cannot, with `failure` set
  // to "cannot open "<path>" for writing: " and the reason: the name's fault (a blank name,
  // a NUL byte inside), "the file is read-only" (WriteFault), or the system's reason.
  static std::unique_ptr<OutputFile> Open(const std::string& path, Mode mode, std::string& failure);

  // Writes out the buffer and closes the file when it is still open, quietly: a normal
  // path calls Close first.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // True while the file is open (Close not yet called).
  bool IsOpen() const { return fd_ >= 0; }

  // True once a write or the close has failed.
  bool Failed() const { return failed_; }

  // Adds `bytes` to the buffer, writing the buffer out when it fills. False when the file
  // is closed or has failed (now or before): nothing more is written then.
  bool Append(std::string_view bytes);

  // The buffer of text not yet written, to append to in place; call Written() after.
  std::string& Buffer() { return buffer_; }

  // Writes the buffer out once enough has gathered in it. False when the file is closed or
  // has failed.
  bool Written();

  // Writes out the buffer and closes the file. True when every byte reached the file and
  // the close succeeded; false after any failure (the file is closed all the same). A
  // second call does nothing and returns false.
  bool Close();

  // The text of the first failure, e.g. "cannot write "<path>": File too large"; "" while
  // nothing failed.
  const std::string& Failure() const { return failure_; }

  // The text of the first failure the first time it is asked for after the failure, ""
  // otherwise: a failure handed out so is reported once.
  std::string TakeFailure();

 private:
  OutputFile(int fd, std::string path);
  bool Flush();
  bool WriteAll(std::string_view bytes);
  void Fail(const char* doing, int error);

  int fd_;
  std::string path_;
  std::string buffer_;
  bool failed_ = false;
  bool failureTaken_ = false;
  std::string failure_;
};

// The value an exporter holds in `hFile` while `file` is open: a handle of kind
// "export file" that owns the file (closing it quietly when the last copy goes).
Handle FileHandle(std::unique_ptr<OutputFile> file);

// The open output file that `hFile` holds; nullptr for any other value and once closed.
OutputFile* OpenOutputFile(const Value& hFile);

}  // namespace kestrel::detail
