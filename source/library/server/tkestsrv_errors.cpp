// TKestrelSrv: deciding and reporting failures.
#include <string>
#include <utility>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/secret_mask.hpp"

namespace kestrel {

namespace {

// These are the MySQL client codes for "server has gone away" and "lost connection during query".
constexpr int kServerGoneAway = 2006;
constexpr int kServerLost = 2013;

bool IsLostConnection(int code) { return code == kServerGoneAway || code == kServerLost; }

}  // namespace

bool TKestrelSrv::HasConnection() const { return IsConnectionHandle(hMysql); }

void TKestrelSrv::CheckError(const Value& nError, const Value& cExtra) {
  bool internal = false;
  int code = 0;
  // The code is taken from the first source that applies, in this order: no connection, an
  // explicit nError, a pending internal error, and finally the connection's own ErrorNo.
  if (!HasConnection()) {
    code = kErrNoConnection;
  } else if (!nError.IsNil()) {
    code = static_cast<int>(nError.AsNumber().AsInt());
  } else if (nInternalError.Pending()) {
    // The operation checking now stored this code: it is the failure that happened, not
    // an error the connection may still hold from an earlier call.
    code = nInternalError;
    internal = true;
  } else {
    code = ErrorNo();
  }
  // This picks up a pending internal code that a zero code would otherwise hide. For example,
  // nError 0 with 9007 pending gives code 9007, read as internal.
  if (code == 0 && nInternalError.Pending()) {
    code = nInternalError;
    internal = true;
  }
  // Only a nonzero code sets lError, and nothing in this method clears it.
  if (code != 0) lError = true;
  // The pending internal code is consumed when no explicit code was given or when it was the code
  // used, so the same failure is not reported twice.
  if (nError.IsNil() || internal) nInternalError.Take();
  if (!lError) return;
  // Every lost connection is counted, whether or not a reconnect follows. RunStatementList
  // compares this counter to stop a statement list.
  if (IsLostConnection(code)) ++lostConnections_;
  // With lReConnect on and no reconnect under way, a lost connection calls ReConnect instead of
  // reporting. The reconnecting_ check keeps a failure inside ReConnect from starting another one.
  if (IsLostConnection(code) && lReConnect && !reconnecting_) {
    ReConnect();
    return;
  }
  if (AlreadyReportedInReconnect(code)) return;
  Report(code, internal, cExtra);
}

bool TKestrelSrv::AlreadyReportedInReconnect(int code) {
  // During a reconnect, only the first lost-connection failure goes on to be reported. Later ones
  // return true and are dropped, because the flag is set here and not cleared here.
  if (!reconnecting_ || !IsLostConnection(code)) return false;
  if (lostReportedInReconnect_) return true;
  lostReportedInReconnect_ = true;
  return false;
}

void TKestrelSrv::Report(int code, bool internal, const Value& cExtra) {
  // A bOnError closure replaces the default raise and receives the server, the code, the internal
  // flag and the extra text.
  if (bOnError.IsClosure()) {
    bOnError.AsClosure().Call(Args{Value(Self()), Value(code), Value(internal), cExtra});
    return;
  }
  KESTREL_DEFERROR(Self(), code, internal, cExtra);
}

Value KESTREL_DEFERROR(const std::shared_ptr<TKestrelSrv>& oServer, const Value& nError,
                       const Value& lInternal, const Value& cExtra) {
  const bool internal = lInternal.AsLogical();
  const std::vector<std::string> noPasswords;
  // Without a server object there are no passwords to mask, and the server text is left empty.
  const std::vector<std::string>& passwords = oServer ? oServer->statementPasswords_ : noPasswords;
  // Masked part by part: the server's text quotes a statement back inside quotes of its own.
  std::string description = internal  ? std::string("Internal Error")
                            : oServer ? detail::MaskPasswords(oServer->ErrorTxt(), passwords)
                                      : std::string();
  description += ' ';
  description += detail::MaskPasswords(cExtra.AsText(), passwords);
  // Internal codes are raised under "TKESTREL", server codes under "MYSQL".
  Error error(internal ? "TKESTREL" : "MYSQL", static_cast<int>(nError.AsNumber().AsInt()),
              std::move(description));
  return RaiseError(error);
}

}  // namespace kestrel
