// Backup: the dump file's layout, the values it holds, chunks, progress and cancelling,
// the consistent read, and every failure path.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dump_test.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "server/statement_observer.hpp"
#include "transaction_test.hpp"

namespace kestrel::testing {
namespace {

using Backup = DumpTest;

// The separator line that follows the dump's first header line.
const std::string kDashes(33, '-');

// True when `text` is "hh:mm:ss" in digits.
bool IsClockTime(std::string_view text) {
  // Length and colons are checked first, so the digit checks at positions 0, 1, 3, 4, 6 and 7 stay
  // inside the text.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (!IsDigit(text[i])) return false;
  return true;
}

// The footer line's date and time ("<date> hh:mm:ss", the date without blanks) replaced
// by "<when>"; any other line as it is.
std::string NormalisedFooter(const std::string& line) {
  constexpr std::string_view kFooter = "-- Dump completed on ";
  if (!line.starts_with(kFooter)) return line;
  const std::string_view when = std::string_view(line).substr(kFooter.size());
  const std::size_t blank = when.find(' ');
  // A blank at 0 means there is no date, and npos means there is no time. Either case, or a time
  // not in hh:mm:ss, leaves the line unchanged, so a malformed footer fails the comparison. For
  // example, "-- Dump completed on <date> 10:11:12" becomes "-- Dump completed on <when>".
  if (blank == 0 || blank == std::string_view::npos || !IsClockTime(when.substr(blank + 1))) return line;
  return std::string(kFooter) + "<when>";
}

// The leading numbers of the rows "(n,...)" or "(n)" of an INSERT line, in order.
std::vector<int> RowIdsIn(const std::string& insert) {
  std::vector<int> ids;
  // Each '(' followed by digits and then ',' or ')' starts a row. For example, "INSERT INTO `a`
  // (`id`,`v`) VALUES (1,1),(2,2)" gives 1 and 2, and the column list's '(' is skipped because a
  // backquote follows it.
  for (std::size_t open = insert.find('('); open != std::string::npos; open = insert.find('(', open + 1)) {
    std::size_t end = open + 1;
    while (end < insert.size() && IsDigit(insert[end])) ++end;
    if (end > open + 1 && end < insert.size() && (insert[end] == ',' || insert[end] == ')'))
      ids.push_back(std::stoi(insert.substr(open + 1, end - open - 1)));
  }
  return ids;
}

// The number of rows in an INSERT line of rows "(n,...)" without parentheses in values.
std::size_t RowsIn(const std::string& insert) {
  std::size_t rows = 0;
  // The first row is found by " VALUES (", each further row by the "),(" before it. For example,
  // "... VALUES (1),(2),(3)" counts 1 + 2 = 3.
  for (std::size_t at = insert.find(" VALUES ("); at != std::string::npos; at = insert.find("),(", at + 1)) ++rows;
  return rows;
}

TEST_F(Backup, TwoTablesGiveTheDocumentedLayout) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO a VALUES (1, 'x'), (2, 'y');"
      "CREATE TABLE b (id INT)");
  ReportRecorder recorder;
  // The recorder gets every error report, so an empty list shows that the backup succeeded.
  const auto server = Connect(recorder.Callback());
  const Array tables{"A", "b"};
  // As the cancel tests show, Backup answers true only when cancelled; success and failure both
  // give false, and the recorder tells them apart.
  EXPECT_FALSE(server->Backup(tables, Path("dump.sql")));
  EXPECT_TRUE(recorder.calls.empty());
  // Array indexes start at 1. The names are lower-cased in the caller's array, while the header
  // below keeps "A" as given.
  EXPECT_EQ(tables[1], Value("a"));
  EXPECT_EQ(tables[2], Value("b"));

  std::vector<std::string> lines = Lines(ReadFile(Path("dump.sql")));
  ASSERT_EQ(lines.size(), 34u);
  // Only the footer's date and time vary between runs.
  lines[32] = NormalisedFooter(lines[32]);
  const std::vector<std::string> expected = {"-- CLASS TKestrel, for Linux",
                                             kDashes,
                                             "",
                                             "** Table: A",
                                             "** Table: b",
                                             "",
                                             "",
                                             "** BEGIN a",
                                             "",
                                             "",
                                             "--",
                                             "-- Dumping data for table a",
                                             "--",
                                             "",
                                             "",
                                             "LOCK TABLES `a` WRITE;",
                                             "INSERT INTO `a` (`id`,`name`) VALUES (1,'x'),(2,'y')",
                                             "",
                                             "UNLOCK TABLES",
                                             "",
                                             "** END a",
                                             "",
                                             "",
                                             "",
                                             "",
                                             "** BEGIN b",
                                             "",
                                             "UNLOCK TABLES",
                                             "",
                                             "** END b",
                                             "",
                                             "",
                                             "-- Dump completed on <when>",
                                             ""};
  // Table b has no rows, so its block has no "Dumping data" part and no LOCK line, only UNLOCK
  // TABLES.
  EXPECT_EQ(lines, expected);
}

TEST_F(Backup, TheStructureAddsTheDatabaseAndEachTablesDropAndCreate) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); INSERT INTO a VALUES (1)");
  const auto server = Connect();
  // Read before the backup, this gives the exact CREATE TABLE line the dump must hold.
  const std::string create = server->CreateInfo("a");
  // The structure flag is set. The header replaces the default first lines, and the footer
  // replaces the completion line.
  EXPECT_FALSE(server->Backup(Array{"a"}, Path("dump.sql"), true, false, Value(), "-- mine", "-- end"));
  const std::string dump = ReadFile(Path("dump.sql"));
  const std::vector<std::string> lines = Lines(dump);
  ASSERT_GE(lines.size(), 12u);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 10);
  const std::vector<std::string> expected = {"-- mine",
                                             "** Table: a",
                                             "",
                                             "",
                                             "** Create database **",
                                             "CREATE DATABASE IF NOT EXISTS `" + dbName() + "`",
                                             "",
                                             "** BEGIN a",
                                             "DROP TABLE IF EXISTS `a`",
                                             create};
  EXPECT_EQ(head, expected);
  EXPECT_EQ(lines.back(), "-- end");  // the caller's footer, with nothing added
  EXPECT_NE(create.find("`a`"), std::string::npos);
}

