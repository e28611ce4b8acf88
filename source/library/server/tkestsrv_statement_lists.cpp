// TKestrelSrv: statement lists (MultiQuery) and script files (ExecuteScript).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kestrel/binding.hpp"
#include "kestrel/error.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "export/file_names.hpp"
#include "server/script_pieces.hpp"

namespace kestrel {

bool TKestrelSrv::MultiQuery(const Value& aSql, const Value& lTransaction, const Value& bOnMultiQry) {
  const bool inTransaction = lTransaction.IsNil() || lTransaction.AsLogical();
  if (!bOnMultiQry.IsNil()) this->bOnMultiQry = bOnMultiQry;
  const Value callback = this->bOnMultiQry;
  if (!aSql.IsArray() || aSql.AsArray().Empty()) {
    ReportInternal(kErrEmptyStatementList);
    return false;
  }
  Value current;
  bool completed = false;
  try {
    Protect([&] { completed = RunStatementList(aSql.AsArray(), inTransaction, callback, current); },
            [](const Error&) {});
  } catch (...) {
    RollBack();  // an exception of the caller's own leaves no transaction open
    throw;
  }
  if (completed) return true;
  RecoverStatementList(current);
  return false;
}

bool TKestrelSrv::RunStatementList(Array list, bool inTransaction, const Value& callback, Value& current) {
  const std::uint64_t lostBefore = lostConnections_;
  if (inTransaction && !BeginTransaction()) return false;
  const auto count = static_cast<std::int64_t>(list.Len()) - 1;
  // The length is read again at each step: the callbacks may change the caller's array.
  for (std::size_t position = 1; position <= list.Len(); ++position) {
    current = list[position];
    if (!current.IsText()) return false;
    if (IsBlank(current.AsText())) continue;
    // A failure handled by `bOnError` lets the list go on; a lost connection fails it.
    SqlQuery(current);
    if (lostConnections_ != lostBefore) return false;
    if (callback.IsClosure()) {
      callback.AsClosure().Call(Args{Value(static_cast<std::int64_t>(position)), Value(count)});
    }
  }
  return !inTransaction || CommitTransaction();
}

void TKestrelSrv::RecoverStatementList(const Value& statement) {
  RollBack();
  ReportInternal(kErrStatementListFailed, statement);
}

Value TKestrelSrv::ExecuteScript(const Value& cFile, const Value& bOnMultiQry) {
  if (IsEmpty(cFile)) return Value();
  // A name that is no text reads as "", which the name rule refuses.
  if (const std::string fault = detail::ReadFault(cFile.AsText()); !fault.empty()) {
    ReportInternal(kErrFile, cFile.AsText() + ": " + fault);
    return false;
  }
  MultiQuery(detail::ScriptPieces(K_READFILE(cFile)), Value(), bOnMultiQry);
  return Value();
}

}  // namespace kestrel
