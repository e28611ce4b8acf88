// The binding's interface for results read as they arrive: StreamedRows, the rows of a
// statement's result read from the server one at a time (mysql_use_result), for the
// library's own long reads where holding the whole result on the client would cost its
// size in memory and the time to copy it (the backup).
//
// Only one row is held: its values are valid until the next Next(). While the rows are
// being read the connection takes no other statement (the client library refuses one with
// 2014, commands out of sync) and the server waits for the client between rows (a pause
// longer than the server's net_write_timeout loses the connection). Ending the read (the
// destructor) reads and drops the rows left, and frees the connection for statements again.
// The stream keeps the connection handle, so the connection stays open while it reads.
//
// Internal to the library: users of Kestrel never include it. Not copyable; not
// thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

#include "kestrel/value.hpp"

struct st_mysql;
struct st_mysql_res;

namespace kestrel::result_access {

class StreamedRows {
 public:
  // Starts reading the result of the statement just run on `hMysql` (a connection
  // handle). `Started()` is false when there is no connection or the statement gave no
  // result set; the connection's error then tells whether a failure did.
  explicit StreamedRows(const Value& hMysql);
  ~StreamedRows();
  StreamedRows(const StreamedRows&) = delete;
  StreamedRows& operator=(const StreamedRows&) = delete;

  bool Started() const { return result_ != nullptr; }

  // Moves to the next row. False after the last row, without a result, and when reading
  // failed (then `Failed()` is true and the connection holds the error).
  bool Next();
  bool Failed() const { return failed_; }

  // The number of columns; 0 without a result.
  std::size_t ColumnCount() const { return columns_; }

  // Column `i` (0-based) of the current row: whether it is SQL NULL, and its bytes as the
  // server sent them ("" for NULL). REQUIRES: the last Next() gave true, i < ColumnCount().
  bool IsNull(std::size_t i) const { return row_[i] == nullptr; }
  std::string_view Bytes(std::size_t i) const {
    return row_[i] ? std::string_view(row_[i], lengths_[i]) : std::string_view();
  }

 private:
  Value connection_;
  st_mysql* mysql_ = nullptr;
  st_mysql_res* result_ = nullptr;
  char** row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  std::size_t columns_ = 0;
  bool failed_ = false;
};

}  // namespace kestrel::result_access