// Every kind of value the issue names; the restored copy must hold exactly the same.
class RoundTrip : public DumpTest {
 protected:
  void CreateTableOfHardValues() {
    // The table also has a generated column g and an invisible column h, which the dump and
    // restore must handle.
    Sql("CREATE TABLE r (id INT AUTO_INCREMENT PRIMARY KEY, ts TIMESTAMP NULL, t VARCHAR(40), bl BLOB, bt BIT(8),"
        " ti TINYINT, bi BIGINT,"
        " bu BIGINT UNSIGNED, de DECIMAL(30,10), db DOUBLE, fl FLOAT, d DATE, dt DATETIME(6), tm TIME,"
        " e ENUM('a','b'), s SET('x','y'), u TEXT CHARACTER SET utf8mb4, l VARCHAR(10) CHARACTER SET latin1,"
        " g INT AS (id * 2) VIRTUAL, h INT INVISIBLE)");
    // NO_AUTO_VALUE_ON_ZERO lets the row with id 0 keep that id instead of taking the next auto
    // value; the dump's own session sets this mode too.
    Sql("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO');"
        "INSERT INTO r (id, ts, t, u) VALUES (0, '1970-01-01 05:00:01', 'id zero', _utf8mb4 X'F09F9880');"
        "INSERT INTO r (id, t, bl, bt, ti, bi, bu, de, db, fl, d, dt, tm, e, s, u, l, h) VALUES"
        " (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (2, '', X'', b'0', 0, 0, 0, 0, 0, 0, '0000-00-00', '0000-00-00 00:00:00', '00:00:00', 'a', '', '', '', 0),"
        " (3, 'it''s \"q\" \\\\ back', X'00FF00FF', b'11111111', 2, -9223372036854775808, 18446744073709551615,"
        "  12345678901234567890.0123456789, 1e300, 0.123456789, '2024-02-29', '2024-02-29 23:59:59.123456',"
        "  '-838:59:59', 'b', 'x,y', _utf8mb4 X'F09F988020C3A9', _utf8mb4 X'C3A9', 7),"
        " (4, CONCAT('a', CHAR(0), 'b', CHAR(13), CHAR(10), 'c'), X'0D0A5C27', b'1', -1, 9223372036854775807,"
        "  1, -0.0000000001, 1e-300, -3.5, '1999-12-31', '1000-01-01 00:00:00.000001', '-00:00:01', NULL, 'y',"
        "  'trailing  ', 'x', -7),"
        " (5, 'trailing   ', X'FF', b'10', 127, -1, 0, -99999999999999999999.9999999999, 0.30000000000000004,"
        "  3.4e38, '2000-01-01', '2038-01-19 03:14:07.999999', '838:59:59', 'a', 'x', CONCAT(CHAR(26), '\\\\'),"
        "  '', NULL)");
  }

  // Compares the tables through HexRows over each column, with most columns cast to text first.
  std::string HexOf(const std::string& db) const {
    return HexRows(db, "r",
                   {"CAST(ts AS CHAR)", "CAST(t AS CHAR)", "bl", "bt", "CAST(ti AS CHAR)", "CAST(bi AS CHAR)",
                    "CAST(bu AS CHAR)", "CAST(de AS CHAR)", "CAST(db AS CHAR)", "CAST(CAST(fl AS DOUBLE) AS CHAR)",
                    "CAST(d AS CHAR)", "CAST(dt AS CHAR)", "CAST(tm AS CHAR)", "CAST(e AS CHAR)", "CAST(s AS CHAR)",
                    "CAST(u AS CHAR)", "l", "CAST(g AS CHAR)", "CAST(h AS CHAR)"});
  }
};

// A caller's session: the statements that make it what it is.
struct CallerSession {
  std::string name;
  std::vector<std::string> settings;
};

