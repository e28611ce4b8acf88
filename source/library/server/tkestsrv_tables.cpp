// TKestrelSrv: listing, testing and dropping tables, changing their engine, optimising them.
#include <string>

#include "server/database_switch.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

// The table names of `uTables` (a list, or one name) quoted and joined by ", ".
std::string TableList(const Value& uTables) {
  // A non-array value is treated as one name. Each name is trimmed, case-adjusted and backquoted,
  // so {"A","b"} gives `a`, `b` while the case-sensitive setting is off.
  if (!uTables.IsArray()) return detail::SqlName(uTables);
  std::string names;
  for (const Value& table : uTables.AsArray()) {
    if (!names.empty()) names += ", ";
    names += detail::SqlName(table);
  }
  return names;
}

std::string AlterEngine(const std::string& quotedTable, const std::string& engine) {
  return "ALTER TABLE " + quotedTable + " ENGINE = " + engine;
}

}  // namespace

Array TKestrelSrv::ListTables(const Value& cWild) {
  Array names = MYSQLLISTTBLS(hMysql, cWild);
  CheckError();
  return names;
}

bool TKestrelSrv::TableExist(const Value& cTable) {
  // An empty name is never looked up.
  if (IsEmpty(cTable)) return false;
  const std::string name = K_LOWERCASE(cTable);
  const detail::ScopedDatabaseSwitch database(*this, name);
  // When the switch is not ready, the error goes through CheckError and the table counts as
  // absent.
  if (!database.Ready()) {
    CheckError();
    return false;
  }
  // The table part held by the switch is used as the ListTables wildcard; any listed name counts
  // as an existing table.
  return !ListTables(std::string(database.Table())).Empty();
}

bool TKestrelSrv::DeleteTables(const Value& uTables, const Value& lIfExists) {
  std::string sql = "DROP TABLE ";
  // With lIfExists true, the text holds doubled blanks around IF EXISTS; the server accepts this.
  if (lIfExists.AsLogical()) sql += " IF EXISTS ";
  sql += TableList(uTables);
  return RunStatement(sql);
}

bool TKestrelSrv::ChangeEngine(const Value& cTable, const Value& cEngine) {
  const std::string engine = K_LOWERCASE(cEngine);
  // The engine goes into ALTER TABLE unquoted, so CheckPlainName must accept it before any SQL is
  // built. A rejected name returns false from here without a statement.
  if (!CheckPlainName(engine)) return false;
  return RunStatement(AlterEngine(detail::SqlName(cTable), engine));
}

void TKestrelSrv::ChangeEngineAll(const Value& cEngine) {
  const std::string engine = K_LOWERCASE(cEngine);
  if (!CheckPlainName(engine)) return;
  // Names come back from the server and are quoted as they stand, with no K_LOWERCASE. A failure
  // on one table does not stop the loop.
  for (const Value& table : ListTables()) RunStatement(AlterEngine(detail::QuoteName(table.AsText()), engine));
}

void TKestrelSrv::Compact(const Value& cTable) {
  // A non-text or blank cTable means every listed table is optimised. Otherwise only the given
  // table is, through SqlName.
  const bool everyTable = !cTable.IsText() || IsBlank(cTable.AsText());
  const Array tables = everyTable ? ListTables() : Array{cTable};
  for (const Value& table : tables) {
    const std::string name = everyTable ? detail::QuoteName(table.AsText()) : detail::SqlName(table);
    // OPTIMIZE answers with a result set: read and drop it before the next command.
    if (RunStatement("OPTIMIZE TABLE " + name)) MYSQLSTORERESULT(hMysql);
  }
}

}  // namespace kestrel
