#include "handles.hpp"

#include "column_charsets.hpp"
#include "kestrel/binding.hpp"

namespace kestrel::binding {
namespace {

constexpr std::string_view kConnectionKind = "connection";
constexpr std::string_view kResultKind = "result";

void releaseConnection(void* object) {
  auto* connection = static_cast<Connection*>(object);
  mysql_close(connection->mysql);
  delete connection;
}

void releaseResult(void* object) { delete static_cast<StoredResult*>(object); }

}  // namespace

Handle returnConnection(MYSQL* mysql, bool connected) {
  if (!mysql) return Handle();
  return Handle(kConnectionKind, new Connection{mysql, connected}, releaseConnection);
}

Handle returnResult(MYSQL_RES* result, MYSQL* mysql) {
  if (!result) return Handle();
  return Handle(kResultKind, new StoredResult(result, ColumnCharsetsOf(mysql, result)), releaseResult);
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
