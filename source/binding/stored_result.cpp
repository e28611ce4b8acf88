/*
 * Takes over a stored result, records each row's offset once at construction, then seeks through
 * that index and builds a column's search keys on first request.
 */
#include "stored_result.hpp"

namespace kestrel::binding {

StoredResult::StoredResult(MYSQL_RES* result, std::vector<result_access::ColumnCharset> charsets)
    : result_(result), columnCount_(mysql_num_fields(result)), charsets_(std::move(charsets)) {
  const std::uint64_t count = mysql_num_rows(result_);
  // An empty result stops here, because the rows_.front() call below needs at least one offset.
  if (count == 0) return;
  rows_.reserve(count);
  mysql_data_seek(result_, 0);
  for (std::uint64_t row = 0; row < count; ++row) {
    // The offset is taken before the fetch, so it marks where this row begins.
    rows_.push_back(mysql_row_tell(result_));
    mysql_fetch_row(result_);
  }
  // The walk fetched past the last row, so this returns the cursor to the first one.
  mysql_row_seek(result_, rows_.front());
}

StoredResult::~StoredResult() { mysql_free_result(result_); }

void StoredResult::Seek(std::uint64_t row) {
  mysql_row_seek(result_, row < rows_.size() ? rows_[row] : nullptr);
}

const ColumnKeys& StoredResult::KeysOf(unsigned column) {
  if (columnKeys_.empty()) columnKeys_.resize(columnCount_);
  if (!columnKeys_[column]) columnKeys_[column] = std::make_unique<ColumnKeys>(*this, column);
  return *columnKeys_[column];
}

}  // namespace kestrel::binding
