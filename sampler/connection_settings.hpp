// The demo program's connection settings: where it connects and as whom.
//
// All of them are read from the environment, with these defaults:
//
//     KESTREL_DEMO_HOST      host       "127.0.0.1"
//     KESTREL_DEMO_USER      user       "test_kestrel"
//     KESTREL_DEMO_PASSWORD  password   "580297"
//     KESTREL_DEMO_DB        database   "kestrel_man"
//     KESTREL_DEMO_PORT      port       the text "3306"
//                            flags      the text "0"
//
// The port and the flags are texts by default, which the server object keeps as given and
// the client binding reads as port 3306 and flags 0. KESTREL_DEMO_PORT, when set to a
// whole number, is passed as that number. A variable that is set to the empty text counts
// as not set. The password is never taken from the command line, and the program never
// shows or logs it.
#pragma once

#include "kestrel/value.hpp"

namespace sampler {

struct ConnectionSettings {
  kestrel::Value host;
  kestrel::Value user;
  kestrel::Value password;
  kestrel::Value port;
  kestrel::Value flags;
  kestrel::Value database;
};

// The settings from the environment and the defaults above. A KESTREL_DEMO_PORT that is
// not a whole number is passed as the text it holds.
ConnectionSettings ReadConnectionSettings();

}  // namespace sampler
