// The one rule for the names of the files the library opens, creates or erases: dump files
// (Backup, Restore), script files (ExecuteScript) and every exporter's output. Internal to
// the library; each operation reports a refusal with its own code.
//
// A usable name is a text that is not blank (empty, or only blanks, tabs, CR and LF) and
// holds no NUL byte: the system would read a name cut at its first NUL and so name another
// file. A refused name opens, creates, erases and writes nothing anywhere.
//
// A file the process may not write is never erased or replaced. Read-only means: the
// system refuses this process write access, or the file's mode grants no one write access
// (chmod a-w) — the latter also for a privileged process, which the system would let write
// it. Names go to the system as they stand, relative names from the current directory;
// symbolic links are followed, except where a function says otherwise.
#pragma once

#include <string>

namespace kestrel::detail {

// Why `name` cannot name a file: "no file name" for a blank name, "the name holds a NUL
// byte"; "" when the name is usable.
std::string FileNameFault(const std::string& name);

// True when something exists under the usable `name` without following a final symbolic
// link: a file, a folder, a link (also a dangling one), anything that would stop a new
// file of that name from being created. False for a refused name.
bool EntryExists(const std::string& name);

// Why nothing can be read under `name`: the name's fault, "no such file" when nothing
// exists under it through links (a dangling link too), or the system's reason when it
// cannot be looked up; "" when something exists there. Whether it can be read then (a
// folder cannot) is the reader's business.
std::string ReadFault(const std::string& name);

// Why the existing file `name` (through links) may not be replaced or written: "the file
// is read-only" as the header says; "" when it may be written, when nothing of that name
// exists, and for a folder (which no open for writing nor erase accepts anyway).
std::string WriteFault(const std::string& name);

// Erases the entry `name` when something of that name exists (a symbolic link is erased
// itself, its target left alone). True when nothing of that name is left, and for a
// refused name, which erases nothing (opening it is refused next). False, with `failure`
// set to a text naming the file and the reason, when the entry is a read-only file
// (WriteFault; nothing erased) or when the erase fails (a folder, a folder that may not be
// changed).
bool EraseExisting(const std::string& name, std::string& failure);

// `name` between double quotes, as failure texts show a file name.
std::string QuotedFileName(const std::string& name);

}  // namespace kestrel::detail
