/*
 * Holds a query's per-result state: the column plan, the name lookups, the converted fields and
 * the buffers hRow, hOldRow and aRowOriginal. Plan runs once per stored result. ReadRow fetches a
 * row's bytes and, rather than filling the buffers, defers each on its filler. Own makes a buffer
 * filled and unshared before a write. Settle and SettleFetched run before each new row and when
 * the query goes; they decide whether a deferred buffer is resolved (someone else still holds it)
 * or its deferral is dropped.
 */
#include "query/query_state.hpp"

#include <utility>

#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

QueryState::QueryState(TKestrelQry& query)
    : query_(query), rowOriginal_(query.aRowOriginal), row_(*this, query.hRow), oldRow_(*this, query.hOldRow) {}

QueryState::~QueryState() {
  // The query goes: a deferred buffer that a caller holds is filled while the row is here.
  Settle(row_);
  Settle(oldRow_);
  SettleFetched();
  // Settle leaves a deferred member that nobody else holds still deferred; with the query going,
  // that deferral is cancelled.
  if (row_.deferred) row_.deferred->Cancel();
  if (oldRow_.deferred) oldRow_.deferred->Cancel();
}

void QueryState::Report(int code) const {
  query_.oServer->ReportInternal(code);
}

std::int64_t QueryState::FieldToNum(const Value& uField) const {
  return uField.IsText() ? query_.FieldPos(uField) : uField.AsNumber().AsInt();
}

std::int64_t QueryState::SearchColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (NameIs(columns_[i].name, name)) {
      lastFound_ = i;
      return static_cast<std::int64_t>(i) + 1;
    }
  }
  return 0;
}

std::int64_t QueryState::SearchNamedColumn(std::string_view name) const {
  const std::int64_t position = SearchColumn(name);
  // A column found by name whose name is blank counts as not found (0); SearchColumn still records
  // it in lastFound_.
  return position != 0 && columns_[static_cast<std::size_t>(position - 1)].blankName ? 0 : position;
}

Value QueryState::Convert(const ColumnPlan& column, const Value& value) const {
  Value converted;
  ConvertInto(column, value, K_SETPADRIGHT(), converted);
  return converted;
}

bool QueryState::FetchedIsNull(std::int64_t position) const {
  const std::vector<bool>& isNull = fetched_.isNull;
  return position >= 1 && position <= static_cast<std::int64_t>(isNull.size()) &&
         isNull[static_cast<std::size_t>(position - 1)];
}

void QueryState::PutRow(const ColumnPlan& column, Value value) {
  // Own comes first: the deferred row is filled and unshared before one key is overwritten.
  Own(row_);
  query_.hRow.Set(column.key, std::move(value));
}

void QueryState::PutOldRow(const ColumnPlan& column, Value value) {
  Own(oldRow_);
  query_.hOldRow.Set(column.key, std::move(value));
}

void QueryState::PutBoth(const ColumnPlan& column, const Value& value) {
  PutRow(column, value);
  PutOldRow(column, value);
}

void QueryState::LetGoOfResult() {
  ResolveAll();
  bytesCurrent_ = false;
  bytes_.values.clear();
  bytesResult_ = Value();
}

void QueryState::Plan(const Array& aStructure, const std::vector<result_access::ColumnCharset>& charsets) {
  // The previous result's bytes are let go of, and its deferred buffers filled, before the new
  // plan replaces the columns.
  LetGoOfResult();
  ++storedResults_;
  columns_ = PlanColumns(aStructure, charsets);
  const std::size_t count = columns_.size();
  lastOfKey_.resize(count);
  lastFound_ = count;
  // lastOfKey_ maps each column to the last one sharing its key. For keys a, b, a it is {2, 1, 2},
  // and column 2 loses firstOfName.
  for (std::size_t i = 0; i < count; ++i) {
    lastOfKey_[i] = i;
    for (std::size_t j = i + 1; j < count; ++j) {
      if (columns_[j].key == columns_[i].key) {
        lastOfKey_[i] = j;
        columns_[j].firstOfName = false;
      }
    }
  }
  names_.assign(count, NameLookup());
  // Only the first column of a key, and only one with a name, is found by name.
  for (std::size_t i = 0; i < count; ++i) names_[i].findsByName = columns_[i].firstOfName && !columns_[i].blankName;
  row_.slots.assign(count, Hash::npos);
  oldRow_.slots.assign(count, Hash::npos);
  converted_.assign(count, ConvertedField());
  ++generation_;
}

std::size_t QueryState::SlotOf(Hash& buffer, std::vector<std::size_t>& slots, std::size_t column, bool add) {
  const std::string& key = columns_[column].key;
  std::size_t& slot = slots[column];
  // The cached slot is the hint for IndexOf and is updated. With `add`, a missing key is put with
  // an empty value; without it, npos is returned.
  slot = buffer.IndexOf(key, slot);
  if (slot == Hash::npos && add) slot = buffer.Put(key, Value());
  return slot;
}