// Each session changes how values are written or read: client character set, time zone for
// TIMESTAMP, strict mode, backslash escaping or ANSI quoting.
const CallerSession kDefaultSession{"default", {}};
const CallerSession kNoBackslashSession{"NO_BACKSLASH_ESCAPES",
                                        {"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}};
const CallerSession kGbkSession{"GBK", {"SET NAMES gbk", "SET time_zone = '+05:00'"}};
const CallerSession kStrictSession{"TRADITIONAL", {"SET SESSION sql_mode = 'TRADITIONAL'", "SET time_zone = '-03:00'"}};
const CallerSession kAnsiSession{"ANSI", {"SET SESSION sql_mode = 'ANSI'"}};

TEST_F(RoundTrip, RestoreGivesBackEveryValueWhateverTheSessionsOfBothSides) {
  CreateTableOfHardValues();
  ReportRecorder recorder;
  struct Pairing {
    const CallerSession& backup;
    const CallerSession& restore;
  };
  // Each session backs up into itself, and several pairs cross over, so a dump written under one
  // setting must restore under another.
  const std::vector<Pairing> pairings = {
      {kDefaultSession, kDefaultSession},       {kNoBackslashSession, kNoBackslashSession},
      {kGbkSession, kGbkSession},               {kStrictSession, kStrictSession},
      {kDefaultSession, kStrictSession},        {kGbkSession, kDefaultSession},
      {kNoBackslashSession, kGbkSession},       {kStrictSession, kNoBackslashSession},
      {kAnsiSession, kDefaultSession},          {kDefaultSession, kAnsiSession},
  };
  const std::string original = HexOf(dbName());
  // The source holds NULLs, so the comparison also checks that NULL stays NULL.
  EXPECT_NE(original.find("NULL"), std::string::npos);
  int number = 0;
  for (const Pairing& pairing : pairings) {
    const std::string label = pairing.backup.name + " -> " + pairing.restore.name;
    const auto source = Connect(recorder.Callback());
    for (const std::string& set : pairing.backup.settings) ASSERT_TRUE(source->SqlQuery(set)) << label;
    const std::string before = SettingsOf(*source);
    // Structure and overwrite are both set, so each pass replaces the previous pass's file.
    ASSERT_FALSE(source->Backup(Array{"r"}, Path("dump.sql"), true, true)) << label;
    // The backup must leave the caller's session settings as it found them.
    EXPECT_EQ(SettingsOf(*source), before) << label;
    // The dump's CREATE DATABASE line names the source database: take it out so that the
    // copy lands in a database of its own.
    std::string copy;
    for (const std::string& line : Lines(ReadFile(Path("dump.sql"))))
      if (line.rfind("CREATE DATABASE", 0) != 0) copy += line + "\r\n";
    WriteFile(Path("copy.sql"), copy);

    // Each pairing gets a fresh database, so no table from an earlier pass is in the way.
    const std::string restored = SideDatabase("pair" + std::to_string(++number));
    const auto target = Connect(recorder.Callback());
    ASSERT_TRUE(target->SelectDB(restored)) << label;
    for (const std::string& set : pairing.restore.settings) ASSERT_TRUE(target->SqlQuery(set)) << label;
    const std::string targetBefore = SettingsOf(*target);
    EXPECT_TRUE(target->Restore(Path("copy.sql"))) << label;
    EXPECT_EQ(SettingsOf(*target), targetBefore) << label;
    EXPECT_EQ(HexOf(restored), original) << label;
    ExpectNoReports(recorder, label);
    // The list is cleared so the next pairing's check sees only its own reports.
    recorder.calls.clear();
    source->End();
    target->End();
  }
}

TEST_F(RoundTrip, ValuesReadTheSameUnderEitherBackslashMode) {
  CreateTableOfHardValues();
  const std::string restored = SideDatabase("restored");
  const auto source = Connect();
  ASSERT_TRUE(source->SqlQuery("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
  ASSERT_FALSE(source->Backup(Array{"r"}, Path("nbe.sql")));
  const auto target = Connect();
  ASSERT_TRUE(target->SelectDB(restored));
  // Without the structure the dump has no CREATE TABLE, so the table is made first from the
  // source's definition.
  ASSERT_TRUE(target->SqlQuery("CREATE TABLE r LIKE `" + dbName() + "`.r"));
  EXPECT_TRUE(target->Restore(Path("nbe.sql")));
  EXPECT_EQ(HexOf(restored), HexOf(dbName()));

  ASSERT_TRUE(source->SqlQuery("SET SESSION sql_mode = DEFAULT"));
  ASSERT_FALSE(source->Backup(Array{"r"}, Path("default.sql")));
  // The second restore goes into an empty table, so it meets no duplicate keys.
  ASSERT_TRUE(target->SqlQuery("TRUNCATE TABLE r"));
  ASSERT_TRUE(target->SqlQuery("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
  EXPECT_TRUE(target->Restore(Path("default.sql")));
  EXPECT_EQ(HexOf(restored), HexOf(dbName()));
  // The INSERT lines are identical byte for byte, so the dump's escaping doesn't depend on the
  // caller's backslash mode.
  EXPECT_EQ(InsertLines(ReadFile(Path("nbe.sql"))), InsertLines(ReadFile(Path("default.sql"))));
}

TEST_F(Backup, ChunksHoldAtMostTheStepAndProgressGivesTheirOffsets) {
  Sql("CREATE TABLE big (id INT PRIMARY KEY); INSERT INTO big SELECT seq FROM seq_1_to_1200;"
      "CREATE TABLE even (id INT PRIMARY KEY); INSERT INTO even SELECT seq FROM seq_1_to_1000");
  const auto server = Connect();
  struct Case {
    Value step;
    std::string table;
    std::vector<std::size_t> rows;
    std::vector<std::int64_t> offsets;
  };
  // A step of 0, a negative step, or one that isn't a number gives chunks of 500 rows; a numeric
  // step of 700 gives 700 and then the 500 left. Phase 4 reports the rows written so far: 1200
  // rows at 500 give 0, 500, 1000 and 1200, while for 1000 rows the count 1000 comes twice.
  const std::vector<Case> cases = {
      {500, "big", {500, 500, 200}, {0, 500, 1000, 1200}},   {500, "even", {500, 500}, {0, 500, 1000, 1000}},
      {0, "big", {500, 500, 200}, {0, 500, 1000, 1200}},     {-3, "big", {500, 500, 200}, {0, 500, 1000, 1200}},
      {"700", "big", {500, 500, 200}, {0, 500, 1000, 1200}}, {700, "big", {700, 500}, {0, 700, 1200}},
  };
  for (const Case& c : cases) {
    ProgressLog log;
    const std::string file = Path("chunks.sql");
    ASSERT_FALSE(server->Backup(Array{c.table}, file, false, true, c.step, Value(), Value(), Cell(), log.Callback()));
    std::vector<std::size_t> rows;
    for (const std::string& insert : InsertLines(ReadFile(file))) rows.push_back(RowsIn(insert));
    EXPECT_EQ(rows, c.rows) << c.table << " " << c.step.AsNumber().AsInt();
    EXPECT_EQ(log.LastNumbers(4), c.offsets) << c.table;
    // Phase 1 opens each backup and phase 3, completion, ends it.
    EXPECT_EQ(log.Phases().front(), 1);
    EXPECT_EQ(log.Phases().back(), 3);
  }
}

TEST_F(Backup, AChunkOfLargeRowsGoesOnInFurtherLinesThatEachFitAPacket) {
  Sql("CREATE TABLE big (id INT PRIMARY KEY, b LONGBLOB); INSERT INTO big SELECT seq, REPEAT(CHAR(seq), 400000) FROM "
      "seq_1_to_8");
  const auto server = Connect();
  ProgressLog log;
  ASSERT_FALSE(
      server->Backup(Array{"big"}, Path("dump.sql"), false, false, Value(), Value(), Value(), Cell(), log.Callback()));
  // Phase 4 gives only 0 and 8, so all eight rows form one chunk even though they are written as
  // four lines.
  EXPECT_EQ(log.LastNumbers(4), (std::vector<std::int64_t>{0, 8}));
  std::vector<std::size_t> rows;
  for (const std::string& insert : InsertLines(ReadFile(Path("dump.sql")))) {
    rows.push_back(RowsIn(insert));
    // 2u << 20 is 2 MiB; each line, holding two rows of 400000 bytes, stays under it.
    EXPECT_LT(insert.size(), 2u << 20);
  }
  EXPECT_EQ(rows, (std::vector<std::size_t>{2, 2, 2, 2}));

  const std::string copy = SideDatabase("copy");
  SqlRoot("CREATE TABLE `" + copy + "`.big LIKE `" + dbName() + "`.big");
  ASSERT_TRUE(server->SelectDB(copy));
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  // One MD5 per row, in id order, compares the restored bytes without fetching them.
  const std::string sums = "SELECT GROUP_CONCAT(id, MD5(b) ORDER BY id) FROM ";
  EXPECT_EQ(SqlRoot(sums + "`" + copy + "`.big"), SqlRoot(sums + "`" + dbName() + "`.big"));
}

TEST_F(Backup, ProgressNamesEachTableWithItsPosition) {
  Sql("CREATE TABLE a (id INT); CREATE TABLE b (id INT); INSERT INTO b VALUES (1)");
  const auto server = Connect();
  ProgressLog log;
  // The callback is set through the member, so the first backup is called without a callback
  // argument.
  server->bOnBackUp = log.Callback();
  ASSERT_FALSE(server->Backup(Array{"a", "b"}, Path("dump.sql")));
  // Phase 2 names a table with the table count and its position. Phase 4 adds the rows written so
  // far, and phase 3 gives the file at completion. Table a is empty, so both of its phase 4 calls
  // give 0.
  const std::vector<Args> expected = {{1},
                                      {2, "a", 2, 1},
                                      {4, "a", 2, 1, 0},
                                      {4, "a", 2, 1, 0},
                                      {2, "b", 2, 2},
                                      {4, "b", 2, 2, 0},
                                      {4, "b", 2, 2, 1},
                                      {3, Path("dump.sql")}};
  EXPECT_EQ(log.calls, expected);
  // A callback given is kept for later calls.
  ProgressLog other;
  // A callback passed as an argument replaces the member's callback, so the first log gets no more
  // calls.
  ASSERT_FALSE(
      server->Backup(Array{"a"}, Path("dump.sql"), false, true, Value(), Value(), Value(), Cell(), other.Callback()));
  EXPECT_FALSE(other.calls.empty());
  EXPECT_EQ(log.calls.size(), expected.size());
}

TEST_F(Backup, CancelAtTheSecondTablesStartEndsTheFileWithItsOpeningPart) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); INSERT INTO a VALUES (1);"
      "CREATE TABLE b (id INT PRIMARY KEY); INSERT INTO b VALUES (5), (6)");
  const auto server = Connect();
  Cell cancel;
  ProgressLog log;
  // Arg indexes start at 1, so Arg 2 is the table name; the cell is set when phase 2 names b.
  const Value callback = log.Callback([&](const Args& args) {
    if (PhaseOf(args) == 2 && Arg(args, 2) == Value("b")) cancel.Set(true);
  });
  EXPECT_TRUE(
      server->Backup(Array{"a", "b"}, Path("dump.sql"), true, false, Value(), Value(), Value(), cancel, callback));
  // Phase 0 reports the cancel in place of phase 3, and b gets no phase 4.
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 2, 4, 4, 2, 4, 0}));
  EXPECT_EQ(log.LastNumbers(4), (std::vector<std::int64_t>{0, 1, 0}));
  const std::string dump = ReadFile(Path("dump.sql"));
  // The file stops right after b's LOCK TABLES line: b's opening part is written, but no row and
  // no END marker.
  const std::string ending =
      "** END a\r\n\r\n\r\n\r\n\r\n** BEGIN b\r\nDROP TABLE IF EXISTS `b`\r\n" + server->CreateInfo("b") +
      "\r\n\r\n\r\n--\r\n-- Dumping data for table b\r\n--\r\n\r\n\r\nLOCK TABLES `b` WRITE;\r\n";
  ASSERT_GE(dump.size(), ending.size());
  EXPECT_EQ(dump.substr(dump.size() - ending.size()), ending);
}

