/*
 * Implements QueryState: it finds column plans by position or name, converts values, and writes
 * into the query's hRow and hOldRow buffers, unsharing a buffer before each write so that a hash a
 * caller holds is never changed. Plan builds the column plans from a result's structure and clears
 * the remembered slot indices. ReadFetched then fetches the row at the cursor and fills both
 * buffers through SlotOf, which reuses each column's remembered index while it still holds the
 * key. Plan must run before ReadFetched or HeldInRow, since both index the slot vectors by column.
 */
#include "query_state.hpp"

#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

void QueryState::Report(int code) const {
  query_.oServer->ReportInternal(code);
}

const ColumnPlan* QueryState::Column(std::int64_t position) const {
  // Positions are 1-based: with 3 columns, position 3 gives columns_[2], while 0 or 4 gives
  // nullptr.
  if (position < 1 || position > static_cast<std::int64_t>(columns_.size())) return nullptr;
  return &columns_[static_cast<std::size_t>(position - 1)];
}

std::int64_t QueryState::ColumnPosition(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // The first match wins, so a later column with the same name is never found here. The +1 turns
    // the index into a 1-based position.
    if (EqualsNoCase(columns_[i].name, name)) return static_cast<std::int64_t>(i) + 1;
  }
  return 0;
}

Value QueryState::Convert(const ColumnPlan& column, const Value& value) const {
  Value converted;
  // Padding follows the K_SETPADRIGHT() setting in force at each call.
  ConvertInto(column, value, K_SETPADRIGHT(), converted);
  return converted;
}

bool QueryState::FetchedIsNull(std::int64_t position) const {
  const std::vector<bool>& isNull = fetched_.isNull;
  return position >= 1 && position <= static_cast<std::int64_t>(isNull.size()) &&
         isNull[static_cast<std::size_t>(position - 1)];
}

void QueryState::PutRow(const ColumnPlan& column, Value value) {
  Unshare(query_.hRow);
  query_.hRow.Set(column.key, std::move(value));
}

void QueryState::PutOldRow(const ColumnPlan& column, Value value) {
  Unshare(query_.hOldRow);
  query_.hOldRow.Set(column.key, std::move(value));
}

void QueryState::PutBoth(const ColumnPlan& column, const Value& value) {
  PutRow(column, value);
  PutOldRow(column, value);
}

void QueryState::Plan(const Array& aStructure, const std::vector<result_access::ColumnCharset>& charsets) {
  columns_ = PlanColumns(aStructure, charsets);
  // npos means no index is remembered yet, so SlotOf searches on the first use.
  rowSlots_.assign(columns_.size(), Hash::npos);
  oldRowSlots_.assign(columns_.size(), Hash::npos);
}

std::size_t QueryState::SlotOf(Hash& buffer, std::vector<std::size_t>& slots, std::size_t column, bool add) {
  const std::string& key = columns_[column].key;
  std::size_t& slot = slots[column];
  slot = buffer.IndexOf(key, slot);
  // Only with `add`: a nil entry is added, and its index is remembered for later calls.
  if (slot == Hash::npos && add) slot = buffer.Put(key, Value());
  return slot;
}

void QueryState::ReadFetched(bool pad) {
  // The fetched row is refilled in place only while no caller holds the array handed out
  // as aRowOriginal.
  query_.aRowOriginal = Value();
  // A caller still shares the array, so the fetch fills a fresh one and leaves the caller's array
  // untouched.
  if (fetched_.values.UseCount() > 1) fetched_.values = Array();
  if (!result_access::FetchRowWithNulls(query_.hResult, fetched_)) {
    // Past the last row: the buffers keep their values and aRowOriginal becomes nFCount nils.
    query_.aRowOriginal = Array::OfLength(static_cast<std::size_t>(query_.nFCount));
    return;
  }
  query_.aRowOriginal = fetched_.values;
  Hash& row = query_.hRow;
  Hash& oldRow = query_.hOldRow;
  Unshare(row);
  Unshare(oldRow);
  // Each value is converted straight into its hOldRow slot and copied into hRow, reusing
  // the buffers' text storage; a later column of the same name overwrites an earlier one.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    Value& loaded = oldRow.ValueAt(SlotOf(oldRow, oldRowSlots_, i, true));
    ConvertInto(columns_[i], fetched_.values[i + 1], pad, loaded);
    row.ValueAt(SlotOf(row, rowSlots_, i, true)) = loaded;
  }
}

const Value* QueryState::HeldInRow(std::int64_t position) {
  // The caller keeps `position` within 1 to the column count. `add` is false, so a missing key
  // gives nullptr and hRow does not grow.
  const std::size_t slot = SlotOf(query_.hRow, rowSlots_, static_cast<std::size_t>(position - 1), false);
  return slot == Hash::npos ? nullptr : &query_.hRow.ValueAt(slot);
}

}  // namespace kestrel::detail
