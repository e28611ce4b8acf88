// Client status codes as the binding reports them. Connector/C returns -1, not a positive
// number, for many failures (server gone, commands out of sync, never connected); callers
// test "above 0", so every non-zero status of a client call becomes 1 and a dead
// connection is never taken for a live one.
#pragma once

namespace kestrel::binding {

// 0 for a client call's success (0), 1 for every other status.
inline int StatusOf(int clientStatus) { return clientStatus == 0 ? 0 : 1; }

// The status of mysql_next_result: 0 (a further result is ready) and -1 (no further
// result) stay; every other non-zero status becomes 1.
inline int NextResultStatusOf(int clientStatus) {
  return clientStatus == 0 || clientStatus == -1 ? clientStatus : 1;
}

}  // namespace kestrel::binding
