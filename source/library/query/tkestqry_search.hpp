// The query's search unit: finding, locating and seeking rows of the stored result, and
// telling whether a column was edited. The contracts are TKestrelQry's (Find, Locate, Seek,
// IsEqual in kestrel/tkestqry.hpp); the searches themselves are the binding's MYFIND,
// MYLOCATE and MYSEEK2, run on the key texts worked out here.
//
// Internal to the library; not thread-safe (one query, one thread).
#pragma once

#include <cstdint>
#include <string>

#include "query/query_state.hpp"

namespace kestrel::detail {

// The key text of `value` for `column`: the text the stored result holds for that value
// (see TKestrelQry's section on finding rows).
std::string KeyText(const ColumnPlan& column, const Value& value);

std::int64_t Find(QueryState& state, const Value& aValues, const Value& aFields, const Value& nStart,
                  const Value& nEnd, const Value& lRefresh, const Value& lNoCase);
std::int64_t Locate(QueryState& state, const Value& aValues, const Value& aFields, const Value& nStart,
                    const Value& nEnd, const Value& lRefresh, const Value& lNoCase);
std::int64_t Seek(QueryState& state, const Value& uValue, const Value& uField, const Value& nStart,
                  const Value& nEnd, const Value& lSoft, const Value& lRefresh);
bool IsEqual(QueryState& state, const Value& cName);

}  // namespace kestrel::detail
