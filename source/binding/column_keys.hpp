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
  // counting; -1 when the value is Missing. A key of one to seven bytes is decided by the
  // prefixes alone (a value with the same first eight bytes is that key: no value holds a
  // NUL byte), so such a probe reads nothing but one number.
  int CompareWhole(std::uint64_t row, std::string_view key, std::uint64_t keyPrefix) const;

  // For a whole-value search of a key whose prefix is `keyPrefix` in the rows [first, end)
  // (0-based, end at most the row count), sorted on this column ascending or, with
  // `descending`, descending: narrows [first, end) to the rows among which the first row
  // equal to the key stands, if any does, by halvings over every kSampleStep-th prefix (arrays
  // small enough to stay in the processor's caches: the coarse samples first, then the
  // samples between two of them). Every row left out compares
  // lower or higher than the key by its prefix alone, so the first matching row of a
  // sorted range is the same in the narrowed range. `prefixDecides` tells that the key
  // has one to seven bytes (CompareWhole): then the narrowed range ends at the first
  // sampled row at or past the key, else before the first sampled row past it. The rows
  // kept are asked into the cache. On a range that is not so sorted the narrowed range
  // may miss a matching row (the halving itself promises nothing there either).
  void NarrowToPrefix(std::uint64_t& first, std::uint64_t& end, std::uint64_t keyPrefix, bool descending,
                      bool prefixDecides) const;

  // Every kSampleStep-th row's prefix is sampled for NarrowToPrefix, and every
  // kCoarseStep-th sample again, so that its first halvings stay within a few kilobytes
  // (a million rows: 977 coarse samples), which the processor keeps at hand.
  static constexpr std::uint64_t kSampleStep = 32;
  static constexpr std::uint64_t kCoarseStep = 32;

 private:
  struct Entry {
    const char* text;    // null for SQL NULL and for an empty value
    std::size_t length;  // the value's bytes before its first NUL byte
  };
  std::vector<std::uint64_t> prefixes_;  // per row, PrefixOf(Text(row)); 0 when Missing
  std::vector<std::uint64_t> samples_;   // prefixes_ of rows 0, kSampleStep, 2 * kSampleStep, ...
  std::vector<std::uint64_t> coarse_;    // samples_ 0, kCoarseStep, 2 * kCoarseStep, ...
  std::vector<Entry> entries_;
};

}  // namespace kestrel::binding
