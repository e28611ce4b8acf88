// TKestrelSrv: statements and the status calls on the connection.
#include <string>
#include <utility>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/secret_mask.hpp"
#include "server/statement_observer.hpp"

namespace kestrel {

// Returns true only when the server accepts the statement. A non-text or blank statement is
// refused, and so is any statement while the connection is lost and no reconnect is under way.
// Each refusal sets an internal error code and reports it through CheckError with cExtra.
bool TKestrelSrv::RunStatement(const Value& cSql, const Value& cExtra) {
  if (!cSql.IsText() || IsBlank(cSql.AsText())) {
    ReportInternal(kErrEmptyStatement, cExtra);
    return false;
  }
  if (transaction_ == Transaction::Lost && !reconnecting_) {
    ReportInternal(kErrNoConnection, cExtra);
    return false;
  }
  if (SendStatement(cSql)) return true;
  // A failed send sets no internal code, so CheckError reports the error the connection itself
  // holds.
  CheckError(Value(), cExtra);
  return false;
}

// Makes the same checks as RunStatement, but a refused or failed statement is not reported and
// nInternalError is left as it was.
bool TKestrelSrv::RunStatementQuietly(const std::string& sql) {
  if (IsBlank(sql) || (transaction_ == Transaction::Lost && !reconnecting_)) return false;
  return SendStatement(Value(sql));
}

bool TKestrelSrv::SendStatement(const Value& cSql) {
  const std::string& sql = cSql.AsText();
  detail::ObserveStatement(sql);
  // Each send replaces the passwords found in the previous statement, so only those of the latest
  // statement are kept.
  statementPasswords_ = detail::PasswordsIn(sql);
  // The byte length of the text is passed along with it.
  return MYSQLQUERY(hMysql, cSql, Value(sql.size())) == 0;
}

void TKestrelSrv::ReportInternal(int code, const Value& cExtra) {
  nInternalError = code;
  CheckError(Value(), cExtra);
}

bool TKestrelSrv::SqlQuery(const Value& cSql) { return RunStatement(cSql); }

bool TKestrelSrv::Execute(const Value& cSql) { return RunStatement(cSql); }

bool TKestrelSrv::SelectDB(const Value& cDatabase) {
  // lError is cleared first so an earlier failure does not carry over. A failed select leaves
  // cDBName empty rather than keeping the old name.
  lError = false;
  if (!cDatabase.IsText() || IsBlank(cDatabase.AsText())) {
    ReportInternal(kErrNoDatabaseName);
    return false;
  }
  std::string name = AllTrim(cDatabase.AsText());
  if (MYSQLSELECTDB(hMysql, name) != 0) {
    cDBName.clear();
    lError = true;
    CheckError();
    return false;
  }
  cDBName = std::move(name);
  return true;
}

int TKestrelSrv::ErrorNo() {
  // Reading the error number also clears lError.
  lError = false;
  return MYSQLGETERRNO(hMysql);
}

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
