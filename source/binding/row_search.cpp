// Row search over a stored result: MYSEEK2 and MYLOCATE halve a sorted range, MYFIND scans
// it. Rows are probed by constant-time positioning (StoredResult::Seek) and one fetch.
//
// Texts compare in the order of text_order.hpp (CompareTexts and the case fold of text.hpp,
// each text up to its first NUL byte). MYSEEK2 probes the column's keys (column_keys.hpp)
// instead of the rows; a whole-value search first narrows its range through the sampled
// prefixes of those keys. A column number outside the result's columns gives 0 (no search
// takes place).
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "arguments.hpp"
#include "column_keys.hpp"
#include "handles.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/text.hpp"
#include "text_order.hpp"

namespace kestrel {
namespace {

using binding::ColumnKeys;
using binding::StoredResult;
using binding::UpToNul;

// A search key: its text up to its first NUL byte, and its whole byte length, which is how
// much of a value a beginning comparison takes.
struct SearchKey {
  std::string_view text;
  std::size_t length;
};

SearchKey KeyOf(const Value& arg) {
  const std::string& key = arg.AsText();
  return {UpToNul(key), key.size()};
}

// The beginning of `value` as long as `key`, compared with it.
int CompareBeginning(const char* value, unsigned long length, const SearchKey& key, bool noCase) {
  const std::string_view beginning(value, std::min<std::size_t>(length, key.length));
  return CompareTexts(UpToNul(beginning), key.text, noCase);
}

// The first position and the end (first position not searched) of a search range.
struct Range {
  std::int64_t first = 0;
  std::int64_t end = 0;
  bool Empty() const { return first >= end; }
};

Range RangeOf(const StoredResult& result, const Value& nStart, const Value& nEnd) {
  const auto rows = static_cast<std::int64_t>(result.RowCount());
  Range range;
  const std::int64_t start = binding::IntegerArg(nStart);
  range.first = start > 0 ? start - 1 : 0;
  range.end = std::min<std::int64_t>(nEnd.IsNumber() ? binding::IntegerArg(nEnd) : rows, rows);
  return range;
}

// The row at `position`, with its value lengths.
struct ProbedRow {
  MYSQL_ROW values;
  const unsigned long* lengths;
};

ProbedRow Probe(StoredResult& result, std::int64_t position) {
  result.Seek(static_cast<std::uint64_t>(position));
  const MYSQL_ROW values = mysql_fetch_row(result.get());
  return {values, values ? mysql_fetch_lengths(result.get()) : nullptr};
}

// The 0-based column of a 1-based column number, or -1 when it is no column of `result`.
int ColumnIndex(const StoredResult& result, std::int64_t number) {
  return number >= 1 && number <= std::int64_t{result.ColumnCount()} ? static_cast<int>(number - 1) : -1;
}

// Halves `range`: `compare(position)` tells whether the row there is lower (-1), equal (0)
// or higher (+1) than the keys in ascending order (reversed when `descending`). Returns the
// record number (position + 1) of the first row of the run of equal rows met, or 0.
// `compare.Prefetch(position)` is told of the rows that the next step may compare.
template <class Compare>
std::int64_t Bisect(Range range, bool descending, Compare compare) {
  std::int64_t lo = range.first;
  std::int64_t hi = range.end;
  if (compare(lo) == 0) return lo + 1;
  const int below = descending ? 1 : -1;
  for (std::int64_t mid = (lo + hi) / 2; mid > lo; mid = (lo + hi) / 2) {
    // Whichever half comes next, its middle is on its way while this row is compared.
    compare.Prefetch((lo + mid) / 2);
    compare.Prefetch((mid + hi) / 2);
    const int order = compare(mid);
    if (order == 0) {
      while (mid > range.first && compare(mid - 1) == 0) --mid;
      return mid + 1;
    }
    (order == below ? lo : hi) = mid;
  }
  return 0;
}

// The comparison of one column with a key (MYSEEK2): NULL and empty values are lower than
// every key.
struct OneColumnCompare {
  const ColumnKeys& keys;
  SearchKey key;
  std::uint64_t keyPrefix;
  bool soft;

