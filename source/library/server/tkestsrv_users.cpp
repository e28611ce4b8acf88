// TKestrelSrv: accounts and privileges through generated GRANT, REVOKE, RENAME and DROP.
#include <optional>
#include <string>

#include "kestrel/binding.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/scoped_query.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

// The privilege list: an array's names joined, any other text as the caller wrote it.
std::string PrivilegeList(const Value& uPrivileges) {
  // Nil means every privilege. An array goes through SQLSTRINGFROMARRAY, so its names are trimmed
  // and lower-cased outside quotes unless the case-sensitive setting is on.
  if (uPrivileges.IsNil()) return "ALL PRIVILEGES";
  return uPrivileges.IsArray() ? SQLSTRINGFROMARRAY(uPrivileges) : uPrivileges.AsText();
}

// The database part of ON db.*: "*" as it stands, any other name quoted.
std::string DatabasePart(const std::string& database) {
  // "*" must stay bare so that ON *.* covers all databases; quoting it would name a database
  // called *.
  return database == "*" ? database : detail::QuoteName(database);
}

// A text argument trimmed, `fallback` for nil, nothing for a value that is no text.
std::optional<std::string> TrimmedText(const Value& value, const std::string& fallback) {
  // Examples: a nil host gives the fallback; a number gives nullopt, which callers treat as a
  // refused argument; " bob " gives "bob".
  if (value.IsNil()) return fallback;
  if (!value.IsText()) return std::nullopt;
  return AllTrim(value.AsText());
}

// True only for text that is present and not empty after trimming.
bool Given(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string TKestrelSrv::AccountLiteral(const std::string& text) const {
  // The text is escaped by the client library for the connection hMysql and then single-quoted.
  // This applies to user, host and password texts.
  return "'" + MYSQLESCAPE(text, hMysql) + "'";
}

std::string TKestrelSrv::Account(const std::string& user, const std::string& host) const {
  return AccountLiteral(user) + "@" + AccountLiteral(host);
}

bool TKestrelSrv::AddUser(const Value& cHost, const Value& cUser, const Value& cPassword, const Value& cDatabase,
                          const Value& lCreateDB, const Value& uPrivileges, const Value& cWithOption) {
  const std::optional<std::string> host = TrimmedText(cHost, this->cHost);
  const std::optional<std::string> user = TrimmedText(cUser, "");
  const std::optional<std::string> password = TrimmedText(cPassword, "");
  const std::optional<std::string> database = TrimmedText(cDatabase, "*");
  // Host, user and database must be non-empty. The password may be empty, which drops IDENTIFIED
  // BY, but it must be text or nil.
  if (!Given(host) || !Given(user) || !password || !Given(database)) return false;
  // A missing database is created only when lCreateDB is true and the name is not "*".
  if (!DBExist(*database) && lCreateDB.AsLogical() && *database != "*") DBCreate(*database);
  // Example: nil privileges, database "shop", user "bob" and host "%" give GRANT ALL PRIVILEGES ON
  // `shop`.* TO 'bob'@'%'. The database is quoted without a case change.
  std::string sql = "GRANT " + PrivilegeList(uPrivileges) + " ON " + DatabasePart(*database) + ".* TO " +
                    Account(*user, *host);
  if (!password->empty()) sql += " IDENTIFIED BY " + AccountLiteral(*password);
  // The WITH text is appended exactly as the caller wrote it.
  if (!IsEmpty(cWithOption)) sql += " WITH " + cWithOption.AsText();
  return SqlQuery(sql);
}

bool TKestrelSrv::RevokePrivileges(const Value& cHost, const Value& cUser, const Value& cDatabase,
                                   const Value& uPrivileges) {
  const std::optional<std::string> host = TrimmedText(cHost, this->cHost);
  const std::optional<std::string> user = TrimmedText(cUser, "");
  const std::optional<std::string> database = TrimmedText(cDatabase, "*");
  if (!Given(host) || !Given(user) || !Given(database)) return false;
  return SqlQuery("REVOKE " + PrivilegeList(uPrivileges) + " ON " + DatabasePart(*database) + ".* FROM " +
                  Account(*user, *host));
}

std::string TKestrelSrv::AccountPart(const Value& part) const {
  if (part.IsNil()) return "''";
  // Examples: nil gives '', "  " gives NULL, and " ann " gives 'ann'.
  if (IsBlank(part.AsText())) return "NULL";
  return AccountLiteral(AllTrim(part.AsText()));
}

bool TKestrelSrv::RenameUser(const Value& cUser, const Value& cHost, const Value& cNewUser) {
  const std::string host = AccountPart(cHost);
  // One host part serves both the old and the new account, so renaming never changes the host.
  return SqlQuery("RENAME USER " + AccountPart(cUser) + "@" + host + " TO " + AccountPart(cNewUser) + "@" + host);
}

bool TKestrelSrv::DropUser(const Value& cUser) { return SqlQuery("DROP USER " + cUser.AsText()); }

Array TKestrelSrv::GetPrivileges(const Value& nType) {
  // A nil nType means 2, and a non-number means 0, which selects nothing. Type 1 keeps contexts
  // naming ADMIN, 2 keeps those without SERVER, 3 keeps those naming TABLE, and 4 keeps all.
  const std::int64_t type = nType.IsNil() ? 2 : nType.IsNumber() ? nType.AsNumber().AsInt() : 0;
  Array names;
  const detail::ScopedQuery query(Query("SHOW PRIVILEGES"));
  if (!query.HasRow()) return names;
  // The context column is looked up by name, while the privilege name is read from field 1. The
  // loop starts on the first row, which HasRow confirmed.
  const std::int64_t context = query->FieldPos("context");
  for (; !query->Eof(); query->Skip()) {
    // Upper-casing makes the match case-blind. For example, "Tables" becomes "TABLES" and is kept
    // by type 3.
    const std::string kind = Upper(query->FieldGet(context).AsText());
    const bool selected = type == 1   ? kind.find("ADMIN") != std::string::npos
                          : type == 2 ? kind.find("SERVER") == std::string::npos
                          : type == 3 ? kind.find("TABLE") != std::string::npos
                                      : type == 4;
    if (selected) names.Append(Upper(query->FieldGet(1).AsText()));
  }
  return names;
}

}  // namespace kestrel
