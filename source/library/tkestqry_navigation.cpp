// TKestrelQry: the cursor over the stored result and the reading of rows.
#include "fetch_row_nulls.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/internal_errors.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestqry.hpp"
#include "tkestqry_columns.hpp"

namespace kestrel {

namespace {

bool HoldsResult(const Value& hResult) { return hResult.AsHandle().HoldsObject(); }

std::int64_t IntegerOr(const Value& value, std::int64_t fallback) {
  return value.IsNil() ? fallback : value.AsNumber().AsInt();
}

}  // namespace

std::int64_t TKestrelQry::GetRow(const Value& nRow) {
  const std::int64_t row = IntegerOr(nRow, nRecNo);
  if (!HoldsResult(hResult)) {
    nRecNo = 0;
    lEof = true;
    Report(kErrNoResult);
    return 0;
  }
  if (nRecCount < 1) {
    lBof = lEof = true;
    nRecNo = 1;
  } else if (row >= 1 && row <= nRecCount) {
    lBof = lEof = false;
    nRecNo = row;
  } else if (row > nRecCount) {
    lBof = false;
    lEof = true;
    nRecNo = nRecCount;
  } else {
    lBof = true;
    lEof = false;
    nRecNo = 1;
  }
  MYSQLDATASEEK(hResult, nRecNo - 1);
  if (binding::FetchRowWithNulls(hResult, rows_->fetched)) {
    aRowOriginal = rows_->fetched.values;
    StoreFetchedRow(K_SETPADRIGHT());
  } else {
    aRowOriginal = Array::OfLength(static_cast<std::size_t>(nFCount));
  }
  return nRecNo;
}

// Converts the fetched row straight into the `hOldRow` slots and copies each value into
// `hRow`, reusing the buffers' text storage; a later column of the same name overwrites an
// earlier one.
void TKestrelQry::StoreFetchedRow(bool pad) {
  detail::QueryRows& rows = *rows_;
  const Array& fetched = rows.fetched.values;
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    const detail::ColumnPlan& column = rows.columns[i];
    Value& loaded = rows.oldRowSlots[i].In(hOldRow, column.key);
    detail::ConvertInto(column, fetched[i + 1], pad, loaded);
    rows.rowSlots[i].In(hRow, column.key) = loaded;
  }
}

std::int64_t TKestrelQry::Skip(const Value& nRows) {
  const std::int64_t rows = IntegerOr(nRows, 1);
  const std::int64_t start = nRecNo;
  nRecNo += rows;
  if (GetRow(nRecNo) > 0 && rows != 0) {
    if (lEof && bEof) bEof(Self());
    if (lBof && bBof) bBof(Self());
  }
  return nRecNo - start;
}

std::int64_t TKestrelQry::GoTo(const Value& nRow) { return GetRow(nRow); }
std::int64_t TKestrelQry::GoTop() { return GetRow(1); }
std::int64_t TKestrelQry::GoBottom() { return GetRow(nRecCount); }

}  // namespace kestrel
