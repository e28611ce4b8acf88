// DumpSession: the session settings a backup or a restore runs in, whatever the caller's
// session uses, and the caller's settings set back at the end. Internal to the library.
//
// A dump is written in one session and read back in another, whose character set, SQL
// mode and time zone may differ from it. So both sides run in the same settings:
//   character set utf8mb4 (client, connection, results): holds every character, so a GBK
//     or latin1 caller dumps and restores the table's characters, never "?";
//   sql_mode NO_AUTO_VALUE_ON_ZERO alone: an AUTO_INCREMENT id 0 is stored as 0, zero
//     dates load under a strict caller, backslashes escape as the dump's literals expect,
//     and SHOW CREATE TABLE gives its plain form (ANSI_QUOTES would quote names with ");
//   time_zone +00:00: TIMESTAMP values travel in UTC, never in a zone with a DST gap;
//   for a load also unique_checks = 0 and foreign_key_checks = 0, as the server's own dump
//     files do (a table refers to one restored after it).
// A definition (the SQL script exporter's CREATE TABLE text) is read with the SQL mode alone
// changed: SHOW CREATE TABLE then gives its plain form (names in backticks, table options
// kept) whatever the caller's mode, and the caller's character set stays in force for the
// rows read around it.
// The caller's values are kept in user variables of the session (@kestrel_dump_*) from
// the start to the end, and cleared when they are set back. A session lost with its
// connection took its settings along: nothing is set back then, and nothing sent.
#pragma once

#include <cstdint>

#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

class DumpSession {
 public:
  // Read: a backup's; Load: a restore's; Definition: the SQL mode alone, for reading a
  // CREATE TABLE text.
  enum class Use { Read, Load, Definition };

  // Keeps the caller's settings and sets the dump's. A statement that fails is reported
  // (RunStatement); Started() then tells.
  DumpSession(TKestrelSrv& server, Use use);
  // Sets the caller's settings back without a report when Finish() was not reached (a
  // report broke out, or the operation stopped early), unless the connection was lost.
  ~DumpSession();
  DumpSession(const DumpSession&) = delete;
  DumpSession& operator=(const DumpSession&) = delete;

  // True when the dump's settings are in force.
  bool Started() const { return started_; }

  // Sets the caller's settings back; a failure is reported. Does nothing the second time,
  // when the caller's settings were never kept, or when the connection was lost.
  void Finish();

 private:
  // True when the server lost a connection since the session began.
  bool Lost() const;

  TKestrelSrv& server_;
  const Use use_;
  std::uint64_t lostBefore_;
  bool kept_ = false;
  bool started_ = false;
};

}  // namespace kestrel::detail
