// Listing, testing, dropping, altering and optimising tables; adding and dropping indexes.
#include <gtest/gtest.h>

#include <string>

#include "schema_test.hpp"

namespace kestrel::testing {
namespace {

using Tables = SchemaTest;

// Table and index names are trimmed and lower-cased, and "db.table" becomes `db`.`table`. Engines
// are trimmed and lower-cased. A column pair {name, 2} adds DESC and {name, 1} adds ASC. Index
// type 1 gives UNIQUE, 2 FULLTEXT, 3 SPATIAL and 4 PRIMARY KEY. Method 1 gives USING BTREE and 2
// USING HASH, and no method leaves a trailing space. DeleteIndex with true drops `PRIMARY`.
// DeleteTables joins an array with ", " and adds IF EXISTS when given true.
TEST_F(Tables, EngineIndexAndDropStatementTexts) {
  Sql("CREATE TABLE t1 (id INT PRIMARY KEY, a INT, b VARCHAR(10), g POINT NOT NULL, w TEXT) ENGINE=InnoDB;"
      "CREATE TABLE t2 (x INT)");
  const std::string db = "`" + dbName() + "`";
  EXPECT_TRUE(server->ChangeEngine(" T1 ", "MyISAM"));
  EXPECT_TRUE(server->ChangeEngine(dbName() + ".t1", " InnoDB"));
  // For example, {"a", {"b", 2}} is sent as (`a`,`b` DESC), and the name "Ia" is sent as `ia`.
  EXPECT_TRUE(server->CreateIndex("Ia", "t1", Array{"a", Array{"b", 2}}));
  EXPECT_TRUE(server->CreateIndex("ub", dbName() + ".T1", Array{Array{"b", 1}}, 1, 1));
  // A single column may be given as plain text instead of an array.
  EXPECT_TRUE(server->CreateIndex("ft", "t1", "w", 2));
  EXPECT_TRUE(server->CreateIndex("sp", "t1", Array{"g"}, 3));
  EXPECT_TRUE(server->CreateIndex("hb", "t1", Array{"a", "b"}, 0, 2));
  EXPECT_TRUE(server->DeleteIndex("ia", "t1"));
  // With the third argument true, the name given is ignored and the primary key is dropped.
  EXPECT_TRUE(server->DeleteIndex("ignored", "t1", true));
  // A null name with type 4 sends no index name, which leaves two spaces after PRIMARY KEY.
  EXPECT_TRUE(server->CreateIndex(Value(), "t1", Array{"id"}, 4));
  server->Compact("T2");
  // Sent and succeeding right after Compact, so OPTIMIZE leaves no pending result on the
  // connection.
  EXPECT_TRUE(server->SqlQuery("DO 1"));
  EXPECT_TRUE(server->DeleteTables(Array{"t1", dbName() + ".T2"}));
  EXPECT_TRUE(server->DeleteTables("t1", true));
  EXPECT_EQ(TakeSent(), (Statements{
                            "ALTER TABLE `t1` ENGINE = myisam",
                            "ALTER TABLE " + db + ".`t1` ENGINE = innodb",
                            "ALTER TABLE `t1` ADD INDEX `ia` (`a`,`b` DESC) ",
                            "ALTER TABLE " + db + ".`t1` ADD UNIQUE `ub` (`b` ASC) USING BTREE",
                            "ALTER TABLE `t1` ADD FULLTEXT `ft` (`w`) ",
                            "ALTER TABLE `t1` ADD SPATIAL `sp` (`g`) ",
                            "ALTER TABLE `t1` ADD INDEX `hb` (`a`,`b`) USING HASH",
                            "DROP INDEX `ia` ON `t1`",
                            "DROP INDEX `PRIMARY` ON `t1`",
                            "ALTER TABLE `t1` ADD PRIMARY KEY  (`id`) ",
                            "OPTIMIZE TABLE `t2`",
                            "DO 1",
                            "DROP TABLE `t1`, " + db + ".`t2`",
                            "DROP TABLE  IF EXISTS `t1`",
                        }));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(Sql("SHOW TABLES"), "");
}

// The method clause comes after the column list. Only the RTREE statement is refused by the
// server, with code 1210, while HASH and BTREE are accepted on a MEMORY table.
TEST_F(Tables, AnIndexMethodFollowsTheColumnList) {
  Sql("CREATE TABLE m (a INT) ENGINE=MEMORY");
  EXPECT_TRUE(server->CreateIndex("h", "m", Array{"a"}, 0, 2));
  EXPECT_TRUE(server->CreateIndex("b", "m", Array{"a"}, 1, 1));
  // The server builds R-trees for SPATIAL indexes only, and refuses the method elsewhere.
  EXPECT_FALSE(server->CreateIndex("r", "m", Array{"a"}, 0, 3));
  EXPECT_EQ(TakeSent(), (Statements{"ALTER TABLE `m` ADD INDEX `h` (`a`) USING HASH",
                                    "ALTER TABLE `m` ADD UNIQUE `b` (`a`) USING BTREE",
                                    "ALTER TABLE `m` ADD INDEX `r` (`a`) USING RTREE"}));
  EXPECT_EQ(TakeCodes(), (Codes{1210}));
  // The server kept the hash method, so the clause was applied and not just accepted.
  EXPECT_NE(Sql("SHOW CREATE TABLE m").find("KEY `h` (`a`) USING HASH"), std::string::npos);
}

// Names containing separators, spaces, backticks or commas, and the empty name, are refused before
// anything is sent. ChangeEngine and ChangeEngineAll each add one kErrNotAPlainName per call,
// giving 10 reports for the 5 names, and the table keeps its engine.
TEST_F(Tables, EngineNamesMustBePlainWords) {
  Sql("CREATE TABLE t (id INT) ENGINE=InnoDB");
  for (const char* bad : {"InnoDB; DROP TABLE t", "Inno DB", "`InnoDB`", "", "InnoDB,"}) {
    EXPECT_FALSE(server->ChangeEngine("t", bad)) << bad;
    server->ChangeEngineAll(bad);
  }
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(TakeCodes(), Codes(10, kErrNotAPlainName));
  EXPECT_EQ(Sql("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"), "InnoDB");
}

// ChangeEngineAll sends one ALTER per listed table, including the view tb. The view's failure
// (1347) is reported, and tc is still converted afterwards. Compact then optimises every listed
// object without raising a report.
TEST_F(Tables, ChangeEngineAllAndCompactGoOnAfterAFailingTable) {
  Sql("CREATE TABLE ta (id INT) ENGINE=MyISAM; CREATE VIEW tb AS SELECT 1 AS one;"
      "CREATE TABLE tc (id INT) ENGINE=MyISAM");
  server->ChangeEngineAll("InnoDB");
  EXPECT_EQ(TakeSent(), (Statements{"ALTER TABLE `ta` ENGINE = innodb", "ALTER TABLE `tb` ENGINE = innodb",
                                    "ALTER TABLE `tc` ENGINE = innodb"}));
  EXPECT_EQ(TakeCodes(), (Codes{1347}));
  EXPECT_EQ(Sql("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
            "InnoDB\nInnoDB");

  server->Compact();
  // A whitespace-only name counts as no name, so it optimises all three again, just as the bare
  // call did.
  server->Compact(" \t");
  EXPECT_TRUE(server->SqlQuery("DO 1"));
  const Statements optimize = {"OPTIMIZE TABLE `ta`", "OPTIMIZE TABLE `tb`", "OPTIMIZE TABLE `tc`"};
  Statements expected = optimize;
  // The expected list is the three OPTIMIZE statements twice, then the probe "DO 1".
  expected.insert(expected.end(), optimize.begin(), optimize.end());
  expected.push_back("DO 1");
  EXPECT_EQ(TakeSent(), expected);
  EXPECT_TRUE(recorder.calls.empty());
}

// TableExist trims and lower-cases the name and matches it as a LIKE pattern in the current
// database. A qualified name looks in the named database instead. A blank or null name returns
// false without a report. An unknown database returns false with the server's report, and the
// connection stays in dbName().
TEST_F(Tables, TableExistTakesAPatternAndAQualifiedName) {
  Sql("CREATE TABLE tax (id INT)");
  const std::string side = SideDatabase("side");
  SqlRoot("CREATE DATABASE `" + side + "`; CREATE TABLE `" + side + "`.far (id INT)");
  EXPECT_TRUE(server->TableExist("tax"));
  // " T_X " becomes "t_x", and "_" matches any one character, so "tax" is found.
  EXPECT_TRUE(server->TableExist(" T_X "));
  EXPECT_TRUE(server->TableExist("t%"));
  // "far" exists only in the side database, so an unqualified lookup misses it.
  EXPECT_FALSE(server->TableExist("far"));
  EXPECT_FALSE(server->TableExist(""));
  EXPECT_FALSE(server->TableExist(Value()));
  EXPECT_TRUE(server->TableExist(dbName() + ".tax"));
  EXPECT_TRUE(server->TableExist(side + ".far"));
  EXPECT_FALSE(server->TableExist(side + ".tax"));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(server->TableExist("no_such_database_here.tax"));
  EXPECT_EQ(TakeCodes(), (Codes{1049}));
  EXPECT_EQ(ConnectionDatabase(*server), dbName());
  EXPECT_EQ(Texts(server->ListTables()), (Statements{"tax"}));
  EXPECT_TRUE(server->ListTables("x%").Empty());
  SqlRoot("DROP DATABASE `" + side + "`");
}

// With case-sensitivity off, "MixedCase" is folded to "mixedcase" and misses the stored table.
// After K_SETCASESENSITIVE(true), names pass unchanged to every method here, and the lower-case
// spelling no longer matches.
TEST_F(Tables, TheCaseSensitiveSettingReachesAMixedCaseTable) {
  Sql("CREATE TABLE MixedCase (Id INT PRIMARY KEY AUTO_INCREMENT, Val VARCHAR(10))");
  EXPECT_FALSE(server->TableExist("MixedCase"));
  K_SETCASESENSITIVE(true);
  EXPECT_TRUE(server->TableExist("MixedCase"));
  EXPECT_FALSE(server->TableExist("mixedcase"));
  EXPECT_TRUE(server->IsAutoIncrement("Id", "MixedCase"));
  EXPECT_TRUE(server->Insert("MixedCase", Array{"Val"}, Array{"one"}));
  EXPECT_TRUE(server->Update("MixedCase", Array{"Val"}, Array{"two"}, "Id = 1"));
  // One row was inserted into an empty AUTO_INCREMENT table, so the next value is 2.
  EXPECT_EQ(server->GetAutoIncrement("MixedCase"), Number::Integer(2));
  EXPECT_TRUE(server->CreateIndex("IxVal", "MixedCase", Array{"Val"}));
  EXPECT_TRUE(server->ChangeEngine("MixedCase", "MyISAM"));
  server->Compact("MixedCase");
  EXPECT_EQ(Sql("SELECT Val FROM MixedCase"), "two");
  EXPECT_TRUE(server->DeleteIndex("IxVal", "MixedCase"));
  EXPECT_TRUE(server->DeleteTables("MixedCase"));
  EXPECT_TRUE(recorder.calls.empty());
  const Statements sent = TakeSent();
  // The index statement is the fourth of the eight sent, and the drop is the last.
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[3], "ALTER TABLE `MixedCase` ADD INDEX `IxVal` (`Val`) ");
  EXPECT_EQ(sent[7], "DROP TABLE `MixedCase`");
}

// A table whose name and columns hold backticks, quotes and statement text is made, used
// and dropped as one table, and nothing else changes.
TEST_F(Tables, HostileNamesChangeNoStatement) {
  Sql("CREATE TABLE sentinel (id INT); INSERT INTO sentinel VALUES (1)");
  // The table, column and index names each hold a backtick, a quote and statement text. Every
  // method must quote them so that they stay one identifier each.
  const std::string table = "t`; drop table sentinel; -- 'x\"y";
  const std::string column = "v`'); drop table sentinel; --\"";
  const std::string index = "i`' drop";
  const Array structure = {Array{"id", "N", 10, 0, true, Value()}, Array{column, "C", 10, 0, Value(), "it's"}};
  ASSERT_TRUE(server->CreateTable(table, structure, "id", column, "id"));
  EXPECT_TRUE(server->TableExist(table));
  EXPECT_TRUE(server->Insert(table, Array{column}, Array{"a`b'c"}));
  EXPECT_TRUE(server->Update(table, Array{column}, Array{"d`e'f"}, "id = 1"));
  EXPECT_EQ(server->TableStructure(table).Len(), 2u);
  const Value initial = server->TableInitValues(table);
  ASSERT_TRUE(initial.IsHash());
  // The default containing a quote comes back intact. AllTrim removes any padding around it.
  EXPECT_EQ(AllTrim(initial.AsHash().Get(column).AsText()), "it's");
  EXPECT_TRUE(server->IsAutoIncrement("id", table));
  EXPECT_EQ(server->GetAutoIncrement(table), Number::Integer(2));
  EXPECT_TRUE(server->CreateIndex(index, table, Array{column, "id"}));
  EXPECT_TRUE(server->DeleteIndex(index, table));
  EXPECT_TRUE(server->ChangeEngine(table, "MyISAM"));
  server->Compact(table);
  EXPECT_NE(server->CreateInfo(table), "");
  // The raw SQL doubles every backtick inside the identifiers. The row is found under the exact
  // given names, holding the updated value with its backtick and quote intact.
  EXPECT_EQ(Sql("SELECT id, `" + std::string("v``'); drop table sentinel; --\"") + "` FROM `" +
                "t``; drop table sentinel; -- 'x\"y`"),
            "1\td`e'f");
  EXPECT_TRUE(server->DeleteTables(Array{table}, true));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(Texts(server->ListTables()), (Statements{"sentinel"}));
  // The sentinel still exists with its one row, so none of the embedded DROP texts ran.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM sentinel"), "1");
}

}  // namespace
}  // namespace kestrel::testing