TEST_F(Backup, CancelAtAChunkEndsTheFileWithItsInsertPrefix) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY, v INT); INSERT INTO a SELECT seq, seq FROM seq_1_to_30");
  const auto server = Connect();
  Cell cancel(false);
  ProgressLog log;
  const Value callback = log.Callback([&](const Args& args) {
    // Arg 5 is the number of rows written so far; with a step of 10 it reaches 10 after the first
    // chunk.
    if (PhaseOf(args) == 4 && Arg(args, 5) == Value(10)) cancel.Set(true);
  });
  EXPECT_TRUE(server->Backup(Array{"a"}, Path("dump.sql"), false, false, 10, Value(), Value(), cancel, callback));
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 2, 4, 4, 4, 0}));
  // One further phase 4 call, with 20, comes after the cancel was set, and the file then ends with
  // an INSERT prefix that has no row.
  EXPECT_EQ(log.LastNumbers(4), (std::vector<std::int64_t>{0, 10, 20}));
  const std::string dump = ReadFile(Path("dump.sql"));
  const std::string ending = "(10,10)\r\nINSERT INTO `a` (`id`,`v`) VALUES ";
  ASSERT_GE(dump.size(), ending.size());
  EXPECT_EQ(dump.substr(dump.size() - ending.size()), ending);
}

TEST_F(Backup, EachRefusedRequestLeavesTheFileAsItWas) {
  Sql("CREATE TABLE a (id INT)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // This connection has no current database selected.
  const auto noDatabase = ConnectTo(TestServer(), recorder.Callback());
  const std::string file = Path("old.sql");
  // Every case must leave this content, which shows that no refused request touched the file.
  WriteFile(file, "old content");
  WriteFile(Path("plain"), "a regular file");
  std::filesystem::create_directory(Path("directory"));
  struct Case {
    std::string name;
    std::shared_ptr<TKestrelSrv> server;
    Value tables, file, overwrite, header, footer;
    int code;
  };
  // A name holding CR or LF, or a header or footer holding a line break, would start a line of its
  // own in the dump, so it is refused. A directory can't be erased to overwrite it, and a path
  // under a regular file can't be created. Each case gives exactly one internal report.
  const std::vector<Case> cases = {
      {"no current database", noDatabase, Array{"a"}, file, true, Value(), Value(), kErrNoCurrentDatabase},
      {"file exists", server, Array{"a"}, file, false, Value(), Value(), kErrFile},
      {"empty list", server, Array(), file, true, Value(), Value(), kErrEmptyTableList},
      {"no list", server, Value(), file, true, Value(), Value(), kErrEmptyTableList},
      {"name with LF", server, Array{"a", "b\nDROP TABLE a"}, file, true, Value(), Value(), kErrEmptyTableList},
      {"name with CR", server, Array{"a\r"}, file, true, Value(), Value(), kErrEmptyTableList},
      {"header with CR LF", server, Array{"a"}, file, true, "-- x\r\nDROP TABLE a", Value(), kErrDumpOpen},
      {"footer with LF", server, Array{"a"}, file, true, Value(), "\nDROP TABLE a", kErrDumpOpen},
      {"cannot erase", server, Array{"a"}, Path("directory"), true, Value(), Value(), kErrDumpErase},
      {"cannot create", server, Array{"a"}, Path("plain") + "/dump.sql", false, Value(), Value(), kErrDumpOpen},
  };
  for (const Case& c : cases) {
    recorder.calls.clear();
    // The structure flag is off and the overwrite flag varies per case.
    EXPECT_FALSE(c.server->Backup(c.tables, c.file, false, c.overwrite, Value(), c.header, c.footer)) << c.name;
    ASSERT_EQ(recorder.calls.size(), 1u) << c.name;
    EXPECT_EQ(recorder.calls[0].code, c.code) << c.name;
    EXPECT_TRUE(recorder.calls[0].internal) << c.name;
    EXPECT_EQ(ReadFile(file), "old content") << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path("directory")));
  EXPECT_EQ(ReadFile(Path("plain")), "a regular file");
  // Table a still exists, so no name, header or footer ran as a statement.
  EXPECT_EQ(Sql("SHOW TABLES"), "a");
}

