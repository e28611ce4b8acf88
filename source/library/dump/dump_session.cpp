#include "dump/dump_session.hpp"

#include <array>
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

constexpr std::array<Kept, 8> kKept = {{{"character_set_client", "@kestrel_dump_client"},
                                        {"character_set_connection", "@kestrel_dump_connection"},
                                        {"character_set_results", "@kestrel_dump_results"},
                                        {"collation_connection", "@kestrel_dump_collation"},
                                        {"sql_mode", "@kestrel_dump_sql_mode"},
                                        {"time_zone", "@kestrel_dump_time_zone"},
                                        {"unique_checks", "@kestrel_dump_unique_checks"},
                                        {"foreign_key_checks", "@kestrel_dump_foreign_key_checks"}}};

std::string KeepStatement() {
  std::string sql = "SET ";
  for (const Kept& kept : kKept)
    sql.append(sql.size() > 4 ? ", " : "").append(kept.keeper).append(" = @@").append(kept.variable);
  return sql;
}

std::string SetBackStatement() {
  std::string sql = "SET ";
  for (const Kept& kept : kKept)
    sql.append(sql.size() > 4 ? ", " : "").append(kept.variable).append(" = ").append(kept.keeper);
  for (const Kept& kept : kKept) sql.append(", ").append(kept.keeper).append(" = NULL");
  return sql;
}

std::string DumpSettings(DumpSession::Use use) {
  std::string sql = "SET NAMES utf8mb4, sql_mode = 'NO_AUTO_VALUE_ON_ZERO', time_zone = '+00:00'";
  if (use == DumpSession::Use::Load) sql += ", unique_checks = 0, foreign_key_checks = 0";
  return sql;
}

}  // namespace

DumpSession::DumpSession(TKestrelSrv& server, Use use) : server_(server), lostBefore_(server.LostConnections()) {
  kept_ = server_.RunStatement(KeepStatement());
  started_ = kept_ && server_.RunStatement(DumpSettings(use));
}

DumpSession::~DumpSession() {
  if (kept_ && !Lost()) server_.RunStatementQuietly(SetBackStatement());
}

void DumpSession::Finish() {
  if (kept_ && !Lost()) server_.RunStatement(SetBackStatement());
  kept_ = false;
  started_ = false;
}

bool DumpSession::Lost() const { return server_.LostConnections() != lostBefore_; }

}  // namespace kestrel::detail
