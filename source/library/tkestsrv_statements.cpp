// TKestrelSrv: statements and the status calls on the connection.
#include <string>

#include "kestrel/binding.hpp"
#include "kestrel/internal_errors.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "statement_observer.hpp"

namespace kestrel {

bool TKestrelSrv::SqlQuery(const Value& cSql) {
  // Non-text or blank statements never reach the server: the internal error is set, CheckError
  // reports it, and the call answers false.
  if (!cSql.IsText() || IsBlank(cSql.AsText())) {
    nInternalError = kErrEmptyStatement;
    CheckError();
    return false;
  }
  const std::string& sql = cSql.AsText();
  // Every statement that is sent passes through the observer first.
  detail::ObserveStatement(sql);
  // The byte length is passed explicitly; a zero result means success, and any other result goes
  // to CheckError.
  if (MYSQLQUERY(hMysql, cSql, Value(sql.size())) == 0) return true;
  CheckError();
  return false;
}

bool TKestrelSrv::Execute(const Value& cSql) { return SqlQuery(cSql); }

int TKestrelSrv::ErrorNo() {
  // Reading the number resets lError, as well as returning the client library's code.
  lError = false;
  return MYSQLGETERRNO(hMysql);
}

// With no connection handle, the info calls answer "" instead of calling the library.
std::string TKestrelSrv::ErrorTxt() const { return hMysql.IsNil() ? std::string() : MYSQLERROR(hMysql); }

std::string TKestrelSrv::GetServerInfo() const {
  return hMysql.IsNil() ? std::string() : MYSERVERINFO(hMysql);
}

std::string TKestrelSrv::GetClientInfo() const { return hMysql.IsNil() ? std::string() : MYCLIENTINFO(); }

bool TKestrelSrv::Ping() {
  if (MYSQLPING(hMysql) == 0) return true;
  CheckError();
  return false;
}

int TKestrelSrv::NextResult() { return MYSQL_NEXT_RESULT(hMysql); }

}  // namespace kestrel
