// What a query learns once per load about the columns of its result, and the state of the
// row it read last, so that reading a row does no per-column lookups or allocations beyond
// the values themselves.
//
// Internal to the library; not thread-safe (one query, one thread).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fetch_row_nulls.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

// One result column, taken from its nine-element description.
struct ColumnPlan {
  std::string name;          // element 1, lower case
  std::string key;           // "_" + name: the column's key in the row buffers
  char letter = 'U';         // element 9, the one-letter value type
  bool bit = false;          // a BIT column: its raw bytes are a big-endian number
  std::size_t padWidth = 0;  // larger of elements 5 and 6, at most 65535
  Value defaultValue;        // element 3
};

// The plans of every column of `aStructure`, in result order.
std::vector<ColumnPlan> PlanColumns(const Array& aStructure);

// `value` converted for `column` by its type letter into `out`, reusing the storage of a
// text `out` already holds; texts of "C" and "T" columns padded to the pad width when `pad`
// is true. See TKestrelQry::VerifyValue for the rules.
void ConvertInto(const ColumnPlan& column, const Value& value, bool pad, Value& out);

// The position of `key` in `buffer`'s entries remembered between rows: the slot is found
// again only when the buffer no longer holds the key there.
class BufferSlot {
 public:
  // The value under `key` in `buffer`, added with nil when the buffer lacks the key. The
  // reference lives until the buffer next gains or loses a key.
  Value& In(Hash& buffer, const std::string& key);

  // The value under `key` in `buffer`; nullptr when the buffer lacks the key. The pointer
  // lives until the buffer next gains or loses a key.
  Value* Find(Hash& buffer, const std::string& key);

 private:
  std::size_t index_ = 0;
};

// Per-load state of a query.
struct QueryRows {
  std::vector<ColumnPlan> columns;
  std::vector<BufferSlot> rowSlots;     // per column, in hRow
  std::vector<BufferSlot> oldRowSlots;  // per column, in hOldRow
  binding::NullMarkedRow fetched;       // the row read last; its values are aRowOriginal

  // Plans the columns of `aStructure`.
  void Plan(const Array& aStructure);
};

}  // namespace kestrel::detail
