// ReconnectPause: switches a server's reconnection off for the length of a scope and back
// to what it was at the end, also when a report breaks out. Internal to the library.
//
// A long operation whose statements depend on one connection (a backup reading in one
// snapshot, a restore running a dump line by line) must not have a lost connection
// replaced silently: the statement lost with it would be missing from its work while
// nothing is reported. With reconnection paused, a lost connection is reported as the
// ordinary error it is. So is the failure of a server's first connect: a connection that
// never was is reported, not reconnected.
#pragma once

#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

class ReconnectPause {
 public:
  explicit ReconnectPause(TKestrelSrv& server) : server_(server), saved_(server.lReConnect) {
    server_.lReConnect = false;
  }
  ~ReconnectPause() { server_.lReConnect = saved_; }
  ReconnectPause(const ReconnectPause&) = delete;
  ReconnectPause& operator=(const ReconnectPause&) = delete;

 private:
  TKestrelSrv& server_;
  bool saved_;
};

}  // namespace kestrel::detail
