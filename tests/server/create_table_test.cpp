// CREATE TABLE from a structure array: the statement text, the table the server made of it,
// and the structure checks.
#include <gtest/gtest.h>

#include <string>

#include "schema_test.hpp"

namespace kestrel::testing {
namespace {

class CreateTable : public SchemaTest {
 protected:
  // The server's CREATE TABLE text of `table`, its lines joined by "\n".
  std::string ShowCreate(const std::string& table) const {
    // The result row reads the table name, a tab, then the text with its line breaks written as
    // backslash-n.
    std::string text = Sql("SHOW CREATE TABLE `" + table + "`");
    text = text.substr(text.find('\t') + 1);
    // Each escaped pair becomes one newline; searching on from at + 1 skips the character just
    // written.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
      text.replace(at, 2, "\n");
    }
    return text;
  }
};

TEST_F(CreateTable, EveryLetterWithKeysDefaultsAndTheAutoIncrementColumn) {
  // Each row is name, letter, width, decimals, NOT NULL flag and default; nil leaves a flag or
  // default unset.
  const Value none;
  const Array structure = {
      Array{"Id", "N", 10, 0, true, none},
      Array{"Small", "N", 4, 0, none, 7},
      Array{"Medium", "N", 5, 0, none, 0},
      Array{"Plain", "N", 9, 0, false, none},
      Array{"Big", "N", 18, 0, none, -5},
      Array{"Wide", "N", 19, 0, none, none},
      Array{"Price", "N", 10, 2, true, 12.5},
      Array{"Name", "C", 20, 0, true, " O'Brien \\ \"x\" "},
      Array{"Blank", "C", 5, 0, none, "  "},
      Array{"Note", "M", 0, 0, none, "no default for memos"},
      Array{"Born", "D", 8, 0, none, Date::FromYmd(2000, 1, 2)},
      Array{"Ok", "L", 1, 0, none, true},
      Array{"Pic", "B", 10, 0, none, none},
      Array{"Count", "I", 8, 0, false, 3},
      Array{"Stamp", "T", 0, 0, none, none},
      Array{"Other", "X", 3, 0, none, "a'b"},
  };
  // Arguments after the structure are the primary key, unique key, auto-increment column and extra
  // text; key names match columns regardless of case and spacing.
  ASSERT_TRUE(server->CreateTable("Typed", structure, "ID", "name", "id", " ENGINE=InnoDB COMMENT='Mixed Case'"));
  EXPECT_EQ(TakeSent(),
            (Statements{"CREATE TABLE  IF NOT EXISTS `typed` ("
                        "`Id` int(10) NOT NULL  auto_increment,"
                        "`Small` smallint(4) DEFAULT 7,"
                        "`Medium` mediumint(5) DEFAULT 0,"
                        "`Plain` int(9),"
                        "`Big` bigint(18) DEFAULT -5,"
                        "`Wide` decimal(19,0),"
                        "`Price` decimal(10,2) NOT NULL  DEFAULT 12.5,"
                        "`Name` char(20) NOT NULL  DEFAULT 'O\\'Brien \\\\ \\\"x\\\"',"
                        "`Blank` char(5) DEFAULT NULL,"
                        "`Note` text,"
                        "`Born` date  DEFAULT '2000-01-02',"
                        "`Ok` tinyint (1) DEFAULT 1,"
                        "`Pic` mediumblob ,"
                        "`Count` mediumint  DEFAULT 3,"
                        "`Stamp` timestamp(0),"
                        "`Other` char(3) DEFAULT 'a\\'b',"
                        " PRIMARY KEY (`id`), UNIQUE `name` (`name`))engine=innodb comment='Mixed Case';"}));
  EXPECT_TRUE(recorder.calls.empty());
  // The server's own text: key columns take the columns' case, and the width-less mediumint shows
  // as mediumint(9).
  EXPECT_EQ(ShowCreate("typed"),
            "CREATE TABLE `typed` (\n"
            "  `Id` int(10) NOT NULL AUTO_INCREMENT,\n"
            "  `Small` smallint(4) DEFAULT 7,\n"
            "  `Medium` mediumint(5) DEFAULT 0,\n"
            "  `Plain` int(9) DEFAULT NULL,\n"
            "  `Big` bigint(18) DEFAULT -5,\n"
            "  `Wide` decimal(19,0) DEFAULT NULL,\n"
            "  `Price` decimal(10,2) NOT NULL DEFAULT 12.50,\n"
            "  `Name` char(20) NOT NULL DEFAULT 'O''Brien \\\\\\\\ \"x\"',\n"
            "  `Blank` char(5) DEFAULT NULL,\n"
            "  `Note` text DEFAULT NULL,\n"
            "  `Born` date DEFAULT '2000-01-02',\n"
            "  `Ok` tinyint(1) DEFAULT 1,\n"
            "  `Pic` mediumblob DEFAULT NULL,\n"
            "  `Count` mediumint(9) DEFAULT 3,\n"
            "  `Stamp` timestamp NULL DEFAULT NULL,\n"
            "  `Other` char(3) DEFAULT 'a''b',\n"
            "  PRIMARY KEY (`Id`),\n"
            "  UNIQUE KEY `name` (`Name`)\n"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci COMMENT='Mixed Case'");
}

TEST_F(CreateTable, WithoutRowsTheExtraTextCarriesTheDefinition) {
  Sql("CREATE TABLE src (id INT)");
  // Without rows the extra text alone defines the table, lowercased outside quotes.
  EXPECT_TRUE(server->CreateTable("Copy", Value(), Value(), Value(), Value(), "LIKE src"));
  // The key arguments are ignored without rows; false as seventh argument drops IF NOT EXISTS.
  EXPECT_TRUE(
      server->CreateTable("made", Array(), "ignored", "ignored", "ignored", "AS SELECT 'Ann' AS One", false));
  // A qualified name is split and each part quoted: `db`.`q`.
  EXPECT_TRUE(server->CreateTable(dbName() + ".q", Array{Array{"a", "C", 3, 0, Value(), Value()}}, Value(), Value(),
                                  Value(), Value(), false));
  // Without IF NOT EXISTS the repeated table fails with the server's code.
  EXPECT_FALSE(server->CreateTable("q", Array{Array{"a", "C", 3, 0, Value(), Value()}}, Value(), Value(), Value(),
                                   Value(), false));
  EXPECT_EQ(TakeSent(), (Statements{"CREATE TABLE  IF NOT EXISTS `copy` like src;",
                                    "CREATE TABLE `made` as select 'Ann' as one;",
                                    "CREATE TABLE `" + dbName() + "`.`q` (`a` char(3));",
                                    "CREATE TABLE `q` (`a` char(3));"}));
  EXPECT_EQ(TakeCodes(), (Codes{1050}));
  EXPECT_EQ(Sql("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1"),
            "copy\nmade\nq\nsrc");
  EXPECT_EQ(Sql("SELECT one FROM made"), "Ann");
}

TEST_F(CreateTable, FailedChecksReportAndSendNothing) {
  const Value none;
  const Array good = {"id", "N", 5, 0, true, none};
  struct Case {
    const char* name;
    Array rows;
    Value primary, unique, autoIncrement;
    int code;
    bool internal;
  };
  // Structure faults report with internal false and key faults with internal true; the rows are
  // checked before the keys, and the first faulty row decides the code.
  const std::vector<Case> cases = {
      {"short row", {good, Array{"a", "C", 3, 0, none}}, none, none, none, kErrStructureTooShort, false},
      {"row that is no array", {good, "a"}, none, none, none, kErrStructureTooShort, false},
      {"flag that is no logical", {good, Array{"a", "C", 3, 0, "yes", none}}, none, none, none,
       kErrStructureNotNull, false},
      {"first faulty row decides", {Array{"a", "C", 3, 0, 1, none}, Array{"b"}}, none, none, none,
       kErrStructureNotNull, false},
      {"structure before keys", {Array{"b"}}, "nope", none, none, kErrStructureTooShort, false},
      {"primary key", {good}, "nope", none, none, kErrPrimaryKeyColumn, true},
      {"unique key", {good}, "id", "nope", none, kErrUniqueKeyColumn, true},
      {"auto-increment column", {good}, "id", "id", "nope", kErrAutoIncrementColumn, true},
      {"keys compare after K_LOWERCASE", {Array{"Id", "N", 5, 0, true, none}}, " iD ", none, "ID", 0, false},
  };
  for (const Case& c : cases) {
    const bool created = server->CreateTable("checked", c.rows, c.primary, c.unique, c.autoIncrement);
    // A zero code marks the case that must succeed and send one statement.
    if (c.code == 0) {
      EXPECT_TRUE(created) << c.name;
      EXPECT_EQ(TakeSent().size(), 1u) << c.name;
      EXPECT_TRUE(recorder.calls.empty()) << c.name;
      continue;
    }
    EXPECT_FALSE(created) << c.name;
    EXPECT_TRUE(TakeSent().empty()) << c.name;
    ASSERT_EQ(recorder.calls.size(), 1u) << c.name;
    EXPECT_EQ(recorder.calls[0].code, c.code) << c.name;
    EXPECT_EQ(recorder.calls[0].internal, c.internal) << c.name;
    recorder.calls.clear();
  }
}

TEST_F(CreateTable, WithoutVerifyingTheStatementGoesAsPassed) {
  const Array rows = {Array{"a", "C", 3, 0, Value(), Value()}};
  // With false as eighth argument the key goes unchecked, lowercased, and the server rejects the
  // unknown column.
  EXPECT_FALSE(server->CreateTable("unchecked", rows, "Nope", Value(), Value(), Value(), true, false));
  EXPECT_EQ(TakeSent(), (Statements{"CREATE TABLE  IF NOT EXISTS `unchecked` (`a` char(3), PRIMARY KEY (`nope`));"}));
  EXPECT_EQ(TakeCodes(), (Codes{1072}));
  // A stored code of an earlier failure does not stop a valid structure.
  EXPECT_FALSE(server->CreateTable("unchecked", rows, "nope"));
  // Here the key matches the column a, so the table is created and only the checked failure was
  // reported.
  EXPECT_TRUE(server->CreateTable("unchecked", rows, "a"));
  EXPECT_EQ(TakeCodes(), (Codes{kErrPrimaryKeyColumn}));
  // Rows missing elements read them as nil.
  EXPECT_TRUE(server->CreateTable("short", Array{Array{"b", "N", 3}}, Value(), Value(), Value(), Value(), true, false));
  // An N of width 3 becomes smallint(3).
  EXPECT_EQ(TakeSent().back(), "CREATE TABLE  IF NOT EXISTS `short` (`b` smallint(3));");
}

TEST_F(CreateTable, ItsTableRunsBackFromCreateInfoInAnotherDatabase) {
  // Reserved words as names, which the statement must quote.
  const Array rows = {Array{"order", "N", 10, 0, true, Value()}, Array{"select", "C", 10, 0, Value(), "it's"},
                      Array{"key", "M", 0, 0, Value(), Value()}};
  ASSERT_TRUE(server->CreateTable("reserved", rows, "order", "select", "order"));
  // The text has no database in it, so run in another database it makes the same table again.
  const std::string text = server->CreateInfo("reserved");
  const std::string copy = SideDatabase("copy");
  SqlRoot("CREATE DATABASE `" + copy + "`");
  ASSERT_TRUE(server->SelectDB(copy));
  EXPECT_TRUE(server->SqlQuery(text)) << text;
  EXPECT_EQ(server->CreateInfo("reserved"), text);
  EXPECT_TRUE(recorder.calls.empty());
  SqlRoot("DROP DATABASE `" + copy + "`");
}

}  // namespace
}  // namespace kestrel::testing