TEST_F(Backup, OverwritingReplacesTheOldFile) {
  Sql("CREATE TABLE a (id INT)");
  const auto server = Connect();
  std::string old;
  // The old content is 100,000 bytes, so a file only partly overwritten would still show OLD past
  // the end of the new dump.
  for (int i = 0; i < 10000; ++i) old += "OLDCONTENT";
  WriteFile(Path("dump.sql"), old);
  ASSERT_FALSE(server->Backup(Array{"a"}, Path("dump.sql"), false, true));
  EXPECT_EQ(ReadFile(Path("dump.sql")).rfind("-- CLASS TKestrel", 0), 0u);
  EXPECT_EQ(ReadFile(Path("dump.sql")).find("OLD"), std::string::npos);
}

// Sets a file size limit and ignores SIGXFSZ for its lifetime, so that a write beyond the
// limit fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // The current limits are saved so the destructor can restore them; only the soft limit
    // changes.
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is restored before the signal handler, so no write past the old limit can come
    // with SIGXFSZ ignored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(Backup, AWriteCutByAFileSizeLimitFailsTheBackup) {
  Sql("CREATE TABLE big (id INT PRIMARY KEY, v VARCHAR(200));"
      "INSERT INTO big SELECT seq, REPEAT('v', 200) FROM seq_1_to_20000");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ProgressLog log;
  {
    // 64 KiB is far below the roughly 4 MB of values in 20,000 rows of 200 bytes. The limit ends
    // with the block, before the checks read the file.
    const FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(server->Backup(Array{"big"}, Path("dump.sql"), false, false, Value(), Value(), Value(), Cell(),
                                log.Callback()));
  }
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrDumpOpen);
  // The report's extra text holds the system's message for EFBIG and the file's path.
  EXPECT_NE(recorder.calls[0].extra.AsText().find("File too large"), std::string::npos)
      << recorder.calls[0].extra.AsText();
  EXPECT_NE(recorder.calls[0].extra.AsText().find(Path("dump.sql")), std::string::npos);
  EXPECT_LE(ReadFile(Path("dump.sql")).size(), 64u * 1024);
  // A backup cut short must never report completion.
  for (const int phase : log.Phases()) EXPECT_NE(phase, 3);  // never reported complete
}

TEST_F(Backup, RowsChangedWhileItRunsNeitherAppearTwiceNorVanish) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY, v INT); INSERT INTO a SELECT seq, 0 FROM seq_1000_to_2999;"
      "CREATE TABLE b (id INT PRIMARY KEY); INSERT INTO b VALUES (1)");
  const auto server = Connect();
  bool changed = false;
  ProgressLog log;
  // Only the first phase 4 call for a makes the change, through the test's own connection.
  const Value callback = log.Callback([&](const Args& args) {
    if (PhaseOf(args) != 4 || Arg(args, 2) != Value("a") || changed) return;
    changed = true;  // another connection moves rows about while the first chunks are written
    // The rows added below 1000, the rows deleted in the middle and the new row in b all come
    // after the backup's snapshot.
    Sql("INSERT INTO a SELECT seq, 1 FROM seq_1_to_500; DELETE FROM a WHERE id BETWEEN 2500 AND 2599;"
        "INSERT INTO b VALUES (2)");
  });
  ASSERT_FALSE(
      server->Backup(Array{"a", "b"}, Path("dump.sql"), false, false, 100, Value(), Value(), Cell(), callback));
  std::vector<int> idsOfA;
  std::vector<int> idsOfB;
  for (const std::string& insert : InsertLines(ReadFile(Path("dump.sql")))) {
    std::vector<int>& ids = insert.find("`a`") != std::string::npos ? idsOfA : idsOfB;
    for (int id : RowIdsIn(insert)) ids.push_back(id);
  }
  std::vector<int> expected;
  // The result must be exactly 1000 to 2999 in order: the deleted 2500 to 2599 still present, the
  // new 1 to 500 absent, and each row once.
  for (int id = 1000; id <= 2999; ++id) expected.push_back(id);
  EXPECT_EQ(idsOfA, expected);
  EXPECT_EQ(idsOfB, std::vector<int>{1});
}

TEST_F(Backup, ReadsEachTableOnceInOneSnapshotAndSendsNoLock) {
  Sql("CREATE TABLE a (x INT, y INT, PRIMARY KEY (y, x)); INSERT INTO a VALUES (2, 1), (1, 2);"
      "CREATE TABLE b (v INT)");
  const auto server = Connect();
  std::vector<std::string> sent;
  // The observer records each statement sent while it exists.
  const detail::ScopedStatementObserver observer([&](std::string_view sql) { sent.emplace_back(sql); });
  ASSERT_FALSE(server->Backup(Array{"a", "b"}, Path("dump.sql"), false, false, 1));
  // The backup's own session around the reads: the caller's settings kept, the dump's set,
  // the caller's set back at the end.
  ASSERT_GE(sent.size(), 3u);
  // The first statement saves the caller's session settings into user variables and the last sets
  // them back; only their start is checked.
  EXPECT_EQ(sent.front().rfind("SET @kestrel_dump_client = @@character_set_client, ", 0), 0u) << sent.front();
  EXPECT_EQ(sent.back().rfind("SET character_set_client = @kestrel_dump_client, ", 0), 0u) << sent.back();
  sent = std::vector<std::string>(sent.begin() + 1, sent.end() - 1);
  // No LOCK TABLES is sent; the consistent snapshot alone holds the reads together. All views are
  // checked before any table is read. Table a is read in its primary key's column order (y, x),
  // while b, which has no primary key, is read unordered. Even with a step of 1, each table gets
  // one SELECT.
  const std::vector<std::string> expected = {
      "SET NAMES utf8mb4, sql_mode = 'NO_AUTO_VALUE_ON_ZERO', time_zone = '+00:00'",
      "SELECT @@in_transaction",
      "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ",
      "START TRANSACTION WITH CONSISTENT SNAPSHOT",
      "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'a' AND"
      " TABLE_TYPE = 'VIEW'",
      "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'b' AND"
      " TABLE_TYPE = 'VIEW'",
      "SHOW COLUMNS FROM `a`",
      "SHOW INDEX FROM `a` WHERE Key_name = 'PRIMARY'",
      "SELECT `x`,`y` FROM `a` ORDER BY `y`,`x`",
      "SHOW COLUMNS FROM `b`",
      "SHOW INDEX FROM `b` WHERE Key_name = 'PRIMARY'",
      "SELECT `v` FROM `b`",
      "COMMIT"};
  EXPECT_EQ(sent, expected);
  const std::vector<std::string> inserts = InsertLines(ReadFile(Path("dump.sql")));
  EXPECT_EQ(inserts, (std::vector<std::string>{"INSERT INTO `a` (`x`,`y`) VALUES (2,1)",
                                               "INSERT INTO `a` (`x`,`y`) VALUES (1,2)"}));
}

