// The binding's interface to the library: fetching a row of a stored result with its SQL
// NULLs marked, where NULL must be told apart from '' (backup, SQL export, row identity).
// MYSQLFETCHROW hands NULL over as "" and cannot tell them apart.
//
// Not installed: users read rows through MYSQLFETCHROW and the query object. The library
// and the binding's tests reach this header through the kestrel_binding_interface target.
#pragma once

#include <vector>

#include "kestrel/value.hpp"

namespace kestrel::binding {

// One fetched row: a text per column of the result, in result order ("" for SQL NULL),
// and beside it which columns were SQL NULL.
struct NullMarkedRow {
  Array values;
  std::vector<bool> isNull;
};

// Fetches the row at the cursor of the stored result `hResult` (a result handle) and moves
// the cursor one row on, as MYSQLFETCHROW does.
// Returns true and fills `row` with the result's column count of values and marks; the
// texts already in `row.values` are overwritten in place (their storage is reused), so a
// caller that keeps a row's values while it fetches the next one into the same `row`
// takes a Clone() first.
// Returns false and leaves `row` unchanged when `hResult` holds no result or the cursor
// stands past the last row.
bool FetchRowWithNulls(const Value& hResult, NullMarkedRow& row);

}  // namespace kestrel::binding
