// Restore: which lines run, progress and cancelling, the database line, failures and files
// cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_test.hpp"
#include "kestrel/error_codes.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

using Restore = DumpTest;

TEST_F(Restore, RunsOnlyTheStatementLinesThatStartTheLine) {
  Sql("CREATE TABLE t (v VARCHAR(60)); CREATE TABLE gone (v INT)");
  const auto server = Connect();
  WriteFile(Path("dump.sql"),
            "-- INSERT INTO t VALUES ('3')\r\n"
            "  INSERT INTO t VALUES ('1')\r\n"
            "x INSERT INTO t VALUES ('2')\r\n"
            "INSERT INTO t VALUES ('CREATE DATABASE IF NOT EXISTS evil');\r\n"
            "LOCK TABLES t WRITE;\r\n"
            "UNLOCK TABLES\r\n"
            "\tDROP TABLE IF EXISTS gone\r\n"
            "SELECT 1\r\n"
            "insert into t values ('4')\n"
            "INSERT INTO t VALUES ('5')\r\n");
  SentStatements statements;
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  const std::vector<std::string> expected = {"  INSERT INTO t VALUES ('1')",
                                             "INSERT INTO t VALUES ('CREATE DATABASE IF NOT EXISTS evil')",
                                             "LOCK TABLES t WRITE", "UNLOCK TABLES", "\tDROP TABLE IF EXISTS gone"};
  EXPECT_EQ(statements.texts, expected);
  EXPECT_EQ(server->cDBName, dbName());
  EXPECT_EQ(Sql("SELECT v FROM t ORDER BY v"), "1\nCREATE DATABASE IF NOT EXISTS evil");
}

TEST_F(Restore, ProgressNamesTheTableOfEachLine) {
  const auto server = Connect();
  WriteFile(Path("dump.sql"), "-- ** Table: x\r\n-- ** BEGIN x\r\n--\r\n-- ** END x\r\n** BEGIN y\r\n** END y");
  ProgressLog log;
  EXPECT_TRUE(server->Restore(Path("dump.sql"), Cell(), log.Callback()));
  const std::vector<Args> expected = {
      {1}, {3, "", 6, 1}, {3, "", 6, 2}, {3, "x", 6, 3}, {3, "x", 6, 4}, {3, "x", 6, 5}, {3, "y", 6, 6}, {4}};
  EXPECT_EQ(log.calls, expected);
  EXPECT_FALSE(server->bOnRestore.IsNil());  // kept for later calls
}

TEST_F(Restore, TheCancelFlagStopsBeforeTheNextLine) {
  Sql("CREATE TABLE t (v INT)");
  const auto server = Connect();
  WriteFile(Path("dump.sql"), "INSERT INTO t VALUES (1)\r\nINSERT INTO t VALUES (2)\r\nINSERT INTO t VALUES (3)");
  ProgressLog before;
  SentStatements statements;
  EXPECT_FALSE(server->Restore(Path("dump.sql"), Cell(true), before.Callback()));
  EXPECT_EQ(before.Phases(), (std::vector<int>{1, 0}));
  EXPECT_TRUE(statements.texts.empty());

  Cell cancel;
  ProgressLog during;
  const Value callback = during.Callback([&](const Args& args) {
    if (PhaseOf(args) == 3 && Arg(args, 4) == Value(2)) cancel.Set(true);
  });
  EXPECT_FALSE(server->Restore(Path("dump.sql"), cancel, callback));
  EXPECT_EQ(during.Phases(), (std::vector<int>{1, 3, 3, 0}));
  EXPECT_EQ(Sql("SELECT v FROM t ORDER BY v"), "1\n2");
}

TEST_F(Restore, AMissingFileIsReportedWithoutAnyCallback) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ProgressLog log;
  EXPECT_FALSE(server->Restore(Path("missing.sql"), Cell(), log.Callback()));
  EXPECT_TRUE(log.calls.empty());
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrFile);
  EXPECT_TRUE(recorder.calls[0].internal);

  // A name that exists but cannot be read runs as an empty file.
  std::filesystem::create_directory(Path("directory"));
  recorder.calls.clear();
  EXPECT_TRUE(server->Restore(Path("directory"), Cell(), log.Callback()));
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Restore, AFailingStatementIsReportedWithItsLineAndTheRestRuns) {
  Sql("CREATE TABLE t (v INT)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  WriteFile(Path("dump.sql"), "-- one\r\nINSERT INTO missing VALUES (1)\r\nINSERT INTO t VALUES (2)\r\n");
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, 1146);
  EXPECT_EQ(recorder.calls[0].extra, Value("line 2 of " + Path("dump.sql")));
  EXPECT_EQ(Sql("SELECT v FROM t"), "2");
}

