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
#pragma once

#include <mysql.h>

namespace kestrel::binding {

// Sets the client library up unless that was done; false when it cannot be set up.
bool PrepareClientLibrary();

// A new client object for a network connection, or nullptr when none can be made.
MYSQL* NewNetworkClient();

}  // namespace kestrel::binding
