// StoredResult: a client result held on the client side (mysql_store_result or
// mysql_list_fields) together with an index of its rows, so that any row is positioned in
// constant time. The client library's own mysql_data_seek walks the rows from the first
// one, which makes reading every row by seek and fetch quadratic; the index is built once,
// when the result is stored, and positions with mysql_row_seek.
//
// Owns the MYSQL_RES and frees it on destruction. Not copyable.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "column_keys.hpp"
#include "result_access.hpp"
#include "kestrel/value.hpp"

namespace kestrel::binding {

class StoredResult {
 public:
  // Takes `result` (not null) with the character sets of its columns and indexes its rows;
  // the cursor stays at the first row.
  StoredResult(MYSQL_RES* result, std::vector<result_access::ColumnCharset> charsets);
  ~StoredResult();
  StoredResult(const StoredResult&) = delete;
  StoredResult& operator=(const StoredResult&) = delete;

  MYSQL_RES* get() const { return result_; }

  // The number of rows held.
  std::uint64_t RowCount() const { return rows_.size(); }

  // The number of columns.
  unsigned ColumnCount() const { return columnCount_; }

  // Puts the cursor at row `row` (0-based); a row at or beyond the row count puts it past
  // the last row, so that the next fetch gives no row.
  void Seek(std::uint64_t row);

  // The character set of every column, in result order.
  const std::vector<result_access::ColumnCharset>& Charsets() const { return charsets_; }

  // The values of column `column` (0-based, below the column count) laid out for searches,
  // read at the first call for the column (which moves the cursor past the last row).
  const ColumnKeys& KeysOf(unsigned column);

  // The row array that the last fetch handed out. When no one else holds it any more, the
  // next fetch fills it again in place instead of allocating a new one.
  Array& SpareRow() { return spareRow_; }

 private:
  MYSQL_RES* result_;
  unsigned columnCount_;
  std::vector<MYSQL_ROW_OFFSET> rows_;
  std::vector<result_access::ColumnCharset> charsets_;
  Array spareRow_;
  std::vector<std::unique_ptr<ColumnKeys>> columnKeys_;  // per column, once read
};

}  // namespace kestrel::binding
