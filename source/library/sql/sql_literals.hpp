// Scanning SQL text: quoted parts ('...' and "..." literals, `...` names), comments and
// white space, as the server's own lexer sees them.
//
// Comments are /* ... */, and "#" or "-- " (two dashes and white space or a control
// character, bytes 0x00 to 0x20 and 0x7F, or the text's end) to the end of the line. Executable comments (/*! ... */ and
// /*M! ... */) are no comments here: the server runs what they hold, so they are SQL.
//
// Internal to the library; pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel::detail {

// True for the characters that open a quoted part: ' " and `.
inline bool IsSqlQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

// True for the white space that separates SQL words: blank, tab, CR, LF, form feed and
// vertical tab.
inline bool IsSqlSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The index just past the quoted part whose opening character stands at `open`, or the
// text's end when it is not closed. Backslash escapes count inside '...' and "..." only
// (as in SQL itself); a doubled closing character stays inside the quoted part.
std::size_t QuotedEnd(std::string_view text, std::size_t open);

// True when an executable comment (/*! or /*M!) opens at `pos`.
bool IsExecutableCommentAt(std::string_view text, std::size_t pos);

// The index just past the comment that starts at `pos` (the text's end for an unclosed
// one; a line comment ends before its line feed), or `pos` itself when no comment starts
// there. An executable comment is none.
std::size_t CommentEnd(std::string_view text, std::size_t pos);

// Lower-cases the letters A to Z of `sql` that stand outside quoted parts and comments;
// quoted literals, backquoted names and comments keep their bytes. The text of an
// executable comment is SQL and is lower-cased by the same rule.
void LowerSqlOutsideQuotes(std::string& sql);

}  // namespace kestrel::detail
