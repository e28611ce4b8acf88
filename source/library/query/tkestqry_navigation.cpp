// TKestrelQry: the cursor over the stored result and the reading of rows.
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestqry.hpp"
#include "query/query_state.hpp"
#include "query/saturating.hpp"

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
    state_->Report(kErrNoResult);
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
  // The append state that a failed insert kept ends here: the row read is edited, never
  // inserted as a copy.
  if (keptEdit_) lAppend = false;
  state_->ReadRow(static_cast<std::uint64_t>(nRecNo - 1), K_SETPADRIGHT());
  return nRecNo;
}

std::int64_t TKestrelQry::Skip(const Value& nRows) {
  const std::int64_t rows = IntegerOr(nRows, 1);
  const std::int64_t start = nRecNo;
  nRecNo = detail::SaturatingAdd(nRecNo, rows);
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