TEST_F(Backup, AnOpenTransactionIsReadInAndLeftOpen) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY) ENGINE=InnoDB");
  const auto server = Connect();
  ASSERT_TRUE(server->SqlQuery("START TRANSACTION"));
  ASSERT_TRUE(server->SqlQuery("INSERT INTO a VALUES (7)"));
  // The backup reads inside the caller's open transaction, so it sees the uncommitted 7.
  ASSERT_FALSE(server->Backup(Array{"a"}, Path("dump.sql")));
  EXPECT_EQ(InsertLines(ReadFile(Path("dump.sql"))), std::vector<std::string>{"INSERT INTO `a` (`id`) VALUES (7)"});
  ASSERT_TRUE(server->SqlQuery("SELECT @@in_transaction"));
  // In_transaction is still 1, so the backup neither committed nor ended the transaction.
  EXPECT_EQ(MYSQLFETCHROW(MYSQLSTORERESULT(server->hMysql))[1], Value("1"));
  ASSERT_TRUE(server->SqlQuery("ROLLBACK"));
  // The rollback removes the row, which shows it was never committed.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM a"), "0");
}

// The text of `dump` from its start to the end of table `table`'s block (its end marker
// and the two empty lines after it).
std::string UpToTheEndOf(const std::string& dump, const std::string& table) {
  const std::string marker = "** END " + table + "\r\n\r\n\r\n";
  const std::size_t at = dump.find(marker);
  // Gives "" when no block of `table` ended.
  return at == std::string::npos ? std::string() : dump.substr(0, at + marker.size());
}

// `dump` without the line breaks at its end, and the three of a block's end after it.
std::string EndedAsABlock(const std::string& dump) {
  // For example, "x\r\n\r\n" becomes "x\r\n\r\n\r\n"; a dump made only of line breaks gives npos +
  // 1 = 0, so just the three breaks.
  return dump.substr(0, dump.find_last_not_of("\r\n") + 1) + "\r\n\r\n\r\n";
}

TEST_F(Backup, AMissingTableStopsTheBackupAfterTheTablesBeforeIt) {
  Sql("CREATE TABLE a (id INT); INSERT INTO a VALUES (1); CREATE TABLE b (id INT); INSERT INTO b VALUES (2)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ProgressLog log;
  EXPECT_FALSE(server->Backup(Array{"a", "missing", "b"}, Path("dump.sql"), false, false, Value(), Value(), Value(),
                              Cell(), log.Callback()));
  ASSERT_EQ(recorder.calls.size(), 1u);
  // 1146 is the server's code for a missing table; only one report comes.
  EXPECT_EQ(recorder.calls[0].code, 1146);
  // The last phase 2 names the missing table, and nothing follows it.
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 2, 4, 4, 2}));
  const std::string dump = ReadFile(Path("dump.sql"));
  // Block a whole, then nothing: no block of the missing table or of b, no footer.
  EXPECT_FALSE(UpToTheEndOf(dump, "a").empty());
  // After its trailing line breaks are trimmed to a block's three, the dump equals its text up to
  // the end of a's block, so nothing follows that block.
  EXPECT_EQ(EndedAsABlock(dump), UpToTheEndOf(dump, "a"));
  EXPECT_EQ(InsertLines(dump), std::vector<std::string>{"INSERT INTO `a` (`id`) VALUES (1)"});
}

TEST_F(Backup, AKilledConnectionStopsItWithNoFurtherBlockAndNoFooterAndItsRestoreSaysSo) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); INSERT INTO a VALUES (1), (2);"
      "CREATE TABLE b (id INT PRIMARY KEY); INSERT INTO b VALUES (3);"
      "CREATE TABLE c (id INT PRIMARY KEY); INSERT INTO c VALUES (4)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // Reconnecting is on before the backup and after it, yet the backup fails on the killed
  // connection.
  ASSERT_TRUE(server->lReConnect);
  const std::string id = ConnectionIdOf(*server);
  ProgressLog log;
  const Value callback = log.Callback([&](const Args& args) {
    if (PhaseOf(args) == 2 && Arg(args, 2) == Value("b")) {  // a second connection kills the backup's
      SqlRoot("KILL " + id);
      // Waits until the server has dropped the killed connection before the backup goes on.
      EXPECT_TRUE(ServerDropped(id));
    }
  });
  EXPECT_FALSE(server->Backup(Array{"a", "b", "c"}, Path("dump.sql"), true, false, Value(), Value(), Value(), Cell(),
                              callback));
  EXPECT_TRUE(server->lReConnect);
  ASSERT_EQ(recorder.calls.size(), 1u);
  // 2013 and 2006 are the client's codes for a lost connection; which one comes depends on when
  // the kill lands.
  EXPECT_TRUE(recorder.calls[0].code == 2013 || recorder.calls[0].code == 2006) << recorder.calls[0].code;
  EXPECT_EQ(log.Phases(), (std::vector<int>{1, 2, 4, 4, 2}));  // neither complete (3) nor cancelled (0)
  const std::string dump = ReadFile(Path("dump.sql"));
  EXPECT_FALSE(UpToTheEndOf(dump, "a").empty());
  EXPECT_EQ(EndedAsABlock(dump), UpToTheEndOf(dump, "a"));
  EXPECT_EQ(dump.find("Dump completed"), std::string::npos);

  std::string copy;
  for (const std::string& line : Lines(dump))
    if (line.rfind("CREATE DATABASE", 0) != 0) copy += line + "\r\n";
  WriteFile(Path("copy.sql"), copy);
  const std::string restored = SideDatabase("restored");
  recorder.calls.clear();
  const auto target = Connect(recorder.Callback());
  ASSERT_TRUE(target->SelectDB(restored));
  // Restore answers true, runs what the file holds and then reports kErrFile, because the dump has
  // no completion footer.
  EXPECT_TRUE(target->Restore(Path("copy.sql")));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrFile);
  EXPECT_NE(recorder.calls[0].extra.AsText().find("is cut short"), std::string::npos)
      << recorder.calls[0].extra.AsText();
  EXPECT_EQ(SqlRoot("SELECT GROUP_CONCAT(id ORDER BY id) FROM `" + restored + "`.a"), "1,2");
  // Only table a, from the one complete block, was restored.
  EXPECT_EQ(SqlRoot("SHOW TABLES FROM `" + restored + "`"), "a");
}

