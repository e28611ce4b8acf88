// TKestrelSrv: listing, testing, creating and dropping databases.
#include <string>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

// Returns true for a plain name. Otherwise it reports kErrNotAPlainName with the name through
// ReportInternal and returns false, so callers stop before that text is placed unquoted into SQL.
bool TKestrelSrv::CheckPlainName(const std::string& name) {
  if (detail::IsPlainName(name)) return true;
  ReportInternal(kErrNotAPlainName, name);
  return false;
}

Array TKestrelSrv::ListDBs(const Value& cWild) {
  Array names = MYSQLLISTDBS(hMysql, cWild);
  // A failed listing is reported here, but the names are returned either way.
  CheckError();
  return names;
}

bool TKestrelSrv::DBExist(const Value& cDatabase) {
  // An empty name never reaches the server and counts as not existing.
  if (IsEmpty(cDatabase)) return false;
  // The lowercased name is passed to ListDBs as its pattern, and any match at all counts as
  // existing.
  return !ListDBs(K_LOWERCASE(cDatabase)).Empty();
}

bool TKestrelSrv::DBCreate(const Value& cDatabase, const Value& lIfNotExists, const Value& cCharSet,
                           const Value& cCollate) {
  std::string sql = "CREATE DATABASE";
  // A nil flag counts as true, so IF NOT EXISTS is the default and only an explicit false leaves
  // it out.
  if (lIfNotExists.IsNil() || lIfNotExists.AsLogical()) sql += " IF NOT EXISTS";
  sql += ' ';
  sql += detail::SqlName(cDatabase);
  if (!IsEmpty(cCharSet)) {
    const std::string charSet = AllTrim(cCharSet.AsText());
    // The character set and collation are trimmed and must be plain names, because they are
    // appended without quoting.
    if (!CheckPlainName(charSet)) return false;
    sql += " CHARACTER SET " + charSet;
  }
  if (!IsEmpty(cCollate)) {
    const std::string collation = AllTrim(cCollate.AsText());
    if (!CheckPlainName(collation)) return false;
    sql += " COLLATE  " + collation;
  }
  return RunStatement(sql);
}

bool TKestrelSrv::DeleteDB(const Value& cDatabase, const Value& lIfExists) {
  std::string sql = "DROP DATABASE ";
  // Unlike DBCreate, there is no nil default here: IF EXISTS is added only when the flag reads as
  // true.
  if (lIfExists.AsLogical()) sql += " IF EXISTS ";
  sql += detail::SqlName(cDatabase);
  return RunStatement(sql);
}

}  // namespace kestrel
