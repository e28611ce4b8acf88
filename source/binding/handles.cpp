#include "handles.hpp"

#include <memory>

#include "column_charsets.hpp"
#include "kestrel/binding.hpp"

namespace kestrel::binding {
namespace {

// The two kinds, known only here: no handle made elsewhere passes for one of them.
constexpr HandleKind kConnectionKind("connection");
constexpr HandleKind kResultKind("result");

struct CloseClient {
  void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
struct FreeResult {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

void releaseConnection(void* object) {
  auto* connection = static_cast<Connection*>(object);
  mysql_close(connection->mysql);
  delete connection;
}

void releaseResult(void* object) { delete static_cast<StoredResult*>(object); }

}  // namespace

// The client object stays owned until the handle holds it (the handle releases what it
// cannot hold), so a failed allocation closes it.
Handle returnConnection(MYSQL* mysql, bool connected) {
  if (!mysql) return Handle();
  std::unique_ptr<MYSQL, CloseClient> owned(mysql);
  auto* connection = new Connection{mysql, connected};
  owned.release();
  return Handle(kConnectionKind, connection, releaseConnection);
}

Handle returnResult(MYSQL_RES* result, MYSQL* mysql) {
  if (!result) return Handle();
  std::unique_ptr<MYSQL_RES, FreeResult> owned(result);
  auto* stored = new StoredResult(result, ColumnCharsetsOf(mysql, result));
  owned.release();
  return Handle(kResultKind, stored, releaseResult);
}

Connection* connectionParam(const Value& arg) {
  const Handle& handle = arg.AsHandle();
  return handle.Is(kConnectionKind) ? static_cast<Connection*>(handle.Get()) : nullptr;
}

StoredResult* resultParam(const Value& arg) {
  const Handle& handle = arg.AsHandle();
  return handle.Is(kResultKind) ? static_cast<StoredResult*>(handle.Get()) : nullptr;
}

}  // namespace kestrel::binding

namespace kestrel {

bool IsConnectionHandle(const Value& value) { return binding::connectionParam(value) != nullptr; }

}  // namespace kestrel
