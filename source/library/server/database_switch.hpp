// ScopedDatabaseSwitch: lets a lookup through the client library's list calls, which work on
// the connection's current database, take a qualified "db.table". For the scope of the
// lookup the connection is switched to `db`, and back to the server's `cDBName` when the
// scope ends, also when a report breaks out. Internal to the server module.
#pragma once

#include <string_view>

#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

class ScopedDatabaseSwitch {
 public:
  // Prepares the lookup of `name` on `server`'s connection. A name without "." is a table
  // of the current database; so is "db.table" when `db` is `cDBName`. Any other qualified
  // name switches to `db` when the server has a current database to return to; without
  // one (`cDBName` "") the whole name stays the table's name, which no table has.
  // REQUIRES: `name` and `server` outlive the object.
  ScopedDatabaseSwitch(TKestrelSrv& server, std::string_view name);
  ~ScopedDatabaseSwitch();
  ScopedDatabaseSwitch(const ScopedDatabaseSwitch&) = delete;
  ScopedDatabaseSwitch& operator=(const ScopedDatabaseSwitch&) = delete;

  // False when the server refused the switch: the error is on the connection for the
  // caller's CheckError(), and the connection stays where it was.
  bool Ready() const { return ready_; }

  // The name to hand to the list call.
  std::string_view Table() const { return table_; }

 private:
  TKestrelSrv& server_;
  std::string_view table_;
  bool switched_ = false;
  bool ready_ = true;
};

}  // namespace kestrel::detail
