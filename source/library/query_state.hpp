// QueryState: the state of a query that its internal units share, and the narrow interface
// through which they reach it.
//
// TKestrelQry (kestrel/tkestqry.hpp) is the façade and the manual: its public methods say
// what each operation does, and forward the work to internal units, each in files of its
// own that reach the query only through a QueryState:
//
//   row reader  loading, positioning, conversion into the buffers, field access
//               (tkestqry_load.cpp, tkestqry_navigation.cpp, tkestqry_fields.cpp)
//   row copies  row objects, FillArray, FillHRow (tkestqry_rows.cpp, tkestrow.cpp)
//   editing     blank rows, saving, deleting, undoing
//   search      finding, locating and seeking rows
//   paging      pages of a LIMIT over the whole result
//
// A unit is a set of functions in kestrel::detail that take the query's QueryState (for
// example `bool Save(QueryState& state)`); the façade's method calls it with State(). A
// unit uses:
//   - Query(): the façade, for its public members (clauses, counts, flags, callbacks,
//     `hResult`, `oServer`, `oRow`) and its public methods (GetRow, Skip, GoTo, FieldGet,
//     FieldPut, ...): moves and field access go through them, so the cursor rules, the
//     callbacks and the reports stay in one place;
//   - Report(code): an internal error code reported through the query's server;
//   - Columns(), Column(position), ColumnPosition(name): the plans of the loaded result's
//     columns (name, buffer key, type letter, widths in characters, default);
//   - Convert(): a value converted for a column, as VerifyValue does;
//   - FetchedIsNull(position): whether the current row's value was SQL NULL (the fetched
//     texts hand NULL over as ""), for row identity;
//   - PutRow, PutOldRow, PutBoth: writes into the row buffers that never change a hash a
//     caller holds.
// Nothing else of the state is for units: the rest belongs to the row reader.
//
// Internal to the library; not thread-safe (one query, one thread). The state lives as long
// as its query and refers to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "result_access.hpp"
#include "tkestqry_columns.hpp"
#include "kestrel/value.hpp"

namespace kestrel {
class TKestrelQry;
}

namespace kestrel::detail {

class QueryState {
 public:
  explicit QueryState(TKestrelQry& query) : query_(query) {}
  QueryState(const QueryState&) = delete;
  QueryState& operator=(const QueryState&) = delete;

  // ---- For every unit ------------------------------------------------------------------

  // The façade.
  TKestrelQry& Query() const { return query_; }

  // Sets the server's `nInternalError` to `code` and calls its CheckError() (which may
  // reconnect and refresh the query, or break out through the error handler).
  void Report(int code) const;

  // The plans of the loaded result's columns, in result order; empty before a load.
  const std::vector<ColumnPlan>& Columns() const { return columns_; }

  // The plan of column `position` (1-based); nullptr outside 1 to the column count.
  const ColumnPlan* Column(std::int64_t position) const;

  // The position of the first column whose name equals `name` once its letters A to Z
  // are lower-cased (blanks count); 0 when none does. Reports nothing.
  std::int64_t ColumnPosition(std::string_view name) const;

  // `value` converted for `column` by its type letter, padded while K_SETPADRIGHT() is on
  // (see TKestrelQry::VerifyValue).
  Value Convert(const ColumnPlan& column, const Value& value) const;

  // True when the current row's value of column `position` was SQL NULL; false outside
  // the columns and before a row was read.
  bool FetchedIsNull(std::int64_t position) const;

  // Store `value` under `column`'s key in `hRow`, in `hOldRow`, or in both. A buffer that a
  // caller holds a copy of is replaced by a hash of the query's own first.
  void PutRow(const ColumnPlan& column, Value value);
  void PutOldRow(const ColumnPlan& column, Value value);
  void PutBoth(const ColumnPlan& column, const Value& value);

  // ---- The row reader's own -------------------------------------------------------------

  // Plans the columns of a newly stored result; the buffers' remembered slots are dropped.
  void Plan(const Array& aStructure, const std::vector<result_access::ColumnCharset>& charsets);

  // Fetches the row at the cursor of `hResult` into `aRowOriginal` and converts it into
  // both buffers (padded when `pad`); `aRowOriginal` becomes `nFCount` nils when the cursor
  // stands past the last row. An array or hash a caller holds is never refilled.
  void ReadFetched(bool pad);

  // The value `hRow` holds for column `position` (1 to the column count); nullptr when
  // `hRow` lacks the column's key.
  const Value* HeldInRow(std::int64_t position);

 private:
  // The index of `column`'s key in `buffer`, found again only when the remembered one no
  // longer holds it; the key is added with nil when `buffer` lacks it and `add` is true,
  // else npos.
  std::size_t SlotOf(Hash& buffer, std::vector<std::size_t>& slots, std::size_t column, bool add);

  TKestrelQry& query_;
  std::vector<ColumnPlan> columns_;
  std::vector<std::size_t> rowSlots_;     // per column, its entry's index in hRow
  std::vector<std::size_t> oldRowSlots_;  // per column, its entry's index in hOldRow
  result_access::NullMarkedRow fetched_;  // the row read last; its values are aRowOriginal
};

}  // namespace kestrel::detail
