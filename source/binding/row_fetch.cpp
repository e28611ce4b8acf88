// Fetching the row at a stored result's cursor: MYSQLFETCHROW and FetchRowWithNulls.
#include <algorithm>

#include "arguments.hpp"
#include "handles.hpp"
#include "result_access.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {
namespace {

// The most columns a MariaDB table holds; a count beyond it and beyond the result's own
// columns asks for a row no result has.
constexpr std::int64_t kMostTableColumns = 4096;

// Writes the client's first `count` values of a row into `items` as texts ("" for SQL
// NULL), reusing the storage of the texts of their own there.
void StoreValues(Array::Items& items, const MYSQL_ROW values, const unsigned long* lengths, std::size_t count) {
  Value* const slots = items.data();  // held apart: a text's bytes written could alias the vector
  for (std::size_t i = 0; i < count; ++i) {
    const char* const value = values[i];
    slots[i].AssignText(value ? std::string_view(value, lengths[i]) : std::string_view());
  }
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
    StoreValues(items, values, lengths, filled);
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
  const std::int64_t count = std::max<std::int64_t>(0, binding::IntegerArg(nCols));
  binding::StoredResult* result = binding::resultParam(hResult);
  const std::int64_t columns = result ? result->ColumnCount() : 0;
  if (count > std::max(columns, kMostTableColumns)) return Array();
  const auto size = static_cast<std::size_t>(count);
  return result ? FetchRow(*result, size) : Array::OfLength(size);
}

namespace {

bool FetchWithNulls(binding::StoredResult& result, result_access::NullMarkedRow& row) {
  const MYSQL_ROW values = mysql_fetch_row(result.get());
  if (!values) return false;
  const unsigned long* lengths = mysql_fetch_lengths(result.get());
  const unsigned count = result.ColumnCount();
  Array::Items& items = row.values.items();
  items.resize(count);
  row.isNull.resize(count);
  StoreValues(items, values, lengths, count);
  for (unsigned i = 0; i < count; ++i) row.isNull[i] = values[i] == nullptr;
  return true;
}

}  // namespace

bool result_access::FetchRowWithNulls(const Value& hResult, NullMarkedRow& row) {
  binding::StoredResult* result = binding::resultParam(hResult);
  return result && FetchWithNulls(*result, row);
}

bool result_access::FetchRowBytes(const Value& hResult, std::uint64_t row, RowBytes& out) {
  binding::StoredResult* result = binding::resultParam(hResult);
  if (!result) return false;
  result->Seek(row);
  const MYSQL_ROW values = mysql_fetch_row(result->get());
  if (!values) return false;
  const unsigned long* lengths = mysql_fetch_lengths(result->get());
  const unsigned count = result->ColumnCount();
  out.values.resize(count);
  out.isNull.assign(count, false);  // a fill of whole words; only NULLs are marked one by one
  for (unsigned i = 0; i < count; ++i) {
    if (values[i]) {
      out.values[i] = std::string_view(values[i], lengths[i]);
    } else {
      out.values[i] = std::string_view();
      out.isNull[i] = true;
    }
  }
  return true;
}

bool result_access::FetchRowWithNulls(const Value& hResult, std::uint64_t row, NullMarkedRow& out) {
  binding::StoredResult* result = binding::resultParam(hResult);
  if (!result) return false;
  result->Seek(row);
  return FetchWithNulls(*result, out);
}

}  // namespace kestrel