TEST_F(Restore, TheDatabaseLineCreatesAndSelectsTheDatabase) {
  const std::string source = SideDatabase("source");
  SqlRoot("CREATE TABLE `" + source + "`.a (id INT PRIMARY KEY, v VARCHAR(5)); INSERT INTO `" + source +
          "`.a VALUES (1, 'one'), (2, NULL)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->SelectDB(source));
  ASSERT_FALSE(server->Backup(Array{"a"}, Path("dump.sql"), true));
  ASSERT_TRUE(server->SelectDB(dbName()));
  SqlRoot("DROP DATABASE `" + source + "`");

  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(server->cDBName, source);
  EXPECT_EQ(SqlRoot("SELECT id, v FROM `" + source + "`.a ORDER BY id"), "1\tone\n2\tNULL");
}

// A dump of two tables with rows, without its CREATE DATABASE line, cut at `cut` (the
// offset of a text in it, plus `past`).
class CutShort : public DumpTest {
 protected:
  std::string CutDump(const std::string& at, std::size_t past) {
    Sql("CREATE TABLE a (id INT PRIMARY KEY); INSERT INTO a VALUES (1), (2);"
        "CREATE TABLE b (id INT PRIMARY KEY); INSERT INTO b VALUES (3), (4)");
    const auto server = Connect();
    EXPECT_FALSE(server->Backup(Array{"a", "b"}, Path("full.sql"), true));
    std::string dump;
    for (const std::string& line : Lines(ReadFile(Path("full.sql"))))
      if (line.rfind("CREATE DATABASE", 0) != 0) dump += line + "\r\n";
    const std::size_t cut = dump.find(at);
    EXPECT_NE(cut, std::string::npos);
    WriteFile(Path("cut.sql"), dump.substr(0, cut + past));
    return dump.substr(0, cut + past);
  }
};

TEST_F(CutShort, AFileCutInsideAStatementSaysWhereItStopsAndWhatRan) {
  const std::string cut = CutDump("INSERT INTO `b`", 30);
  const std::string copy = SideDatabase("copy");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->SelectDB(copy));
  EXPECT_TRUE(server->Restore(Path("cut.sql")));
  const std::string lastLine = std::to_string(Lines(cut).size());
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].code, 1064);  // the INSERT cut short
  EXPECT_EQ(recorder.calls[0].extra, Value("line " + lastLine + " of " + Path("cut.sql")));
  EXPECT_EQ(recorder.calls[1].code, kErrFile);
  EXPECT_TRUE(recorder.calls[1].internal);
  EXPECT_EQ(recorder.calls[1].extra, Value(Path("cut.sql") + " is cut short: it ends at line " + lastLine +
                                           ", inside the block of table b; 8 statements ran"));
  EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM `" + copy + "`.a"), "2");
}

TEST_F(CutShort, AFileCutBetweenBlocksIsReportedToo) {
  CutDump("-- ** BEGIN b", 0);
  const std::string copy = SideDatabase("copy");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->SelectDB(copy));
  EXPECT_TRUE(server->Restore(Path("cut.sql")));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrFile);
  EXPECT_NE(recorder.calls[0].extra.AsText().find("after the block of table a; 5 statements ran"), std::string::npos)
      << recorder.calls[0].extra.AsText();
}

TEST_F(Restore, AnswersByName) {
  Sql("CREATE TABLE t (v INT)");
  const auto server = Connect();
  WriteFile(Path("dump.sql"), "INSERT INTO t VALUES (9)\r\n");
  EXPECT_EQ(server->Send("Restore", {Path("dump.sql")}), Value(true));
  EXPECT_EQ(server->Send("Restore", {Path("dump.sql"), true}), Value(false));
  EXPECT_EQ(Sql("SELECT v FROM t"), "9");
}

}  // namespace
}  // namespace kestrel::testing
