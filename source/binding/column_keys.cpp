#include "column_keys.hpp"

#include <mysql.h>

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
  return Missing(row) ? -1 : CompareTexts(Text(row), key, false);
}

}  // namespace kestrel::binding