void QueryState::FillBuffer(Hash& hash, std::vector<std::size_t>& slots) {
  // Columns sharing a key share a slot, so the last of them wins, as lastOfKey_ records.
  for (std::size_t i = 0; i < columns_.size(); ++i) hash.ValueAt(SlotOf(hash, slots, i, true)) = Converted(i, padAtRead_);
}

void QueryState::FillFetched(Array& array) {
  Array::Items& items = array.items();
  for (std::size_t i = 0; i < items.size() && i < bytes_.values.size(); ++i) items[i].AssignText(bytes_.values[i]);
}

void QueryState::SettleFetched() {
  // The state's own reference counts one, and the query's aRowOriginal one more while it is this
  // array. Any further holder gets the array filled now and keeps it alone. Otherwise the fill is
  // cancelled.
  if (fetched_.values.UseCount() > (query_.aRowOriginal.IsArray() && query_.aRowOriginal.AsArray() == fetched_.values ? 2 : 1)) {
    fetched_.values.Resolve();
    fetched_.values = Array();
  } else {
    fetched_.values.Cancel();
  }
}

void QueryState::Settle(Buffer& buffer) {
  if (!buffer.deferred) return;
  Hash& deferred = *buffer.deferred;
  if (deferred.Deferred()) {
    // When the deferred buffer is the member, the member adds one reference. A member nobody else
    // holds stays deferred, filling from the current row.
    const bool isMember = deferred == buffer.member;
    if (deferred.UseCount() > (isMember ? 2 : 1)) {
      deferred.Resolve();
    } else if (isMember) {
      return;
    } else {
      deferred.Cancel();
    }
  }
  buffer.deferred.reset();
}

void QueryState::ResolveAll() {
  for (Buffer* buffer : {&row_, &oldRow_}) {
    if (buffer->deferred) buffer->deferred->Resolve();
    buffer->deferred.reset();
  }
  fetched_.values.Resolve();
}

void QueryState::Defer(Buffer& buffer) {
  if (buffer.MemberDeferred()) return;  // it fills from whatever row is current
  buffer.deferred.reset();
  Unshare(buffer.member);
  // Every column's key gets a slot before deferring, so a fill writes into existing slots.
  for (std::size_t i = 0; i < columns_.size(); ++i) SlotOf(buffer.member, buffer.slots, i, true);
  buffer.member.Defer(&buffer.filler);
  buffer.deferred = buffer.member;
}

void QueryState::Own(Buffer& buffer) {
  if (buffer.deferred && *buffer.deferred == buffer.member) {
    buffer.member.Resolve();
    buffer.deferred.reset();
  }
  Unshare(buffer.member);
}

void QueryState::ReadRow(std::uint64_t row, bool pad) {
  // Deferred buffers fill from the current row, so they are settled before its bytes are replaced.
  Settle(row_);
  Settle(oldRow_);
  // The fetched row is refilled in place only while no caller holds the array handed out
  // as aRowOriginal.
  SettleFetched();
  query_.aRowOriginal = Value();
  buffersHoldFetchedRow_ = result_access::FetchRowBytes(query_.hResult, row, bytes_);
  if (buffersHoldFetchedRow_) {
    if (!(bytesResult_.AsHandle() == query_.hResult.AsHandle())) bytesResult_ = query_.hResult;
    bytesCurrent_ = true;
    fetched_.isNull.swap(bytes_.isNull);  // the next fetch writes every mark anew
  }
  // The fetched array is the row read last: this one, or after a read that found no row
  // still the one before (while the query holds the result it came from).
  if (!bytesResult_.IsNil()) {
    fetched_.values.Resize(bytes_.values.size());
    fetched_.values.Defer(&fetchedFiller_);
  }
  if (!buffersHoldFetchedRow_) {
    // No row: aRowOriginal becomes nFCount empty items and the buffers are not deferred.
    query_.aRowOriginal = Array::OfLength(static_cast<std::size_t>(query_.nFCount));
    return;
  }
  query_.aRowOriginal = fetched_.values;
  ++generation_;
  padAtRead_ = pad;
  Defer(row_);
  Defer(oldRow_);
}

Value QueryState::ConvertedOriginal(std::int64_t position) const {
  // `position` must be 1 to the column count; it is not checked.
  if (!rowOriginal_.IsArray()) return Value();
  Value converted;
  ConvertInto(columns_[static_cast<std::size_t>(position - 1)], rowOriginal_.AsArray().At(position), K_SETPADRIGHT(),
              converted);
  return converted;
}

bool QueryState::HeldFieldConverted(std::int64_t position, Value& out) {
  const auto column = static_cast<std::size_t>(position - 1);
  // While hRow is still deferred, the value comes from the read of the last column sharing the
  // key, which is what filling would store. This avoids filling hRow.
  if (row_.MemberDeferred()) {
    ConvertInto(columns_[column], Converted(lastOfKey_[column], padAtRead_), K_SETPADRIGHT(), out);
    return true;
  }
  const std::size_t slot = SlotOf(query_.hRow, row_.slots, column, false);
  // False when the key is missing from hRow.
  if (slot == Hash::npos) return false;
  ConvertInto(columns_[column], query_.hRow.ValueAt(slot), K_SETPADRIGHT(), out);
  return true;
}

}  // namespace kestrel::detail