TEST_F(Backup, AHeaderOrFooterHoldingAStatementIsNeverRun) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); INSERT INTO a VALUES (1); CREATE TABLE canary (id INT)");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // The header and footer each hold a statement that would drop the canary table if it ran.
  ASSERT_FALSE(server->Backup(Array{"a"}, Path("dump.sql"), false, false, Value(), "DROP TABLE canary",
                              "DROP TABLE canary"));
  const std::vector<std::string> lines = Lines(ReadFile(Path("dump.sql")));
  EXPECT_EQ(lines.front(), "DROP TABLE canary");
  EXPECT_EQ(lines.back(), "DROP TABLE canary");
  ASSERT_TRUE(server->SqlQuery("DELETE FROM a"));
  // Records the statements sent while it exists, so the loop below can check what Restore sent.
  SentStatements sent;
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  ExpectNoReports(recorder);
  for (const std::string& statement : sent.texts) EXPECT_EQ(statement.find("canary"), std::string::npos) << statement;
  EXPECT_EQ(Sql("SHOW TABLES LIKE 'canary'"), "canary");
  // The restore still inserts a's row from the lines between header and footer.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM a"), "1");
}

TEST_F(Backup, AnAnsiQuotesSessionStillWritesACreateTableTheRestoreReads) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY, `v w` VARCHAR(5) DEFAULT 'x'); INSERT INTO a VALUES (1, 'y')");
  ReportRecorder recorder;
  // Under ANSI_QUOTES, SHOW CREATE TABLE quotes names with double quotes, yet the dump must hold
  // backquotes.
  const auto server = ServerInSession(recorder, "SET SESSION sql_mode = 'ANSI_QUOTES'");
  ASSERT_FALSE(server->Backup(Array{"a"}, Path("dump.sql"), true));
  EXPECT_NE(ReadFile(Path("dump.sql")).find("CREATE TABLE `a`"), std::string::npos);
  ASSERT_TRUE(server->SqlQuery("DROP TABLE a"));
  // A default session reads double quotes as strings, so this restore depends on the dump's
  // backquoted CREATE TABLE.
  EXPECT_TRUE(Connect(recorder.Callback())->Restore(Path("dump.sql")));  // in a default session
  ExpectNoReports(recorder);
  EXPECT_EQ(Sql("SELECT id, `v w` FROM a"), "1\ty");
}

// The lines of `dump` from the begin marker of `name` to its end marker.
std::vector<std::string> BlockOf(const std::string& dump, const std::string& name) {
  const std::vector<std::string> lines = Lines(dump);
  const auto begin = std::find(lines.begin(), lines.end(), "** BEGIN " + name);
  const auto end = std::find(begin, lines.end(), "** END " + name);
  // Gives an empty list when either marker is missing; a missing begin also makes `end` the end
  // iterator.
  return end == lines.end() ? std::vector<std::string>() : std::vector<std::string>(begin, end + 1);
}

// The begin marker lines of `dump`, in file order.
std::vector<std::string> BeginMarkers(const std::string& dump) {
  std::vector<std::string> markers;
  for (const std::string& line : Lines(dump))
    if (line.rfind("** BEGIN ", 0) == 0) markers.push_back(line);
  return markers;
}

// Views named among the tables, one before its table, one over another view.
class Views : public DumpTest {
 protected:
  void SetUp() override {
    DumpTest::SetUp();
    // v reads a and w reads v, so w depends on another view.
    Sql("CREATE TABLE a (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO a VALUES (1, 'x'), (2, 'y'), (3, 'z');"
        "CREATE TABLE b (id INT); INSERT INTO b VALUES (7);"
        "CREATE VIEW v AS SELECT id, name FROM a WHERE id > 1;"
        "CREATE VIEW w AS SELECT COUNT(*) AS n FROM v");
  }
  // The server's definition of the view `name`, as SHOW CREATE VIEW gives it.
  std::string Definition(const std::string& name) {
    // The row is tab-separated, so its second field is the view's definition.
    const std::string row = Sql("SHOW CREATE VIEW " + name);
    const std::size_t start = row.find('\t') + 1;
    return row.substr(start, row.find('\t', start) - start);
  }
};

