// The binding's interface for the library's own use of stored results, beyond the native
// functions of kestrel/binding.hpp: what a result column's character set means for widths,
// and rows fetched with their SQL NULLs marked (MYSQLFETCHROW hands NULL over as "" and
// cannot tell it from the empty text; backup, the SQL export and row identity need to).
//
// Internal to the library: users of Kestrel never include it. Not thread-safe: a result
// stays on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/value.hpp"

namespace kestrel::result_access {

// The character set of one result column, as far as widths and conversions need it.
struct ColumnCharset {
  unsigned bytesPerCharacter = 1;  // the most bytes one character takes (1 for binary data)
  bool utf8 = false;               // the text is UTF-8 (utf8mb3 or utf8mb4)
  bool binary = false;             // the binary character set: bytes, not text (binary
                                   // strings, BLOBs, and also numbers, dates, BIT)
  std::string name;                // the set's name as the client library gives it
                                   // ("latin1", "gbk"); "" for binary and unknown sets
};

// The character set of every column of the stored result `hResult`, in result order; {}
// when `hResult` holds no result. A character set the client library does not know counts
// as one byte per character.
std::vector<ColumnCharset> ColumnCharsets(const Value& hResult);

// Where one result column comes from, as the server describes it.
struct ColumnOrigin {
  std::string table;   // the table's own name (not its alias); "" for a computed column
  std::string column;  // the column's own name in that table (not its alias); "" when computed
};

// The origin of every column of the stored result `hResult`, in result order; {} when
// `hResult` holds no result. Names as the server gives them (their letter case kept).
std::vector<ColumnOrigin> ColumnOrigins(const Value& hResult);

// The rows that the statement run last on the connection `hMysql` matched: for an UPDATE
// the "Rows matched" of the server's answer (rows found, whether or not a value changed),
// for any other statement its affected rows. nullopt without a connection, and when the
// last statement failed or gave a result set.
std::optional<std::uint64_t> RowsMatched(const Value& hMysql);

// One fetched row: a text per column of the result, in result order ("" for SQL NULL),
// and beside it which columns were SQL NULL.
struct NullMarkedRow {
  Array values;
  std::vector<bool> isNull;
};

// One fetched row as the bytes the client library holds in the stored result: a view per
// column of the result ("" for SQL NULL) and which columns were SQL NULL. The views stay
// valid while the stored result lives (while its handle is held), whatever is fetched
// after them.
struct RowBytes {
  std::vector<std::string_view> values;
  std::vector<bool> isNull;
};

// Positions the stored result `hResult` at the 0-based row `row` (any 64-bit row number;
// one at or past the row count gives no row), fetches that row's bytes into `out` and
// moves the cursor one row on. Returns false and leaves `out` unchanged when `hResult`
// holds no result or there is no such row.
bool FetchRowBytes(const Value& hResult, std::uint64_t row, RowBytes& out);

// Fetches the row at the cursor of the stored result `hResult` (a result handle) and moves
// the cursor one row on, as MYSQLFETCHROW does.
// Returns true and fills `row` with the result's column count of values and marks; the
// texts already in `row.values` are overwritten in place (their storage is reused), so a
// caller that keeps a row's values while it fetches the next one into the same `row`
// takes a Clone() first.
// Returns false and leaves `row` unchanged when `hResult` holds no result or the cursor
// stands past the last row.
bool FetchRowWithNulls(const Value& hResult, NullMarkedRow& row);

// Positions the stored result `hResult` at the 0-based row `row` (any 64-bit row number;
// one at or past the row count gives no row) and fetches it as above.
bool FetchRowWithNulls(const Value& hResult, std::uint64_t row, NullMarkedRow& out);

}  // namespace kestrel::result_access
