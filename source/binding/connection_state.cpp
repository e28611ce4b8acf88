// The session state of a connection that the library reads: whether backslashes escape.
#include "connection_state.hpp"

#include "client_library.hpp"
#include "handles.hpp"

namespace kestrel::connection_state {

bool BackslashEscapes(const Value& hMysql) {
  const MYSQL* mysql = binding::mysqlParam(hMysql);
  return mysql == nullptr || (mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

}  // namespace kestrel::connection_state
