// Dump literals: the SQL literal of one column value in a dump's INSERT line. Internal to
// the library.
//
// A dump is a file that is replayed later, by `Restore` or by the server's command-line
// client, on a session whose SQL mode may differ from the one that wrote it. So no literal
// depends on NO_BACKSLASH_ESCAPES and none holds a line break:
//   NULL    - NULL;
//   number  - the text the server sent, unchanged (a text that is no plain number is
//             written as a text instead);
//   binary  - a hex literal X'...' of the bytes (binary strings, BLOBs, BIT, geometry);
//   text    - between single quotes with each quote doubled, which every SQL mode and every
//             client character set reads the same way (the quote byte is never part of a
//             multi-byte character); a text holding a backslash, CR, LF, NUL or Ctrl+Z is
//             written instead as a hex literal of its bytes with the character-set
//             introducer of the connection that read it (e.g. _utf8mb4 X'0D0A'), so the
//             server converts it into the column's character set as it does a quoted text.
// Quoted texts are read in the replaying session's character set: replay a dump over the
// character set of the connection that wrote it.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::detail {

// How the values of a column are written.
enum class DumpForm { Number, Binary, Text };

// The form for a column of the type `columnType`, as SHOW COLUMNS gives it ("int(11)",
// "varbinary(16)", "enum('a','b')", ...): Number for the integer, decimal and floating
// types, Binary for binary strings, BLOBs, BIT and the geometry types, Text for the rest.
DumpForm DumpFormOf(std::string_view columnType);

// True for FLOAT columns, whose text the server cuts to six digits: they are read as
// DOUBLE so that the value written gives back the same FLOAT.
bool ReadsAsDouble(std::string_view columnType);

// Appends the literal of `value` in `form` to `out`. `textIntroducer` is the introducer of
// the reading connection's character set followed by a blank ("_utf8mb4 "), or "" when the
// texts arrived unconverted (then a hex literal stores the bytes as they are).
void AppendDumpValue(std::string& out, std::string_view value, DumpForm form, std::string_view textIntroducer);

// Appends NULL.
inline void AppendDumpNull(std::string& out) { out += "NULL"; }

}  // namespace kestrel::detail
