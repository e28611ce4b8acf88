// Saved files: how an application model's SaveAs names and writes the file of a document.
//
// A model's SaveAs takes the caller's name through SavePath (the refusals every model
// shares, and the model's own extension for a name without one) and writes the file
// through WriteReplacing, which writes a new file beside the target and puts it in the
// target's place only when it was written whole: a failed save leaves an existing file as
// it was, and an existing file that the process may not write is never replaced.
//
// Not thread-safe (the process's umask is read).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestrel::automation {

// The path that a save under `name` writes: `name` itself, with `extension` (".docx")
// appended when the name's last part (after its last "/") holds no ".". Returns false with
// `reason` set, and `path` untouched, when `name` is empty, blank or holds a NUL byte.
bool SavePath(const std::string& name, std::string_view extension, std::string& path, std::string& reason);

// Writes the file `path` by calling `write(temporary)`, which writes the whole file under
// the name `temporary` (a new empty file beside `path`) and returns "" or its reason for
// failing. The file written gets the replaced file's permissions, else those of a new file
// of the process, and then replaces `path`. Returns "" when `path` now holds the file;
// else the reason (the system's for an existing `path` that the process may not write, for
// a temporary that cannot be made, or for a failed rename; `write`'s own), and no
// temporary file is left.
std::string WriteReplacing(const std::string& path, const std::function<std::string(const std::string&)>& write);

}  // namespace kestrel::automation
