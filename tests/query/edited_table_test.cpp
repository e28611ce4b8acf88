// The table that Save and Delete write to, read from a query's FROM entry: one table, with
// or without an alias, or nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kestrel/value.hpp"
#include "query/edited_table.hpp"

namespace kestrel::testing {
namespace {

// An empty optional in name means EditedTableOf refuses the entry, and table is then not checked.
struct EntryCase {
  std::string entry;
  std::optional<std::string> name;   // as written into the statements; nullopt: refused
  std::string table;                 // the table's own name
};

TEST(EditedTable, AnEntryThatNamesOneTableGivesItsOwnName) {
  const std::vector<EntryCase> cases = {
      {"t", "t", "t"},
      {"  t\r\n", "t", "t"},
      {"t x", "t", "t"},
      {"t AS x", "t", "t"},
      {"t\tas\nx", "t", "t"},
      {"db.t", "db.t", "t"},
      {"`d b`.`t``q` AS `x y`", "`d b`.`t``q`", "t`q"},
      {"`t`", "`t`", "t"},
      {"t $x", "t", "t"},
      {"t JOIN u ON t.id = u.id", std::nullopt, ""},
      {"t NATURAL JOIN u", std::nullopt, ""},
      {"t STRAIGHT_JOIN u", std::nullopt, ""},
      {"(SELECT * FROM t) d", std::nullopt, ""},
      {"t USE INDEX (i)", std::nullopt, ""},
      {"t PARTITION (p0)", std::nullopt, ""},
      {"t AS", std::nullopt, ""},
      {"a.b.c", std::nullopt, ""},
      {"`unclosed", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"   ", std::nullopt, ""},
  };
  // Blanks and line ends are trimmed, and an alias is dropped with or without AS. A qualified name
  // keeps its database part, while table is only the last part. Backquoted names stay as written
  // in name, and in table their doubled backquote becomes one ("t``q" gives "t`q"). Joins,
  // subqueries, index hints, PARTITION, a trailing AS, three parts, an unclosed backquote and an
  // empty entry are all refused.
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::optional<detail::EditedTable> edited = detail::EditedTableOf(c.entry);
    ASSERT_EQ(edited.has_value(), c.name.has_value());
    if (!edited) continue;
    EXPECT_EQ(edited->name, *c.name);
    EXPECT_EQ(edited->table, c.table);
  }
}

TEST(EditedTable, AFromListGivesATableOnlyWhenItsOneEntryNamesOne) {
  struct ListCase {
    std::string label;
    Array tables;
    std::optional<std::string> name;
  };
  const std::vector<ListCase> cases = {
      {"one table", Array{"t x"}, "t"},
      {"no entry", Array(), std::nullopt},
      {"two tables", Array{"a", "b"}, std::nullopt},
      {"a join", Array{"a JOIN b ON a.id = b.id"}, std::nullopt},
      {"an entry that is no text", Array{Value()}, std::nullopt},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The list overload gives a table only for exactly one entry that is text and names one table;
    // no entry, two entries, a join and a non-text entry all give nothing.
    const std::optional<detail::EditedTable> edited = detail::EditedTableOf(c.tables);
    ASSERT_EQ(edited.has_value(), c.name.has_value());
    if (edited) {
      EXPECT_EQ(edited->name, *c.name);
    }
  }
}

}  // namespace
}  // namespace kestrel::testing
