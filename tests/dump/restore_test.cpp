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

// The statements of `texts` but the restore's own session settings (SET ...).
std::vector<std::string> WithoutSessionSettings(const std::vector<std::string>& texts) {
  // Drops every text that begins with "SET " (rfind at 0 is a prefix test), so a lowercase "set"
  // would stay.
  std::vector<std::string> statements;
  for (const std::string& text : texts)
    if (text.rfind("SET ", 0) != 0) statements.push_back(text);
  return statements;
}

// Only lines between a BEGIN and an END marker run, and "-- ** BEGIN t" opens a block too. Of the
// lines inside, those starting with INSERT, LOCK TABLES, UNLOCK TABLES or DROP TABLE IF EXISTS
// run, after leading spaces or tabs and with a trailing ";" cut off. "x INSERT", "SELECT 1" and
// the commented line do not. The lowercase insert ends only in LF, so it and the '5' INSERT form a
// single line, and neither runs.
TEST_F(Restore, RunsOnlyTheStatementLinesThatStartALineOfATableBlock) {
  Sql("CREATE TABLE t (v VARCHAR(60)); CREATE TABLE gone (v INT); CREATE TABLE canary (v INT)");
  const auto server = Connect();
  WriteFile(Path("dump.sql"),
            "DROP TABLE canary\r\n"
            "** Table: t\r\n"
            "INSERT INTO t VALUES ('before the first block')\r\n"
            "CREATE DATABASE IF NOT EXISTS outside_the_database_part\r\n"
            "** BEGIN t\r\n"
            "-- INSERT INTO t VALUES ('3')\r\n"
            "  INSERT INTO t VALUES ('1')\r\n"
            "x INSERT INTO t VALUES ('2')\r\n"
            "INSERT INTO t VALUES ('CREATE DATABASE IF NOT EXISTS evil');\r\n"
            "LOCK TABLES t WRITE;\r\n"
            "UNLOCK TABLES\r\n"
            "\tDROP TABLE IF EXISTS gone\r\n"
            "SELECT 1\r\n"
            "insert into t values ('4')\n"
            "INSERT INTO t VALUES ('5')\r\n"
            "** END t\r\n"
            "INSERT INTO t VALUES ('between blocks')\r\n"
            "-- ** BEGIN t\r\n"
            "INSERT INTO t VALUES ('6')\r\n"
            "-- ** END t\r\n"
            "DROP TABLE canary\r\n");
  // statements.texts is compared with the lines the restore ran, so it holds what was sent while
  // it lives.
  SentStatements statements;
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  const std::vector<std::string> expected = {"  INSERT INTO t VALUES ('1')",
                                             "INSERT INTO t VALUES ('CREATE DATABASE IF NOT EXISTS evil')",
                                             "LOCK TABLES t WRITE",
                                             "UNLOCK TABLES",
                                             "\tDROP TABLE IF EXISTS gone",
                                             "INSERT INTO t VALUES ('6')"};
  EXPECT_EQ(WithoutSessionSettings(statements.texts), expected);
  // The CREATE DATABASE line before the first block is no database line, so the current database
  // is unchanged.
  EXPECT_EQ(server->cDBName, dbName());
  // The rows sort as texts, which puts "1" and "6" before "CREATE ...". The '2' and '5' rows are
  // absent.
  EXPECT_EQ(Sql("SELECT v FROM t ORDER BY v"), "1\n6\nCREATE DATABASE IF NOT EXISTS evil");
  // Neither DROP TABLE canary ran, because both stand outside every block.
  EXPECT_EQ(Sql("SHOW TABLES LIKE 'canary'"), "canary");
}

// The caller's session is strict, gbk and +05:00. The restore runs under its own settings:
// NO_AUTO_VALUE_ON_ZERO keeps id 0, no strict mode lets 0000-00-00 load, and +00:00 reads the
// TIMESTAMP as UTC.
TEST_F(Restore, RunsInItsOwnSessionAndSetsTheCallersBack) {
  Sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, d DATE NOT NULL, ts TIMESTAMP NULL)");
  ReportRecorder recorder;
  const auto server =
      ServerInSession(recorder, "SET NAMES gbk, sql_mode = 'TRADITIONAL', time_zone = '+05:00', unique_checks = 1");
  WriteFile(Path("dump.sql"),
            "** BEGIN t\r\n"
            "INSERT INTO `t` (`id`,`d`,`ts`) VALUES (0,'0000-00-00','2000-01-01 00:00:00'),(1,'2000-01-01',NULL)\r\n"
            "INSERT INTO `t` (`id`,`d`,`ts`) VALUES (2,'2001-01-01',NULL)\r\n"
            "** END t\r\n");
  // Taken before the restore, so the equality afterwards shows that every caller setting came
  // back.
  const std::string before = SettingsOf(*server);
  SentStatements statements;
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  ExpectNoReports(recorder);
  // The zero id stays 0, the zero date and the chunk with it load under a strict caller,
  // and the TIMESTAMP is read as UTC.
  EXPECT_EQ(SqlRoot("SET time_zone = '+00:00'; SELECT id, d, IFNULL(ts, '-') FROM t ORDER BY id"),
            "0\t0000-00-00\t2000-01-01 00:00:00\n1\t2000-01-01\t-\n2\t2001-01-01\t-");
  EXPECT_EQ(SettingsOf(*server), before);
  // Checks that the caller's gbk really is in `before`, so the later equality does not hold just
  // between defaults.
  EXPECT_NE(before.find("gbk|gbk|gbk|gbk_chinese_ci|"), std::string::npos) << before;
  // The restore's own session line is the second statement it sends.
  ASSERT_GE(statements.texts.size(), 2u);
  EXPECT_EQ(statements.texts[1],
            "SET NAMES utf8mb4, sql_mode = 'NO_AUTO_VALUE_ON_ZERO', time_zone = '+00:00', unique_checks = 0,"
            " foreign_key_checks = 0");
}

