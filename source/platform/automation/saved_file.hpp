// Saved files: how an application model's documents are saved and closed.
//
// A model's SaveAs and Close are SaveDocumentAs and CloseDocument with the model's writer
// of its file format. SaveAs takes the caller's name through SavePath (the refusals every
// model shares, and the model's own extension for a name without one) and writes the file
// through WriteReplacing, which writes a new file beside the target and puts it in the
// target's place only when it was written whole: a failed save leaves an existing file as
// it was, and an existing file that the process may not write is never replaced: one
// the system refuses it write access to, or whose mode grants no one write access
// (chmod a-w), also for a privileged process that the system would let write it.
//
// Not thread-safe (the process's umask is read).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kestrel/object.hpp"
#include "kestrel/value.hpp"

namespace kestrel::automation {

// Writes a document's whole file under the name given; returns "" or the reason.
using DocumentWriter = std::function<std::string(const std::string& path)>;

// SaveAs(cFileName) of the document `self`: the path from SavePath with `extension`,
// written by `write` through WriteReplacing; on success `savedAs` becomes that path.
// Fails with DISP_E_PARAMNOTOPTIONAL or DISP_E_TYPEMISMATCH for a missing name or one
// that is no text, with DISP_E_EXCEPTION and the reason for a name SavePath refuses or a
// write that failed (`savedAs` then stays as it was). Returns nil.
Value SaveDocumentAs(const Object& self, const Args& args, std::string_view extension, const DocumentWriter& write,
                     std::string& savedAs);

// Close() and Close(lSaveChanges) of the document `self`: with lSaveChanges true the
// document is first written again under `savedAs` by `write`; then `close()` closes it. A
// missing or nil lSaveChanges is false. Fails with DISP_E_BADPARAMCOUNT for more than one
// argument, DISP_E_TYPEMISMATCH for one that is no logical, and DISP_E_EXCEPTION when the
// document was never saved or the write fails: the document then stays open. Returns nil.
Value CloseDocument(const Object& self, const Args& args, const std::string& savedAs, const DocumentWriter& write,
                    const std::function<void()>& close);

// The path that a save under `name` writes: `name` itself, with `extension` (".docx")
// appended when the name's last part (after its last "/") holds no ".". Returns false with
// `reason` set, and `path` untouched, when `name` is empty, blank or holds a NUL byte.
bool SavePath(const std::string& name, std::string_view extension, std::string& path, std::string& reason);

// Writes the file `path` by calling `write(temporary)`, which writes the whole file under
// the name `temporary` (a new empty file beside `path`) and returns "" or its reason for
// failing. The file written gets the replaced file's permissions, else those of a new file
// of the process, and then replaces `path`. Returns "" when `path` now holds the file;
// else the reason ("the file is read-only", or the system's, for an existing `path` that
// the process may not write; the system's for a temporary that cannot be made or for a
// failed rename; `write`'s own), and no temporary file is left.
std::string WriteReplacing(const std::string& path, const DocumentWriter& write);

}  // namespace kestrel::automation
