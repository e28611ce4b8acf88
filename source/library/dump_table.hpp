// DumpTable: the rows of one table as the backup reads them, with what the dump needs to
// write them. Internal to the library.
//
// A table is read with ONE statement: its stored columns (generated columns left out,
// invisible ones included) in column order, ordered by the primary key when it has one,
// and the whole result stored on the client. No LIMIT offset re-reads the table, so the
// read is linear in its size and every row is read exactly once; inside the backup's
// consistent snapshot the result is what the table held when the snapshot began. The cost
// is memory: the table's rows are held on the client while it is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/tkestsrv.hpp"
#include "kestrel/value.hpp"
#include "library/dump_literals.hpp"

namespace kestrel::detail {

struct DumpTable {
  std::vector<std::string> columnNames;  // lower case (A to Z), in result order
  std::vector<DumpForm> forms;           // how each column's values are written
  Value rows;                            // the stored result; nil when nothing was read
  std::int64_t rowCount = 0;
};

// Reads the table `name` (a name as K_LOWERCASE gives it, "db.table" allowed) on `server`.
// A statement that fails is reported by `server` (CheckError) and leaves a DumpTable
// without rows; a result that cannot be stored (out of memory, lost connection) is
// reported the same way.
DumpTable ReadDumpTable(TKestrelSrv& server, const std::string& name);

// Runs `sql` (trusted SQL) and stores its result. The empty handle when the statement
// failed or its result could not be stored, both reported through `server`'s CheckError.
Handle StoreResultOf(TKestrelSrv& server, const std::string& sql);

}  // namespace kestrel::detail
