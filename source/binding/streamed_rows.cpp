#include "streamed_rows.hpp"

#include <mysql.h>

#include "handles.hpp"

namespace kestrel::result_access {

StreamedRows::StreamedRows(const Value& hMysql) : connection_(hMysql), mysql_(binding::mysqlParam(hMysql)) {
  if (!mysql_) return;
  result_ = mysql_use_result(mysql_);
  if (result_) columns_ = mysql_num_fields(result_);
}

StreamedRows::~StreamedRows() {
  if (result_) mysql_free_result(result_);
}

bool StreamedRows::Next() {
  if (!result_ || failed_) return false;
  // The error a statement refused while the rows stream (2014) stays on the connection:
  // only an error number that the fetch itself changed is a failure of the read.
  const unsigned standing = mysql_errno(mysql_);
  row_ = mysql_fetch_row(result_);
  if (row_) {
    lengths_ = mysql_fetch_lengths(result_);
    return true;
  }
  failed_ = mysql_errno(mysql_) != standing;
  return false;
}

}  // namespace kestrel::result_access
