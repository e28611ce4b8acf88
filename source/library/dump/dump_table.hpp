// DumpTable: one table as the backup reads it, and the literals of its rows. Internal to
// the library.
//
// A table is read with ONE statement: its stored columns (generated columns left out,
// invisible ones included) in column order, ordered by the primary key when it has one.
// The rows are streamed from the server and written as they arrive, so the client holds
// one row at a time, every row is read exactly once and the read is linear in the table's
// size (no LIMIT offset re-reads). Inside the backup's consistent snapshot the rows are
// what the table held when the snapshot began. While the rows are being read the
// connection takes no other statement (see binding/interface/streamed_rows.hpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dump/dump_literals.hpp"
#include "kestrel/tkestsrv.hpp"
#include "streamed_rows.hpp"

namespace kestrel::detail {

class DumpTable {
 public:
  // Learns the stored columns and the primary key of the table `name` (a name as
  // K_LOWERCASE gives it, "db.table" allowed) on `server`. A statement that fails is
  // reported by `server` (CheckError); the table is then Failed() and gives no rows.
  DumpTable(TKestrelSrv& server, const std::string& name);

  // Sends the table's SELECT and reads its first row. A failure is reported; the table
  // is then Failed() and gives no rows. REQUIRES: called once, not Failed().
  void StartRows();

  // True once a statement or a row read of the table has failed (and was reported): the
  // rows appended so far are all the backup has of it.
  bool Failed() const { return failed_; }

  // True while a row is ready to be written.
  bool HasRow() const { return hasRow_; }

  // Appends the ready row as "(value,value,...)" to `out` and reads the next one; a read
  // that fails is reported (the rows end there, Failed()). `textIntroducer` as for
  // AppendDumpValue. REQUIRES: HasRow().
  void AppendRow(std::string& out, std::string_view textIntroducer);

  // The number of rows appended.
  std::int64_t RowsRead() const { return rowsRead_; }

  // The table's row count: the rows appended and those left, which it reads (and drops)
  // to count them; no row is ready afterwards.
  std::int64_t RowCount();

  // The column list of the INSERT lines: the quoted lower-case (A to Z) column names,
  // joined by ",".
  const std::string& InsertColumns() const { return insertColumns_; }

 private:
  void Advance();

  TKestrelSrv& server_;
  std::string select_;  // the data statement; "" when the columns are unknown
  std::string insertColumns_;
  std::vector<DumpForm> forms_;
  std::unique_ptr<result_access::StreamedRows> rows_;
  bool hasRow_ = false;
  bool failed_ = false;
  std::int64_t rowsRead_ = 0;
  std::int64_t rowsDropped_ = 0;
};

// Runs `sql` (trusted SQL) and stores its result. The empty handle when the statement
// failed or its result could not be stored, both reported through `server`'s CheckError.
Handle StoreResultOf(TKestrelSrv& server, const std::string& sql);

// The value of column `column` (from 1) of the first row of `sql`'s result (trusted SQL);
// "" when there is none or the statement failed (reported as for StoreResultOf).
std::string FirstRowValue(TKestrelSrv& server, const std::string& sql, std::size_t column = 1);

}  // namespace kestrel::detail
