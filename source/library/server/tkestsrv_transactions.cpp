// TKestrelSrv: the transaction calls and the multi-statement switch.
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

bool TKestrelSrv::BeginTransaction() {
  // The state becomes Open only after the server accepts BEGIN.
  if (!SqlQuery("BEGIN")) return false;
  transaction_ = Transaction::Open;
  return true;
}

bool TKestrelSrv::CommitTransaction() {
  // The state is reset before the check, so a lost transaction is forgotten even though the commit
  // is refused.
  const bool lost = transaction_ == Transaction::Lost;
  transaction_ = Transaction::None;
  if (lost) {
    ReportInternal(kErrNoConnection);
    return false;
  }
  return MYSQLCOMMIT(hMysql) == 0;
}

int TKestrelSrv::RollBack() {
  // The state is cleared whatever the rollback returns. The client call's own result code is
  // passed back.
  transaction_ = Transaction::None;
  return MYSQLROLLBACK(hMysql);
}

bool TKestrelSrv::SetMultiStatement(const Value& nOn) { return SETMULTISTATEMENT(hMysql, nOn); }

bool SETMULTISTATEMENT(const Value& hMysql, const Value& nOn) { return _SETMULTISTATEMENT(hMysql, nOn); }

}  // namespace kestrel
