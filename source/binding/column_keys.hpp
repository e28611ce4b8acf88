// ColumnKeys: the values of one column of a stored result in row order, laid out for the
// halving searches: one array holds each value's first eight bytes as one number, another
// the values themselves. A probe of a whole-value search reads one number and, unless the
// first eight bytes are equal, nothing else: a search over a large result no longer pays
// several cache misses per probe for the row index, the row and its values.
//
// Texts compare as the row searches compare them: byte by byte as unsigned values, each up
// to its first NUL byte (see row_search.cpp).
//
// Built by one pass over the rows at the first search of the column (the result's row index
// took one such pass when it was stored); the rows of a stored result never change, so the
// keys stay valid while the result lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrel::binding {

class StoredResult;

class ColumnKeys {
 public:
  // Reads column `column` (0-based, below the column count) of every row of `result`; the
  // result's cursor stands past the last row afterwards.
  ColumnKeys(StoredResult& result, unsigned column);

  // The first eight bytes of `text` (which holds no NUL byte) as a number whose order is
  // the order of the texts' beginnings; bytes missing in a shorter text count as 0.
  static std::uint64_t PrefixOf(std::string_view text);

  // True when the value at `row` (0-based, below the row count) is SQL NULL or empty.
  bool Missing(std::uint64_t row) const { return entries_[row].text == nullptr; }

  // The value at `row` up to its first NUL byte ("" when Missing).
  std::string_view Text(std::uint64_t row) const { return {entries_[row].text, entries_[row].length}; }

  // Asks the processor to bring the beginning of the value at `row` (below the row count)
  // into its cache, for a comparison that may follow.
  void Prefetch(std::uint64_t row) const { __builtin_prefetch(&prefixes_[row]); }

  // -1, 0 or +1 as the value at `row` (below the row count) is lower than, equal to or
  // higher than `key` (which holds no NUL byte; `keyPrefix` is PrefixOf(key)), letter case
  // counting; -1 when the value is Missing.
  int CompareWhole(std::uint64_t row, std::string_view key, std::uint64_t keyPrefix) const;

 private:
  struct Entry {
    const char* text;    // null for SQL NULL and for an empty value
    std::size_t length;  // the value's bytes before its first NUL byte
  };
  std::vector<std::uint64_t> prefixes_;  // per row, PrefixOf(Text(row)); 0 when Missing
  std::vector<Entry> entries_;
};

}  // namespace kestrel::binding