  int operator()(std::int64_t position) const {
    const auto row = static_cast<std::uint64_t>(position);
    if (!soft) return keys.CompareWhole(row, key.text, keyPrefix);
    if (keys.Missing(row)) return -1;
    const std::string_view text = keys.Text(row);
    return CompareBeginning(text.data(), text.size(), key, true);
  }
  void Prefetch(std::int64_t position) const { keys.Prefetch(static_cast<std::uint64_t>(position)); }
};

// `range` narrowed for a whole-value search to the rows where the first match can stand
// (ColumnKeys::NarrowToPrefix); empty when no row of a sorted range can match.
Range Narrowed(Range range, const OneColumnCompare& compare, bool descending) {
  auto first = static_cast<std::uint64_t>(range.first);
  auto end = static_cast<std::uint64_t>(range.end);
  const bool prefixDecides = !compare.key.text.empty() && compare.key.text.size() < sizeof compare.keyPrefix;
  compare.keys.NarrowToPrefix(first, end, compare.keyPrefix, descending, prefixDecides);
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(end)};
}

// The comparison of several columns with their keys (MYLOCATE, MYFIND): columns whose value
// is NULL are left out; the first one that differs decides; a row where no value was
// compared is never a match.
struct ColumnsCompare {
  StoredResult& result;
  std::vector<int> columns;
  std::vector<SearchKey> keys;
  bool noCase;

  int operator()(std::int64_t position) const {
    const ProbedRow row = Probe(result, position);
    if (!row.values) return -1;
    bool compared = false;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const char* value = row.values[columns[j]];
      if (!value) continue;
      const int order = CompareBeginning(value, row.lengths[columns[j]], keys[j], noCase);
      if (order != 0) return order;
      compared = true;
    }
    return compared ? 0 : -1;
  }
  void Prefetch(std::int64_t) const {}
};

// The columns of `aFields` and the keys of `aKeys` (a missing key or one that is no text is
// the empty key). False when either is no array or a column number is no column.
bool ReadColumnsAndKeys(const StoredResult& result, const Value& aFields, const Value& aKeys,
                        ColumnsCompare& compare) {
  if (!aFields.IsArray() || !aKeys.IsArray()) return false;
  const Array& fields = aFields.AsArray();
  const Array& keys = aKeys.AsArray();
  for (std::size_t j = 1; j <= fields.Len(); ++j) {
    const int column = ColumnIndex(result, binding::IntegerArg(fields[j]));
    if (column < 0) return false;
    compare.columns.push_back(column);
    compare.keys.push_back(KeyOf(keys.At(static_cast<std::int64_t>(j))));
  }
  return true;
}

// Runs `search(result, range, compare)` over the several-column comparison, or gives 0 when
// no search can take place.
template <class Search>
std::int64_t SearchColumns(const Value& hResult, const Value& aFields, const Value& aKeys,
                           const Value& nStart, const Value& nEnd, const Value& lNoCase, Search search) {
  StoredResult* result = binding::resultParam(hResult);
  if (!result) return 0;
  const Range range = RangeOf(*result, nStart, nEnd);
  if (range.Empty()) return 0;
  ColumnsCompare compare{*result, {}, {}, binding::LogicalArg(lNoCase)};
  if (!ReadColumnsAndKeys(*result, aFields, aKeys, compare)) return 0;
  return search(range, compare);
}

}  // namespace

std::int64_t MYSEEK2(const Value& hResult, const Value& nColumn, const Value& cKey, const Value& nStart,
                     const Value& nEnd, const Value& lSoft, const Value& lDescending) {
  StoredResult* result = binding::resultParam(hResult);
  if (!result) return 0;
  const Range range = RangeOf(*result, nStart, nEnd);
  if (range.Empty()) return 0;
  const int column = ColumnIndex(*result, binding::IntegerArg(nColumn));
  if (column < 0) return 0;
  const SearchKey key = KeyOf(cKey);
  const OneColumnCompare compare{result->KeysOf(static_cast<unsigned>(column)), key,
                                 ColumnKeys::PrefixOf(key.text), binding::LogicalArg(lSoft)};
  const bool descending = binding::LogicalArg(lDescending);
  const Range searched = compare.soft ? range : Narrowed(range, compare, descending);
  return searched.Empty() ? 0 : Bisect(searched, descending, compare);
}

std::int64_t MYLOCATE(const Value& hResult, const Value& aFields, const Value& aKeys, const Value& nStart,
                      const Value& nEnd, const Value& lNoCase) {
  return SearchColumns(hResult, aFields, aKeys, nStart, nEnd, lNoCase,
                       [](Range range, const ColumnsCompare& compare) { return Bisect(range, false, compare); });
}

std::int64_t MYFIND(const Value& hResult, const Value& aFields, const Value& aKeys, const Value& nStart,
                    const Value& nEnd, const Value& lNoCase) {
  return SearchColumns(hResult, aFields, aKeys, nStart, nEnd, lNoCase,
                       [](Range range, const ColumnsCompare& compare) -> std::int64_t {
                         for (std::int64_t position = range.first; position < range.end; ++position)
                           if (compare(position) == 0) return position + 1;
                         return 0;
                       });
}

}  // namespace kestrel
