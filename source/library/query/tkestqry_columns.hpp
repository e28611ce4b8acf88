// What a query learns once per load about the columns of its result (a plan per column),
// and the conversion of a column's values by its one-letter type, so that reading a row
// does no per-column lookups or allocations beyond the values themselves.
//
// Internal to the library; not thread-safe (one query, one thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result_access.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

struct ColumnPlan;

// Converts the bytes of a fetched value (a text as the server sent it, "" for SQL NULL)
// for a column into `out`, padded when `pad` is true: what ConvertInto gives for that text.
using BytesConverter = void (*)(const ColumnPlan& column, std::string_view bytes, bool pad, Value& out);

// One result column, taken from its nine-element description and its character set.
// Widths are characters: the byte lengths of the description divided by the most bytes a
// character of the column's character set takes.
struct ColumnPlan {
  std::string name;          // element 1, lower case
  std::string key;           // "_" + name: the column's key in the row buffers
  bool blankName = false;    // the name holds nothing but blanks, tabs and line breaks
  bool firstOfName = true;   // no earlier column of the result has the same name
  char letter = 'U';         // element 9, the one-letter value type
  bool bit = false;          // a BIT column: its raw bytes are a big-endian number
  bool floating = false;     // a FLOAT or DOUBLE column whose decimals are not fixed (31)
  bool utf8 = false;         // texts are UTF-8: their length counts code points
  bool exact = false;        // memo, BLOB, BINARY, VARBINARY: its bytes are kept exactly
                             // (never trimmed)
  bool binary = false;       // bytes of the binary character set, not text (binary
                             // strings, BLOBs, numbers, dates, BIT)
  std::int64_t typeCode = 0; // element 4, the server's type code
  std::int64_t width = 0;    // element 5 in characters, a signed 32-bit number like it
  std::size_t padWidth = 0;  // larger of the widths of elements 5 and 6, at most 65535
  Value defaultValue;        // element 3
  Number defaultNumber;      // the default's numeric value ("L" and "N" columns)
  Date defaultDate;          // the default's date ("D" columns)
  BytesConverter fromBytes = nullptr;  // the conversion of the column's fetched values, by its letter
};

// The plans of every column of `aStructure`, in result order, with the character sets of
// the result's columns (a column without one counts one byte per character).
std::vector<ColumnPlan> PlanColumns(const Array& aStructure,
                                    const std::vector<result_access::ColumnCharset>& charsets);

// The unsigned big-endian number that the raw bytes of a BIT value hold (a BIT column has
// at most 8 bytes).
std::uint64_t BitValue(std::string_view bytes);

// `value` converted for `column` by its type letter into `out`, reusing the storage of a
// text `out` already holds; texts of "C" and "T" columns padded to the pad width when `pad`
// is true. See TKestrelQry::VerifyValue for the rules.
void ConvertInto(const ColumnPlan& column, const Value& value, bool pad, Value& out);

// The bytes of a fetched value converted for `column` into `out`, as `column.fromBytes`
// converts them (reusing the storage of a text of its own that `out` holds).
inline void ConvertBytesInto(const ColumnPlan& column, std::string_view bytes, bool pad, Value& out) {
  column.fromBytes(column, bytes, pad, out);
}

// Makes `buffer` a hash of its own, with the same entries, when another Hash value shares
// it: a hash the library has handed out never changes afterwards.
void Unshare(Hash& buffer);

}  // namespace kestrel::detail
