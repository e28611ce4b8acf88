// Fetching the row at a stored result's cursor: MYSQLFETCHROW and FetchRowWithNulls.
#include <algorithm>

#include "arguments.hpp"
#include "handles.hpp"
#include "result_access.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {
namespace {

// Writes the client's value into `slot`, reusing the storage of a text already there.
void StoreValue(Value& slot, const char* value, unsigned long length) {
  if (!slot.IsText()) slot = std::string();
  std::string& text = slot.Text();
  if (value)
    text.assign(value, length);
  else
    text.clear();
}

// An array of `count` elements to fill: the result's spare row when no one holds it any
// more (its texts keep their storage), else a new one, which becomes the spare row.
Array& RowToFill(binding::StoredResult& result, std::size_t count) {
  Array& row = result.SpareRow();
  if (row.UseCount() != 1 || row.Len() != count) row = Array::OfLength(count);
  return row;
}

// A row of `count` elements: the first values of the row at the cursor of `result` (at
// most its column count; "" for SQL NULL), nil for the rest and for all of them when the
// cursor stands past the last row.
Array FetchRow(binding::StoredResult& result, std::size_t count) {
  Array& row = RowToFill(result, count);
  Array::Items& items = row.items();
  std::size_t filled = 0;
  if (const MYSQL_ROW values = mysql_fetch_row(result.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    filled = std::min<std::size_t>(count, result.ColumnCount());
    for (std::size_t i = 0; i < filled; ++i) StoreValue(items[i], values[i], lengths[i]);
  }
  for (std::size_t i = filled; i < count; ++i) items[i] = Value();
  return row;
}

}  // namespace

Array MYSQLFETCHROW(const Value& hResult) {
  binding::StoredResult* result = binding::resultParam(hResult);
  return result ? FetchRow(*result, result->ColumnCount()) : Array();
}

Array MYSQLFETCHROW(const Value& hResult, const Value& nCols) {
  const auto count = static_cast<std::size_t>(std::max(0, binding::NumberArg(nCols)));
  binding::StoredResult* result = binding::resultParam(hResult);
  return result ? FetchRow(*result, count) : Array::OfLength(count);
}

bool result_access::FetchRowWithNulls(const Value& hResult, NullMarkedRow& row) {
  binding::StoredResult* result = binding::resultParam(hResult);
  if (!result) return false;
  const MYSQL_ROW values = mysql_fetch_row(result->get());
  if (!values) return false;
  const unsigned long* lengths = mysql_fetch_lengths(result->get());
  const unsigned count = result->ColumnCount();
  row.values.Resize(count);
  row.isNull.assign(count, false);
  for (unsigned i = 0; i < count; ++i) {
    StoreValue(row.values[i + 1], values[i], lengths[i]);
    row.isNull[i] = values[i] == nullptr;
  }
  return true;
}

}  // namespace kestrel
