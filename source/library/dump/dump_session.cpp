/*
 * Builds the SET statements that save the caller's session variables into user variables, apply
 * the dump's settings, and later restore and clear them. The constructor saves and then applies.
 * Finish restores with a report, and the destructor restores quietly when Finish was not reached.
 * A lost-connection count taken at the start stops any restore after a loss.
 */
#include "dump/dump_session.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::detail {
namespace {

// A session variable and the user variable that keeps the caller's value meanwhile. The
// collation follows the connection's character set, so that it is set back after it.
struct Kept {
  std::string_view variable;
  std::string_view keeper;
};

using KeptList = std::span<const Kept>;

constexpr Kept kSqlMode = {"sql_mode", "@kestrel_dump_sql_mode"};

constexpr std::array<Kept, 8> kKept = {{{"character_set_client", "@kestrel_dump_client"},
                                        {"character_set_connection", "@kestrel_dump_connection"},
                                        {"character_set_results", "@kestrel_dump_results"},
                                        {"collation_connection", "@kestrel_dump_collation"},
                                        kSqlMode,
                                        {"time_zone", "@kestrel_dump_time_zone"},
                                        {"unique_checks", "@kestrel_dump_unique_checks"},
                                        {"foreign_key_checks", "@kestrel_dump_foreign_key_checks"}}};

// The settings a use changes: a definition is read with the SQL mode alone changed.
KeptList KeptFor(DumpSession::Use use) {
  // A Definition use saves and restores sql_mode alone, through a one-element span over kSqlMode.
  return use == DumpSession::Use::Definition ? KeptList(&kSqlMode, 1) : KeptList(kKept);
}

std::string KeepStatement(KeptList list) {
  std::string sql = "SET ";
  for (const Kept& kept : list)
    sql.append(sql.size() > 4 ? ", " : "").append(kept.keeper).append(" = @@").append(kept.variable);
  return sql;
}

std::string SetBackStatement(KeptList list) {
  std::string sql = "SET ";
  for (const Kept& kept : list)
    sql.append(sql.size() > 4 ? ", " : "").append(kept.variable).append(" = ").append(kept.keeper);
  // The same statement then sets each keeper to NULL, which clears the user variables once the
  // values are back.
  for (const Kept& kept : list) sql.append(", ").append(kept.keeper).append(" = NULL");
  return sql;
}

std::string DumpSettings(DumpSession::Use use) {
  if (use == DumpSession::Use::Definition) return "SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO'";
  std::string sql = "SET NAMES utf8mb4, sql_mode = 'NO_AUTO_VALUE_ON_ZERO', time_zone = '+00:00'";
  // Only a load turns off unique and foreign key checks; a read changes the character set, mode
  // and zone alone.
  if (use == DumpSession::Use::Load) sql += ", unique_checks = 0, foreign_key_checks = 0";
  return sql;
}

}  // namespace

DumpSession::DumpSession(TKestrelSrv& server, Use use)
    : server_(server), use_(use), lostBefore_(server.LostConnections()) {
  kept_ = server_.RunStatement(KeepStatement(KeptFor(use_)));
  // The dump's settings are applied only when the caller's were saved; otherwise Started() stays
  // false.
  started_ = kept_ && server_.RunStatement(DumpSettings(use_));
}

DumpSession::~DumpSession() {
  if (kept_ && !Lost()) server_.RunStatementQuietly(SetBackStatement(KeptFor(use_)));
}

void DumpSession::Finish() {
  if (kept_ && !Lost()) server_.RunStatement(SetBackStatement(KeptFor(use_)));
  // Clearing kept_ makes a second Finish, and the destructor, send nothing.
  kept_ = false;
  started_ = false;
}

bool DumpSession::Lost() const { return server_.LostConnections() != lostBefore_; }

}  // namespace kestrel::detail