TEST_F(Views, AViewsBlockHoldsItsDefinitionAfterEveryTableAndItSurvivesARoundTrip) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  ProgressLog log;
  // "W" is upper-case: the array is lower-cased in place, while the header keeps the names as
  // given.
  const Array tables{"v", "a", "W", "b"};
  ASSERT_FALSE(server->Backup(tables, Path("dump.sql"), true, false, Value(), Value(), Value(), Cell(),
                              log.Callback()));
  ExpectNoReports(recorder);
  const std::vector<Value> converted(tables.begin(), tables.end());
  EXPECT_EQ(converted, (std::vector<Value>{"v", "a", "w", "b"}));
  const std::string dump = ReadFile(Path("dump.sql"));
  EXPECT_NE(dump.find("** Table: v\r\n** Table: a\r\n** Table: W\r\n** Table: b\r\n"), std::string::npos);
  // Table blocks come first and the views follow in the order given, so a view's tables exist when
  // its CREATE VIEW runs.
  EXPECT_EQ(BeginMarkers(dump), (std::vector<std::string>{"** BEGIN a", "** BEGIN b", "** BEGIN v", "** BEGIN w"}));
  EXPECT_EQ(BlockOf(dump, "v"), (std::vector<std::string>{"** BEGIN v", "DROP VIEW IF EXISTS `v`", Definition("v"), "",
                                                          "UNLOCK TABLES", "", "** END v"}));
  EXPECT_EQ(BlockOf(dump, "w"), (std::vector<std::string>{"** BEGIN w", "DROP VIEW IF EXISTS `w`", Definition("w"), "",
                                                          "UNLOCK TABLES", "", "** END w"}));
  // Positions count the blocks as written; a view has no chunk, one phase 4 ends it.
  std::vector<Args> ofViews;
  // Keeps every phase 2 call and any other call that names a view.
  for (const Args& call : log.calls)
    if (PhaseOf(call) == 2 || Arg(call, 2) == Value("v") || Arg(call, 2) == Value("w")) ofViews.push_back(call);
  // Positions count blocks as written: a and b are 1 and 2, and the views are 3 and 4 though v
  // came first in the list.
  EXPECT_EQ(ofViews, (std::vector<Args>{{2, "a", 4, 1}, {2, "b", 4, 2}, {2, "v", 4, 3}, {4, "v", 4, 3, 0},
                                        {2, "w", 4, 4}, {4, "w", 4, 4, 0}}));

  std::string copy;
  for (const std::string& line : Lines(dump))
    if (line.rfind("CREATE DATABASE", 0) != 0) copy += line + "\r\n";
  WriteFile(Path("copy.sql"), copy);
  const std::string restored = SideDatabase("views");
  const auto target = Connect(recorder.Callback());
  ASSERT_TRUE(target->SelectDB(restored));
  EXPECT_TRUE(target->Restore(Path("copy.sql")));
  ExpectNoReports(recorder);
  EXPECT_EQ(SqlRoot("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + restored +
                    "' ORDER BY TABLE_NAME"),
            "a\tBASE TABLE\nb\tBASE TABLE\nv\tVIEW\nw\tVIEW");
  EXPECT_EQ(SqlRoot("SELECT id, name FROM `" + restored + "`.v ORDER BY id"), "2\ty\n3\tz");
  EXPECT_EQ(SqlRoot("SELECT n FROM `" + restored + "`.w"), "2");
}

TEST_F(Views, AViewOfAnotherDatabaseNamedWithItIsDumpedAsAView) {
  const std::string side = SideDatabase("side");
  SqlRoot("CREATE VIEW `" + side + "`.sv AS SELECT 1 AS one");
  const auto server = Connect();
  // The name qualified with its database is dumped as that database's view.
  const std::string name = side + ".sv";
  ASSERT_FALSE(server->Backup(Array{name, "a"}, Path("dump.sql"), true));
  const std::string dump = ReadFile(Path("dump.sql"));
  EXPECT_EQ(BeginMarkers(dump), (std::vector<std::string>{"** BEGIN a", "** BEGIN " + name}));
  const std::vector<std::string> block = BlockOf(dump, name);
  ASSERT_GE(block.size(), 3u);
  // Database and view are each quoted on their own.
  EXPECT_EQ(block[1], "DROP VIEW IF EXISTS `" + side + "`.`sv`");
  EXPECT_EQ(block[2].rfind("CREATE ALGORITHM=", 0), 0u) << block[2];
  // Only a has rows, so the view's block adds no INSERT.
  EXPECT_EQ(InsertLines(dump).size(), 1u);
}

TEST_F(Views, WithoutTheStructureAViewsBlockHoldsNoLineThatRuns) {
  const auto server = Connect();
  ASSERT_FALSE(server->Backup(Array{"v", "a"}, Path("dump.sql")));
  const std::string dump = ReadFile(Path("dump.sql"));
  EXPECT_EQ(BeginMarkers(dump), (std::vector<std::string>{"** BEGIN a", "** BEGIN v"}));
  // Without the structure the view's block has no DROP, CREATE or INSERT, so restoring it runs
  // nothing through v.
  EXPECT_EQ(BlockOf(dump, "v"), (std::vector<std::string>{"** BEGIN v", "", "UNLOCK TABLES", "", "** END v"}));
  // Restored over the same tables, the view's rows are not inserted through it into `a`.
  Sql("DELETE FROM a");
  EXPECT_TRUE(server->Restore(Path("dump.sql")));
  // Three rows and no error: v's rows 2 and 3 were not inserted into a a second time through the
  // view.
  EXPECT_EQ(Sql("SELECT id FROM a ORDER BY id"), "1\n2\n3");
}

TEST_F(Backup, AStatementFromAChunkCallbackIsRefusedAndTheDumpStaysWhole) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); INSERT INTO a SELECT seq FROM seq_1_to_30");
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // A Closure is used in place of a ProgressLog callback, so the callback can send a statement on
  // the backup's own connection in the middle of a read.
  const Value callback = Closure([&](const Args& args) -> Value {
    if (PhaseOf(args) == 4 && Arg(args, 5) == Value(10)) {
      // The connection still holds the backup's unread result, so the statement fails with 2014,
      // the client's commands-out-of-sync code.
      EXPECT_FALSE(server->SqlQuery("DO 1"));
    }
    return Value();
  });
  // The one report is the refused statement's, and the backup goes on.
  EXPECT_FALSE(server->Backup(Array{"a"}, Path("dump.sql"), false, false, 10, Value(), Value(), Cell(), callback));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, 2014);
  std::string ids;
  for (int id = 1; id <= 30; ++id) ids += (id == 1 ? "" : ",") + ("(" + std::to_string(id) + ")");
  std::string rows;
  for (const std::string& insert : InsertLines(ReadFile(Path("dump.sql"))))
    rows += (rows.empty() ? "" : ",") + insert.substr(insert.find("VALUES ") + 7);
  // The INSERT lines together hold rows 1 to 30 in order, once each.
  EXPECT_EQ(rows, ids);
  // Once the backup ends, the connection takes statements again.
  EXPECT_TRUE(server->SqlQuery("DO 1"));
}

TEST_F(Backup, AnswersByName) {
  Sql("CREATE TABLE a (id INT); INSERT INTO a VALUES (3)");
  const auto server = Connect();
  // Send calls Backup by name, with the arguments as a list in Backup's order.
  EXPECT_EQ(server->Send("Backup", {Array{Array{"a"}}, Path("dump.sql"), false, false, 10}), Value(false));
  EXPECT_EQ(InsertLines(ReadFile(Path("dump.sql"))), std::vector<std::string>{"INSERT INTO `a` (`id`) VALUES (3)"});
  // The cancel argument is already true, so the backup answers true for cancelled.
  EXPECT_EQ(server->Send("Backup", {Array{"a"}, Path("dump.sql"), false, true, 10, Value(), Value(), true}),
            Value(true));
}

}  // namespace
}  // namespace kestrel::testing
