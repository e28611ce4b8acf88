// How Restore reads one line of a dump file (dump_format.hpp gives the layout): the line's
// start, the statement lines it runs, the database a CREATE DATABASE line selects and the
// marker lines it tracks. Internal to the library; pure functions over views of the line.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::detail {

// `line` without its leading blanks and tabs; "" for a line of blanks and tabs only.
std::string_view WithoutLeadingBlanks(std::string_view line);

// The text of a marker line after its leading blanks and an optional "-- " prefix.
std::string_view MarkerText(std::string_view line);

// True when `start` (a line after its leading blanks) begins with one of the statements
// that a restore runs (kDumpStatementStarts).
bool IsStatementLine(std::string_view start);

// The database a CREATE DATABASE statement names (`statement` begins with
// kDumpCreateDatabase): a name between backticks (a doubled backtick inside stands for one;
// an unclosed name runs to the end), or else the text after the statement's last blank.
std::string DatabaseNameOf(std::string_view statement);

}  // namespace kestrel::detail
