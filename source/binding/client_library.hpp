// Setting up the linked client library, and the client object for a network connection,
// the way each library flavour needs them.
//
// Connector/C (the `kestrel` flavour): mysql_library_init before the first call that
// needs it (the connectionless escape reads the default character set it sets up); a
// plain mysql_init for a network connection.
// The embedded server's library (`kestrel_embedded`): its mysql_library_init and its
// mysql_init would start an embedded server with the default options (and the default
// data directory) when none runs yet, so the client side alone is set up; and since it
// treats a NULL or "localhost" host as the embedded server, MYSQL_OPT_USE_REMOTE_CONNECTION
// is set on every network client object.
//
// Both flavours give every network client object the connect timeout below.
#pragma once

#include <mysql.h>

namespace kestrel::binding {

// Sets the client library up unless that was done; false when it cannot be set up.
bool PrepareClientLibrary();

// How long a network connect waits for the server, in seconds: for the TCP connection
// and again for the server's greeting. A server that takes the connection but never
// answers (a stopped or hung process) so fails the connect with 2013 instead of holding
// it for ever. Only connecting is bounded: statements on a connection wait as long as the
// server works on them.
inline constexpr unsigned kConnectTimeoutSeconds = 10;

// A new client object for a network connection, with the connect timeout set, or nullptr
// when none can be made.
MYSQL* NewNetworkClient();

// Sets the connect timeout on `mysql` and returns it; nullptr stays nullptr.
inline MYSQL* WithConnectTimeout(MYSQL* mysql) {
  if (mysql) mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &kConnectTimeoutSeconds);
  return mysql;
}

}  // namespace kestrel::binding
