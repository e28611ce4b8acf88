// ExportFile: the output file of an export run, written through a buffer. Internal to the
// export module.
//
// An exporter keeps its open file in its `hFile` member as a handle of kind "export file"
// (FileHandle); everything a run writes, and what a callback adds with the exporter's
// Write, goes through the same buffer, in order. The file records its first failure (what
// it was doing, the system's reason) and stops writing after it; reporting that failure is
// the exporter's job. Not thread-safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kestrel/handle.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

class ExportFile {
 public:
  enum class Mode {
    Replace,  // created when missing, old content discarded
    Append,   // created when missing, writing at its end
  };

  // Opens `path` for writing in `mode`. Returns nullptr when it cannot, with `failure` set
  // to a text naming the file and the reason. A blank name (no name, blanks, tabs, CR, LF)
  // and a name holding a NUL byte (it would name another file) are refused so.
  static std::unique_ptr<ExportFile> Open(const std::string& path, Mode mode, std::string& failure);

  // Closes the file quietly when it is still open; nothing buffered is lost on a normal
  // path, which calls Close first.
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // True while the file is open (Close not yet called).
  bool IsOpen() const { return fd_ >= 0; }

  // Appends `bytes` to the buffer, writing the buffer out when it fills. False when the
  // file is closed or has failed (now or before): nothing more is written then.
  bool Append(std::string_view bytes);

  // Writes out the buffer and closes the file. False when that or an earlier write failed.
  // A second call does nothing and returns false.
  bool Close();

  // The text of the first failure, the first time it is asked for after the failure; ""
  // otherwise. So a failure is handed out to be reported once.
  std::string TakeFailure();

 private:
  ExportFile(int fd, std::string path);
  bool Flush();
  bool WriteAll(std::string_view bytes);
  void Fail(const char* doing, int error);

  int fd_;
  std::string path_;
  std::string buffer_;
  bool failed_ = false;
  std::string failure_;  // set by the first failure until it is taken
};

// The value an exporter holds in `hFile` while `file` is open: a handle of kind
// "export file" that owns the file (closing it quietly when the last copy goes).
Handle FileHandle(std::unique_ptr<ExportFile> file);

// The open export file that `hFile` holds; nullptr for any other value and once closed.
ExportFile* OpenExportFile(const Value& hFile);

// Erases the file `path` when something of that name exists. True when nothing of that
// name is left (a name that Open refuses erases nothing); false when it exists and cannot
// be erased, with `failure` set.
bool EraseExisting(const std::string& path, std::string& failure);

}  // namespace kestrel::detail
