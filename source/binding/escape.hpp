// Escaping of a text for a place between single quotes in SQL, with or without a
// connection. Both forms turn NUL, line feed, carriage return, backslash, single quote,
// double quote and Ctrl+Z into backslash sequences (the connection's form doubles a quote
// instead under NO_BACKSLASH_ESCAPES, and keeps multi-byte characters of its character set
// whole); neither adds quotes.
#pragma once

#include <mysql.h>

#include <string>
#include <string_view>

namespace kestrel::binding {

// `text` escaped with mysql_real_escape_string on `mysql`, or with the connectionless
// mysql_escape_string when `mysql` is nullptr. "" for the empty text, and as the refusal of
// a text whose length (or escaped length) the client call's size type cannot hold.
std::string Escape(MYSQL* mysql, std::string_view text);

}  // namespace kestrel::binding
