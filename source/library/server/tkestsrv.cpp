// TKestrelSrv: creation, connection, reconnection, ending and the registry name.
#include "kestrel/tkestsrv.hpp"

#include <string>

#include "kestrel/binding.hpp"
#include "kestrel/server_registry.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "server/check_array.hpp"
#include "server/reconnect_pause.hpp"
#include "server/server_registry_entries.hpp"

namespace kestrel {

namespace {

constexpr int kDefaultPort = 3306;

std::string Trimmed(const Value& text) { return AllTrim(text.AsText()); }

// Returns a reference to one of its arguments. Callers pass temporaries, so the result must not
// outlive the full expression, as in Connect.
const Value& Or(const Value& given, const Value& fallback) { return given.IsNil() ? fallback : given; }

// A nil list becomes an empty Array before CHECKARRAY sees it.
Value ListOrEmpty(const Value& list) { return detail::CHECKARRAY(list.IsNil() ? Value(Array()) : list); }

// Marks the server as reconnecting for the lifetime of the guard, also when a report
// breaks out.
class ReconnectGuard {
 public:
  // Saves both flags before overwriting them. A nested guard therefore restores the outer
  // reconnect's state instead of leaving false.
  ReconnectGuard(bool& reconnecting, bool& lostReported)
      : reconnecting_(reconnecting),
        lostReported_(lostReported),
        wasReconnecting_(reconnecting),
        wasLostReported_(lostReported) {
    reconnecting_ = true;
    lostReported_ = false;
  }
  ~ReconnectGuard() {
    reconnecting_ = wasReconnecting_;
    lostReported_ = wasLostReported_;
  }
  ReconnectGuard(const ReconnectGuard&) = delete;
  ReconnectGuard& operator=(const ReconnectGuard&) = delete;

 private:
  bool& reconnecting_;
  bool& lostReported_;
  const bool wasReconnecting_;
  const bool wasLostReported_;
};

}  // namespace

std::shared_ptr<TKestrelSrv> TKestrelSrv::Make() { return std::make_shared<TKestrelSrv>(Passkey{}); }

std::shared_ptr<TKestrelSrv> TKestrelSrv::Self() {
  return std::static_pointer_cast<TKestrelSrv>(shared_from_this());
}

std::shared_ptr<TKestrelSrv> TKestrelSrv::New(const Value& cHost, const Value& cUser, const Value& cPassword,
                                              const Value& nPort, const Value& nFlags, const Value& cDBName,
                                              const Value& bOnError, const Value& cNameHost) {
  const std::shared_ptr<TKestrelSrv> server = Make();
  server->cHost = Trimmed(cHost);
  server->cUser = Trimmed(cUser);
  server->cPassword = Trimmed(cPassword);
  // A nil port falls back to 3306.
  server->nPort = nPort.IsNil() ? Value(kDefaultPort) : nPort;
  server->nFlags = nFlags;
  server->bOnError = bOnError;
  server->cDBName = Trimmed(cDBName);
  server->lReConnect = true;
  // This runs after every field is set, because Connect() reads cHost, cUser, cPassword, nPort,
  // nFlags and cDBName.
  server->hMysql = server->Connect();
  server->Start(cNameHost);
  return server;
}

std::shared_ptr<TKestrelSrv> TKestrelSrv::Embedded(const Value& cDBName, const Value& aOptions,
                                                   const Value& aGroups, const Value& bOnError,
                                                   const Value& cNameHost) {
  const std::shared_ptr<TKestrelSrv> server = Make();
  server->bOnError = bOnError;
  server->cDBName = cDBName.AsText();
  server->hMysql = MYSQLEMBEDDED(cDBName, ListOrEmpty(aOptions), ListOrEmpty(aGroups));
  server->Start(cNameHost);
  return server;
}

void TKestrelSrv::Start(const Value& name) {
  {
    // The inner block ends the pause right after the check, which restores lReConnect before End()
    // and registration.
    const detail::ReconnectPause pause(*this);
    CheckError();
  }
  // When the first connect fails, End() drops the handle. The server is still named, registered
  // and made the default below.
  if (lError) End();
  // An unnamed server gets "TEMP" plus nServerId's current value (for example "TEMP7" when it
  // holds 7), and nServerId is then increased.
  cNameHost = name.IsText() ? name.AsText() : "TEMP" + std::to_string(nServerId++);
  // Self() relies on the object already being owned by a shared_ptr, which Make() ensures for New
  // and Embedded.
  detail::RegisterServer(Self(), cNameHost);
  // Each started server replaces the previous default.
  SETSERVERDEFAULT(Self());
}

Handle TKestrelSrv::Connect(const Value& host, const Value& user, const Value& password, const Value& port,
                            const Value& flags, const Value& dbName) const {
  return MYSQLCONNECT(Or(host, Value(cHost)), Or(user, Value(cUser)), Or(password, Value(cPassword)),
                      Or(port, nPort), Or(flags, nFlags), Or(dbName, Value(cDBName)));
}

void TKestrelSrv::ReConnect() {
  // Marks a reconnect in progress and clears lostReportedInReconnect_ for it. Both flags return to
  // their earlier values on every exit path.
  const ReconnectGuard guard(reconnecting_, lostReportedInReconnect_);
  hMysql = Connect();
  // A new connection carries no open transaction, so an open one is marked Lost.
  if (transaction_ == Transaction::Open) transaction_ = Transaction::Lost;
  // On failure the queries keep their old server link and none is refreshed.
  if (!HasConnection() || MYSQLGETERRNO(hMysql) != 0) {
    CheckError();
    return;
  }
  const auto self = Self();
  // The loop walks a copy, so changes to aQueries during a refresh cannot disturb it.
  const std::vector<ListedQuery> listed = aQueries;
  for (const ListedQuery& entry : listed) {
    // Entries whose query has already expired are skipped.
    if (const std::shared_ptr<TKestrelQry> query = entry.oQuery.lock()) {
      query->oServer = self;
      query->RefreshOnNewConnection();
    }
  }
}

void TKestrelSrv::End() {
  // This strong reference keeps the object alive while UnregisterServer drops the registry's
  // shared_ptr.
  const std::shared_ptr<Object> keepAlive = shared_from_this();
  if (!hMysql.IsNil()) {
    const std::vector<ListedQuery> listed = aQueries;
    for (const ListedQuery& entry : listed) {
      if (const std::shared_ptr<TKestrelQry> query = entry.oQuery.lock()) query->End();
    }
    // A nil hMysql makes a second End() skip the query loop, and unregistering then returns false.
    hMysql = Value();
  }
  detail::UnregisterServer(this);
}

void TKestrelSrv::SetNameServer(const Value& cName) {
  if (!cName.IsText()) return;
  // cNameHost changes only when the registry had an entry, which keeps the two names equal.
  if (detail::RenameServer(this, cName.AsText())) cNameHost = cName.AsText();
}

}  // namespace kestrel