// The dump ends inside t's block while the table is still locked. The restore sends UNLOCK TABLES
// as one more statement, reports the file once as cut short, and still returns true.
TEST_F(Restore, TheLocksOfADumpCutInsideABlockAreReleasedThroughTheStatementPath) {
  Sql("CREATE TABLE t (v INT)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  WriteFile(Path("dump.sql"),
            "** Table: t\r\n** BEGIN t\r\nLOCK TABLES `t` WRITE;\r\nINSERT INTO `t` (`v`) VALUES (1)\r\n");
  {
    SentStatements statements;
    EXPECT_TRUE(server->Restore(Path("dump.sql")));
    const std::vector<std::string> run = WithoutSessionSettings(statements.texts);
    EXPECT_EQ(run, (std::vector<std::string>{"LOCK TABLES `t` WRITE", "INSERT INTO `t` (`v`) VALUES (1)",
                                             "UNLOCK TABLES"}));
  }
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrFile);  // cut short

  // A report that breaks out of the restore: the clean-up still goes the statement path,
  // quietly.
  server->bOnError = Value();
  WriteFile(Path("dump.sql"), "** BEGIN t\r\nLOCK TABLES `t` WRITE;\r\nINSERT INTO `t` (`v`) VALUES ('x', 2)\r\n");
  SentStatements statements;
  EXPECT_THROW(server->Restore(Path("dump.sql")), Error);
  const std::vector<std::string>& sent = statements.texts;
  ASSERT_GE(sent.size(), 2u);
  // UNLOCK TABLES comes second to last, and the caller's client character set, kept in
  // @kestrel_dump_client, is set back last.
  EXPECT_EQ(sent[sent.size() - 2], "UNLOCK TABLES");
  EXPECT_EQ(sent.back().rfind("SET character_set_client = @kestrel_dump_client", 0), 0u) << sent.back();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), "1");  // the table is not locked any more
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

// A flag that is already set stops the restore before any line: phase 1, then phase 0, nothing
// sent, and false returned.
TEST_F(Restore, TheCancelFlagStopsBeforeTheNextLine) {
  Sql("CREATE TABLE t (v INT)");
  const auto server = Connect();
  WriteFile(Path("dump.sql"),
            "** BEGIN t\r\nINSERT INTO t VALUES (1)\r\nINSERT INTO t VALUES (2)\r\nINSERT INTO t VALUES (3)");
  ProgressLog before;
  SentStatements statements;
  EXPECT_FALSE(server->Restore(Path("dump.sql"), Cell(true), before.Callback()));
  EXPECT_EQ(before.Phases(), (std::vector<int>{1, 0}));
  EXPECT_TRUE(WithoutSessionSettings(statements.texts).empty());

  Cell cancel;
  ProgressLog during;
  const Value callback = during.Callback([&](const Args& args) {
    if (PhaseOf(args) == 3 && Arg(args, 4) == Value(3)) cancel.Set(true);
  });
  EXPECT_FALSE(server->Restore(Path("dump.sql"), cancel, callback));
  EXPECT_EQ(during.Phases(), (std::vector<int>{1, 3, 3, 3, 0}));
  EXPECT_EQ(Sql("SELECT v FROM t ORDER BY v"), "1\n2");
}

// A file that cannot be opened is reported once, as internal kErrFile, before any progress
// callback.
TEST_F(Restore, AMissingFileIsReportedWithoutAnyCallback) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ProgressLog log;
  EXPECT_FALSE(server->Restore(Path("missing.sql"), Cell(), log.Callback()));
  EXPECT_TRUE(log.calls.empty());
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrFile);
  EXPECT_TRUE(recorder.calls[0].internal);

  // A name that exists but cannot be read runs as an empty file: it holds no dump.
  std::filesystem::create_directory(Path("directory"));
  recorder.calls.clear();
  // A folder reads as one empty line, as DumpLines gives it, so it runs through phases 1, 3 and 4
  // and is then reported because it holds no marker.
  EXPECT_FALSE(server->Restore(Path("directory"), Cell(), log.Callback()));
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 3, 4}));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrFile);
}

