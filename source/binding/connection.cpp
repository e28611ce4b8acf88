// Connecting to a network server and the server calls on a connection.
#include <algorithm>
#include <optional>

#include "arguments.hpp"
#include "client_status.hpp"
#include "handles.hpp"
#include "client_library.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {

using binding::AnyHoldsNul;
using binding::connectionParam;
using binding::HoldsNul;
using binding::IntegerArg;
using binding::mysqlParam;
using binding::NumberArg;
using binding::StatusOf;
using binding::TextOrEmpty;
using binding::TextOrNone;

namespace {

constexpr int kDefaultPort = 3306;
constexpr std::int64_t kHighestPort = 65535;

// A client text as a text: the bytes up to its first NUL; "" for none.
std::string ClientText(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

Handle MYSQLCONNECT(const Value& cHost, const Value& cUser, const Value& cPassword,
                    const Value& nPort, const Value& nFlags, const Value& cDBName) {
  // A port that is not a number falls back to 3306.
  const std::int64_t port = nPort.IsNumber() ? IntegerArg(nPort) : kDefaultPort;
  // An out-of-range port, or a NUL byte in any of the four texts, gives the empty handle before
  // any client object is made.
  if (port < 0 || port > kHighestPort || AnyHoldsNul({&cHost, &cUser, &cPassword, &cDBName})) return Handle();
  // Only the low 32 bits of the flags number reach the client call.
  const auto flags = static_cast<unsigned long>(static_cast<std::uint32_t>(NumberArg(nFlags)));
  MYSQL* mysql = binding::NewNetworkClient();
  if (!mysql) return Handle();
  // A failed connect still yields a handle: returnConnection keeps the client object with
  // connected false, so its error can be read afterwards.
  const bool connected =
      mysql_real_connect(mysql, TextOrNone(cHost), TextOrNone(cUser), TextOrNone(cPassword),
                         TextOrNone(cDBName), static_cast<unsigned>(port), nullptr, flags) != nullptr;
  return binding::returnConnection(mysql, connected);
}

int MYSQLSELECTDB(const Value& hMysql, const Value& cDBName) {
  MYSQL* mysql = mysqlParam(hMysql);
  // A missing handle or a database name holding a NUL byte returns 1 without calling the client.
  if (!mysql || HoldsNul(cDBName)) return 1;
  return StatusOf(mysql_select_db(mysql, TextOrEmpty(cDBName).c_str()));
}

int MYSQLQUERY(const Value& hMysql, const Value& cQuery, const Value& nLen) {
  MYSQL* mysql = mysqlParam(hMysql);
  if (!mysql) return 1;
  const std::string& query = TextOrEmpty(cQuery);
  const std::int64_t asked = IntegerArg(nLen);
  // nLen is clamped to 0..query size: for example, 100 on a 10-byte query sends 10 bytes, and 0 or
  // a negative number sends the empty statement below.
  const std::uint64_t length = asked <= 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(asked), query.size());
  // Connector/C sends the text up to its NUL when asked for 0 bytes; a lone blank is the
  // empty statement that the server answers with "Query was empty".
  if (length == 0) return StatusOf(mysql_real_query(mysql, " ", 1));
  // A length that unsigned long cannot hold returns 1 instead of being cut short.
  const std::optional<unsigned long> size = binding::ClientSize<unsigned long>(length);
  if (!size) return 1;
  return StatusOf(mysql_real_query(mysql, query.data(), *size));
}

int MYSQLCOMMIT(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  // Commit, rollback and ping all return 1 when the argument is not a connection handle.
  return mysql ? StatusOf(mysql_commit(mysql)) : 1;
}

int MYSQLROLLBACK(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  return mysql ? StatusOf(mysql_rollback(mysql)) : 1;
}

int MYSQLPING(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  return mysql ? StatusOf(mysql_ping(mysql)) : 1;
}

int MYSQL_NEXT_RESULT(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  return mysql ? binding::NextResultStatusOf(mysql_next_result(mysql)) : 1;
}

int MYSQLFIELDCOUNT(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  // 0 columns when the argument is not a connection handle.
  return mysql ? static_cast<int>(mysql_field_count(mysql)) : 0;
}

int MYSQLGETERRNO(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  // 0 when the argument is not a connection handle; the text form below then gives "".
  return mysql ? static_cast<int>(mysql_errno(mysql)) : 0;
}

std::string MYSQLERROR(const Value& hMysql) {
  MYSQL* mysql = mysqlParam(hMysql);
  return mysql ? ClientText(mysql_error(mysql)) : std::string();
}

std::string MYSERVERINFO(const Value& hMysql) {
  binding::Connection* connection = connectionParam(hMysql);
  // A handle from a failed connect has no server to describe, so it gives "".
  if (!connection || !connection->connected) return std::string();
  return ClientText(mysql_get_server_info(connection->mysql));
}

std::string MYCLIENTINFO() { return ClientText(mysql_get_client_info()); }

bool _SETMULTISTATEMENT(const Value& hMysql, const Value& nOn) {
  MYSQL* mysql = mysqlParam(hMysql);
  if (!mysql) return true;
  const enum_mysql_set_option option =
      IntegerArg(nOn) != 0 ? MYSQL_OPTION_MULTI_STATEMENTS_ON : MYSQL_OPTION_MULTI_STATEMENTS_OFF;
  // Returns true on failure (no handle, or the client call's nonzero status) and false on success.
  return mysql_set_server_option(mysql, option) != 0;
}

}  // namespace kestrel
