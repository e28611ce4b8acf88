#include "column_keys.hpp"

#include <mysql.h>

#include <algorithm>

#include "stored_result.hpp"
#include "text_order.hpp"

namespace kestrel::binding {

ColumnKeys::ColumnKeys(StoredResult& result, unsigned column) {
  const std::uint64_t rows = result.RowCount();
  prefixes_.reserve(rows);
  entries_.reserve(rows);
  result.Seek(0);
  for (std::uint64_t row = 0; row < rows; ++row) {
    const MYSQL_ROW values = mysql_fetch_row(result.get());
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    if (!values[column] || lengths[column] == 0) {
      prefixes_.push_back(0);
      entries_.push_back({nullptr, 0});
      continue;
    }
    const std::string_view text = UpToNul(std::string_view(values[column], lengths[column]));
    prefixes_.push_back(PrefixOf(text));
    entries_.push_back({text.data(), text.size()});
  }
  samples_.reserve(rows / kSampleStep + 1);
  for (std::uint64_t row = 0; row < rows; row += kSampleStep) samples_.push_back(prefixes_[row]);
  coarse_.reserve(samples_.size() / kCoarseStep + 1);
  for (std::uint64_t j = 0; j < samples_.size(); j += kCoarseStep) coarse_.push_back(samples_[j]);
}

std::uint64_t ColumnKeys::PrefixOf(std::string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < sizeof prefix; ++i) {
    const std::uint64_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    prefix = prefix << 8 | byte;
  }
  return prefix;
}

int ColumnKeys::CompareWhole(std::uint64_t row, std::string_view key, std::uint64_t keyPrefix) const {
  const std::uint64_t prefix = prefixes_[row];
  if (prefix != keyPrefix) return prefix < keyPrefix ? -1 : 1;
  // Equal beginnings; a Missing value has the prefix of the empty key.
  if (Missing(row)) return -1;
  return key.size() < sizeof prefix ? 0 : CompareTexts(Text(row), key, false);
}

void ColumnKeys::NarrowToPrefix(std::uint64_t& first, std::uint64_t& end, std::uint64_t keyPrefix, bool descending,
                                bool prefixDecides) const {
  if (end <= first) return;
  // The samples j with first <= j * kSampleStep < end, in the range's order.
  const std::uint64_t firstSample = (first + kSampleStep - 1) / kSampleStep;
  const std::uint64_t endSample = (end - 1) / kSampleStep + 1;
  const auto below = [&](std::uint64_t sample) { return descending ? sample > keyPrefix : sample < keyPrefix; };
  const auto past = [&](std::uint64_t sample) { return descending ? sample < keyPrefix : sample > keyPrefix; };
  // The first sample at which `test` stops giving `holdsFirst`: in a sorted range `below`
  // holds for a run of samples at its start, `past` for a run at its end. The coarse
  // samples (every kCoarseStep-th sample) find the stretch of at most kCoarseStep samples
  // where the run ends; the samples of that stretch find its end.
  const auto halve = [&](auto test, bool holdsFirst) {
    const auto firstFailing = [&](const std::vector<std::uint64_t>& level, std::uint64_t lo, std::uint64_t hi) {
      while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (test(level[mid]) == holdsFirst) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      return lo;
    };
    const std::uint64_t coarseFirst = (firstSample + kCoarseStep - 1) / kCoarseStep;
    const std::uint64_t coarseEnd = (endSample + kCoarseStep - 1) / kCoarseStep;
    const std::uint64_t stopped = firstFailing(coarse_, coarseFirst, coarseEnd);
    const std::uint64_t lo = stopped > coarseFirst ? (stopped - 1) * kCoarseStep + 1 : firstSample;
    const std::uint64_t hi = stopped < coarseEnd ? stopped * kCoarseStep : endSample;
    return firstFailing(samples_, lo, hi);
  };
  // Every row up to the last sample below the key is below it.
  const std::uint64_t reached = halve(below, true);
  if (reached > firstSample) first = (reached - 1) * kSampleStep + 1;
  if (prefixDecides) {
    // The first row with the key's prefix is the match; it is at most the reached sample.
    if (reached < endSample) end = std::min(end, reached * kSampleStep + 1);
  } else {
    // Every row from the first sample past the key on is past it.
    const std::uint64_t beyond = halve(past, false);
    if (beyond < endSample) end = std::min(end, beyond * kSampleStep);
  }
  if (end <= first) return;
  constexpr std::uint64_t kPrefixesPerLine = 8;
  for (std::uint64_t row = first; row < end; row += kPrefixesPerLine) __builtin_prefetch(&prefixes_[row]);
}

}  // namespace kestrel::binding
