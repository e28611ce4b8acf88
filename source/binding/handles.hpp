// Connection and result handles: the two kinds of handle value through which the binding
// hands client objects to its callers, and the readers that find them in an argument.
//
// A connection handle holds a Connection (one client connection object); a result handle
// holds a StoredResult (one client result with its row index). The last copy of the
// handle closes the connection (mysql_close) or frees the result (mysql_free_result),
// exactly once. A null client object gives the empty handle. Kinds are told apart by
// identity (HandleKind): a handle of another kind object never passes for a connection
// or a result, whatever its kind's name.
#pragma once

#include <mysql.h>

#include "stored_result.hpp"
#include "kestrel/value.hpp"

namespace kestrel::binding {

// What a connection handle holds.
struct Connection {
  MYSQL* mysql = nullptr;
  // True when the connect succeeded; a failed connect leaves the client's server
  // information unset (the embedded server's client even leaves it dangling).
  bool connected = false;
};

// A connection handle for `mysql` (which it then owns); the empty handle for nullptr.
// When no handle can be made, `mysql` is closed and std::bad_alloc propagates.
Handle returnConnection(MYSQL* mysql, bool connected);

// A result handle for `result` (which it then owns and which `mysql` produced), with its
// row index and its columns' character sets; the empty handle for nullptr. When no handle
// can be made, `result` is freed and std::bad_alloc propagates.
Handle returnResult(MYSQL_RES* result, MYSQL* mysql);

// The connection held by `arg` when it is a connection handle holding one, else nullptr
// (nil, a missing argument, the empty handle, a result handle, any other value).
Connection* connectionParam(const Value& arg);

// The client connection object of connectionParam(arg), or nullptr.
inline MYSQL* mysqlParam(const Value& arg) {
  Connection* connection = connectionParam(arg);
  return connection ? connection->mysql : nullptr;
}

// The stored result held by `arg` when it is a result handle holding one, else nullptr.
StoredResult* resultParam(const Value& arg);

}  // namespace kestrel::binding
