// EditedTable: the one table that a query's Save and Delete write to, read from the query's
// FROM entry.
//
// Only an entry that names one table is written to: `name`, `name alias` or
// `name AS alias`, where name is a table or database.table, each part a plain word or
// backquoted. A JOIN, a derived table (a subquery), a table function, index hints or a
// PARTITION list name something else, and no statement is built for them.
//
// Internal to the library; pure functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kestrel/array.hpp"

namespace kestrel::detail {

struct EditedTable {
  // The table as the FROM entry names it, without its alias ("t", "db.t", "`d`.`t`"):
  // SQL that already ran, written into the statements as it stands.
  std::string name;
  // The table's own name without its database, backquotes removed (a doubled backquote
  // read as one): the name the server gives as a result column's original table.
  std::string table;
};

// A column of the edited table, as the server describes it (SHOW COLUMNS).
struct EditedColumn {
  std::string name;
  bool generated = false;  // VIRTUAL or STORED: the server computes it, nothing writes it
};

// The table of the FROM entry `entry` (blanks, tabs and line breaks around and between its
// words allowed); nullopt for an entry that names anything but one table, and for an
// empty one.
std::optional<EditedTable> EditedTableOf(std::string_view entry);

// The table of a query's FROM list `tables` (its table entries): the table of its entry
// when it holds exactly one, else nullopt (no entry, several, or one that names anything
// but one table, such as a JOIN).
std::optional<EditedTable> EditedTableOf(const Array& tables);

}  // namespace kestrel::detail
