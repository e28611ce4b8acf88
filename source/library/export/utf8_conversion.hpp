// Texts of a result made UTF-8 for the formats that declare it (the HTML page, the workbook,
// the document, the DBF table's code page): a connection in another character set (latin1,
// GBK, ...) delivers its texts in that set.
//
// A character set's conversion is learnt from the server itself, once per process and set:
// the server converts every character of the set to utf8mb4 in one statement (two for the
// sets whose characters take three bytes), and the answer becomes a table. So the
// conversion is the server's own, exact for every set it has (its latin1 keeps 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D as U+0081 ... U+009D, which no iconv "CP1252" accepts), in both
// library flavours, and no text of a row travels to the server. The UTF-16 and UTF-32 sets
// are decoded by their rules.
//
// Internal to the export module. The table cache is shared by every thread; a conversion
// itself is read-only and may be used from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/tkestqry.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

struct CharsetTable;

// How the texts of one result column become UTF-8.
class Utf8Conversion {
 public:
  // No conversion: the texts are UTF-8 already, or bytes of the binary set.
  Utf8Conversion() = default;
  explicit Utf8Conversion(std::shared_ptr<const CharsetTable> table) : table_(std::move(table)) {}

  // True when the column's texts are in another character set and change.
  bool Converts() const { return table_ != nullptr; }

  // Appends `text` as UTF-8 to `out`: converted from the column's character set (a byte
  // sequence that is no character of it becomes U+FFFD), or, without a conversion, as it
  // stands with each byte that is no well-formed UTF-8 written as U+FFFD.
  void Append(std::string& out, std::string_view text) const;

  // What Append gives for `text` alone.
  std::string Of(std::string_view text) const;

  // `value` with its text converted when the column's texts change (Converts); every other
  // value, and every value of a column without a conversion, as it is.
  Value Converted(const Value& value) const;

 private:
  std::shared_ptr<const CharsetTable> table_;
};

// The conversions of one query's result: one per result column, and the one of the column
// names (which arrive in the connection's results character set).
class ResultUtf8 {
 public:
  // Learns the conversions of `query`'s result. Asks `query`'s server for the results
  // character set (one statement) and for the table of each set not learnt before; a
  // statement that fails is reported through the server's CheckError and leaves that set's
  // texts unconverted.
  explicit ResultUtf8(TKestrelQry& query);

  // The conversion of the result column at 1-based `position`; none for a position outside
  // the result.
  const Utf8Conversion& Column(std::int64_t position) const;

  // The conversion of the column names.
  const Utf8Conversion& Names() const { return names_; }

 private:
  std::vector<Utf8Conversion> columns_;
  Utf8Conversion names_;
};

}  // namespace kestrel::detail
