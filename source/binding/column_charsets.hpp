// Learning the character set of each column of a client result when the result is made,
// while its connection is at hand.
#pragma once

#include <mysql.h>

#include <vector>

#include "result_access.hpp"

namespace kestrel::binding {

// The character set of every column of `result`, which `mysql` produced. Connector/C
// knows every character set by its number. The embedded server's library knows only the
// connection's own: another one is looked up once per process in information_schema, on
// `mysql`, and only while no further result of a multi-statement text is pending (else,
// and when the lookup fails, it counts as one byte per character).
std::vector<result_access::ColumnCharset> ColumnCharsetsOf(MYSQL* mysql, MYSQL_RES* result);

}  // namespace kestrel::binding