// A file without any marker line is no dump (an empty file is what a backup leaves when
// its session could not be set up): nothing of it runs, the closing phase still comes, and
// it is reported as a dump cut short.
TEST_F(Restore, AFileWithoutAMarkerLineRunsNothingAndIsReportedCutShort) {
  Sql("CREATE TABLE t (v INT)");
  struct Case {
    std::string name;
    std::string content;
    int lines;
  };
  // The header case has 4 lines because its final CR LF leaves an empty last line. The last case
  // starts with INSERT, so the marker inside its text is no marker line.
  const std::vector<Case> cases = {
      {"empty", "", 1},
      {"header only", "-- CLASS TKestrel, for Linux\r\n" + std::string(33, '-') + "\r\n\r\n", 4},
      {"statements only", "INSERT INTO t VALUES (1)\r\nLOCK TABLES t WRITE;\r\n", 3},
      {"a marker inside a text", "INSERT INTO t VALUES ('** BEGIN t')", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ReportRecorder recorder;
    const auto server = Connect(recorder.Callback());
    WriteFile(Path("nodump.sql"), test.content);
    ProgressLog log;
    SentStatements statements;
    EXPECT_FALSE(server->Restore(Path("nodump.sql"), Cell(), log.Callback()));
    EXPECT_TRUE(WithoutSessionSettings(statements.texts).empty());
    // The expected phases, e.g. for 4 lines: {1, 3, 3, 3, 3, 4}.
    std::vector<int> phases(static_cast<std::size_t>(test.lines) + 2, 3);
    phases.front() = 1;
    phases.back() = 4;
    EXPECT_EQ(log.Phases(), phases);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].code, kErrFile);
    EXPECT_TRUE(recorder.calls[0].internal);
    EXPECT_EQ(recorder.calls[0].extra, Value(Path("nodump.sql") + " is cut short: it holds no dump marker line, so nothing ran"));
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), "0");
}

TEST_F(Restore, AFailingStatementIsReportedWithItsLineAndTheRestRuns) {
  Sql("CREATE TABLE t (v INT)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  WriteFile(Path("dump.sql"),
            "** BEGIN t\r\nINSERT INTO missing VALUES (1)\r\nINSERT INTO t VALUES (2)\r\n** END t\r\n");
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, 1146);
  EXPECT_EQ(recorder.calls[0].extra, Value("line 2 of " + Path("dump.sql")));
  EXPECT_EQ(Sql("SELECT v FROM t"), "2");
}

// The backup of the side database holds its database line. After that database is dropped, the
// restore creates it again and selects it, so cDBName becomes the source.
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
  // Every line starting with CREATE DATABASE is dropped, so the restore loads into whatever
  // database the caller selected. Each kept line is rejoined with CR LF, and the text is cut
  // `past` bytes after the first `at`.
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

// Cut 30 bytes into the first INSERT of b, the last line is a broken statement. The server rejects
// it with a syntax error (1064), and then the file is reported as ending inside b's block. Table a
// is already complete in the copy.
TEST_F(CutShort, AFileCutInsideAStatementSaysWhereItStopsAndWhatRan) {
  const std::string cut = CutDump("INSERT INTO `b`", 30);
  const std::string copy = SideDatabase("copy");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ASSERT_TRUE(server->SelectDB(copy));
  EXPECT_TRUE(server->Restore(Path("cut.sql")));
  // The cut text ends in the middle of a line, so its line count is the number of the line it
  // stops in.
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

// Cut right before b's BEGIN line, the file ends on a whole line, so there is no syntax error:
// only the report that it stops after a's block.
TEST_F(CutShort, AFileCutBetweenBlocksIsReportedToo) {
  CutDump("** BEGIN b", 0);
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

// By name, Restore takes the path and returns true. A true second argument, like Cell(true) in
// Restore, returns false and runs nothing, so the row 9 appears only once.
TEST_F(Restore, AnswersByName) {
  Sql("CREATE TABLE t (v INT)");
  const auto server = Connect();
  WriteFile(Path("dump.sql"), "** BEGIN t\r\nINSERT INTO t VALUES (9)\r\n** END t\r\n");
  EXPECT_EQ(server->Send("Restore", {Path("dump.sql")}), Value(true));
  EXPECT_EQ(server->Send("Restore", {Path("dump.sql"), true}), Value(false));
  EXPECT_EQ(Sql("SELECT v FROM t"), "9");
}

}  // namespace
}  // namespace kestrel::testing
