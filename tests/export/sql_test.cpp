// The SQL script exporter: its lines, the script replayed with the mariadb client into a
// new database and compared value by value, its callbacks, edits, 9033 and 9034.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestrow.hpp"

namespace kestrel::testing {
namespace {

// The first line of a script exported over a utf8mb4 connection.
const std::string kSessionLine =
    "SET NAMES utf8mb4, SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO');\r\n";

// The session settings an export may run under, each with a trace name.
const std::vector<std::string> kExportSessions = {
    "DO 1", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET NAMES gbk",
    "SET SESSION sql_mode = 'TRADITIONAL'", "SET SESSION sql_mode = 'ANSI'"};

// Tests the SQL script exporter, export type 6, on a five-column table with a quote, NULLs and
// dates. Scripts go to item.sql in the scratch folder and are compared as text or replayed. Replay
// recreates one database named after the process id and runs the script there with the mariadb
// client. Later queries compare the copy with the original. TearDown ends the query and drops any
// replay database before the fixture's own teardown.
class SqlExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    path = PathOf("item.sql");
    Sql("CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(10), price DECIMAL(6,2), made DATE,"
        " seen TIMESTAMP NULL);"
        "INSERT INTO item VALUES (1, 'Box', 12.50, '2011-02-19', '2011-02-19 10:30:00'),"
        " (2, 'it''s', NULL, NULL, NULL), (3, '', 0.00, '2000-01-01', NULL);");
    q = Open("SELECT id, label, price, made, seen FROM item ORDER BY id");
  }
  void TearDown() override {
    q->End();
    try {
      if (!replayDb_.empty()) Sql("DROP DATABASE IF EXISTS " + replayDb_);
    } catch (const std::exception& e) {
      // The DROP failure is recorded instead of thrown, so ExportTest::TearDown still runs.
      ADD_FAILURE() << e.what();  // the scratch files still go
    }
    ExportTest::TearDown();
  }

  // Runs `script` with the mariadb client in a new database; returns its name.
  std::string Replay(const std::string& script) {
    // The name depends only on the process id, so a second Replay in one test drops the first
    // copy.
    replayDb_ = "export_replay_" + std::to_string(getpid());  // one test per process
    Sql("DROP DATABASE IF EXISTS " + replayDb_ + "; CREATE DATABASE " + replayDb_);
    RunSql(TestServer(), Account::Test, replayDb_, script);
    return replayDb_;
  }

  std::shared_ptr<TKestrelQry> q;
  std::string path;  // in the scratch directory

 private:
  std::string replayDb_;
};

TEST_F(SqlExport, WritesTheTableAndOneInsertPerRow) {
  const auto facade = q->Export(6, path);
  facade->Start();
  const std::string create = srv->CreateInfo("item");
  // The order is: the session line, a DROP, the server's own CREATE text, then one INSERT per row
  // with a backquoted column list; the quote in it's is doubled and NULL fields are written as
  // NULL.
  EXPECT_EQ(ReadFile(path),
            kSessionLine + "DROP TABLE IF EXISTS item;\r\n" + create + ";\r\n"
            "INSERT INTO item (`id`,`label`,`price`,`made`,`seen`) VALUES (1,'Box',12.50,'2011-02-19','2011-02-19 10:30:00');\r\n"
            "INSERT INTO item (`id`,`label`,`price`,`made`,`seen`) VALUES (2,'it''s',NULL,NULL,NULL);\r\n"
            "INSERT INTO item (`id`,`label`,`price`,`made`,`seen`) VALUES (3,'',0.00,'2000-01-01',NULL);\r\n");
  EXPECT_NE(create.find("CREATE TABLE `item`"), std::string::npos);
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SqlExport, WritesEveryRowFromAnyRowAndLeavesTheQueryOnItsFirst) {
  // The 5000 bytes of x are longer than the script, so the match below shows truncation.
  WriteFile(path, std::string(5000, 'x'));
  // The query sits on its last row, yet every row is written from the first, in the given field
  // order; with _lDropTable off, no DROP or CREATE line appears.
  q->GoBottom();
  const auto facade = q->Export(6, path, Array{Value("label"), Value("id")});
  facade->Send("_lDropTable", {false});
  facade->Start();
  EXPECT_EQ(ReadFile(path),
            kSessionLine +
            "INSERT INTO item (`label`,`id`) VALUES ('Box',1);\r\n"
            "INSERT INTO item (`label`,`id`) VALUES ('it''s',2);\r\n"
            "INSERT INTO item (`label`,`id`) VALUES ('',3);\r\n");
  // The run ends with the query back on row 1, not at its end as after an HTML run.
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_FALSE(q->Eof());
}

TEST_F(SqlExport, TheCallbacksGetTheExporterTheRowsWrittenAndNothing) {
  // Starting from row 2 still exports rows 1 to 3, as the calls below show.
  q->GoTo(2);
  const auto facade = q->Export(6, path, Array{Value("id")});
  const auto exporter = facade->oExport;
  std::vector<std::string> calls;
  facade->bOnStart = Closure([&](const Args& a) {
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a.at(0).As<TKestrelExport>(), exporter);
    calls.push_back("start");
    return Value();
  });
  facade->bOnRow = Closure([&](const Args& a) {
    EXPECT_EQ(a.size(), 1u);
    // The row callback's only argument is the count of rows written so far; it runs after that
    // row's INSERT, so "-- row" follows each line.
    calls.push_back("row " + std::to_string(a.at(0).AsNumber().AsInt()));
    exporter->Write("-- row", false);
    return Value();
  });
  facade->bOnEnd = Closure([&](const Args& a) {
    EXPECT_TRUE(a.empty());
    calls.push_back("end");
    return Value();
  });
  facade->Send("_lDropTable", {false});
  facade->Start();
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "row 1", "row 2", "row 3", "end"}));
  EXPECT_EQ(ReadFile(path),
            kSessionLine + "INSERT INTO item (`id`) VALUES (1);\r\n-- row\r\nINSERT INTO item (`id`) VALUES (2);\r\n-- row\r\n"
            "INSERT INTO item (`id`) VALUES (3);\r\n-- row\r\n");
}

TEST_F(SqlExport, AnUnsavedEditOrABlankRowIsNeverWritten) {
  const std::string stored = Sql("SELECT id, HEX(label), price, made, seen FROM item ORDER BY id");
  q->GoTo(2);
  // These edits stay unsaved in the query, so the replayed rows must equal what the server stores,
  // compared byte for byte through HEX(label).
  q->FieldPut("label", "O'Neil\\x");
  q->FieldPut("price", Value(Number::Real(3.25, 2)));
  q->FieldPut("made", Value(Date::FromYmd(2024, 2, 29)));
  q->Export(6, path)->Start();
  EXPECT_EQ(RunSql(TestServer(), Account::Test, Replay(ReadFile(path)),
                   "SELECT id, HEX(label), price, made, seen FROM item ORDER BY id"),
            stored);
  q->GoTo(2);
  // The edits made after GetBlankRow are never saved, and none of them may reach the script.
  const auto blank = q->GetBlankRow();
  blank->Send("_label", {"blank"});
  q->FieldPut("id", 99);
  q->Export(6, path)->Start();
  EXPECT_EQ(ReadFile(path).find("blank"), std::string::npos);
  EXPECT_EQ(RunSql(TestServer(), Account::Test, Replay(ReadFile(path)),
                   "SELECT id, HEX(label), price, made, seen FROM item ORDER BY id"),
            stored);
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SqlExport, TheScriptReplaysIntoAnIdenticalTableFromEverySession) {
  // The columns cover text, binary, wide decimals, doubles, both BIGINT extremes, bits, a zero
  // date, JSON and YEAR, so each needs its own literal form in the script.
  Sql("CREATE TABLE kinds (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), note TEXT, bin BLOB, vb VARBINARY(8),"
      " dec30 DECIMAL(30,10), dbl DOUBLE, big BIGINT UNSIGNED, neg BIGINT, flag TINYINT(1), bits BIT(8),"
      " day DATE, moment DATETIME(6), stamp TIMESTAMP NULL, en ENUM('a','b c'), js JSON, yr YEAR, z DATE)");
  // NO_AUTO_VALUE_ON_ZERO lets the first row keep id 0 instead of taking the next AUTO_INCREMENT
  // value; the script's session line sets the same mode, so the replay keeps it.
  Sql("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO');"
      "INSERT INTO kinds VALUES"
      " (0, 'zero id', 'it''s \"quoted\"\\\\ back', X'00FF0A0D5C27', X'', 12345678901234567890.0123456789,"
      "  0.1e0 + 0.2e0, 18446744073709551615, -9223372036854775808, 1, b'10100101', '2011-02-19',"
      "  '2011-02-19 10:30:00.123456', '2011-02-19 10:30:00', 'b c', '{\"k\": [1, \"v\"]}', 2024, '0000-00-00'),"
      " (2, '', '', '', NULL, -0.0000000001, 1e300, 0, 0, 0, b'0', '1000-01-01', '9999-12-31 23:59:59', NULL,"
      "  'a', NULL, NULL, NULL),"
      " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (4, 'line1\\r\\nline2 \\\\ 汉字 ü', '縗'' OR 1=1 -- \\\\', X'80', 'a;b', 0, 2.2250738585072014e-308, 1, 1, -5,"
      "  b'11111111', '2000-02-29', '2000-02-29 00:00:00', '2037-12-31 23:59:59', 'a', '[]', 1901, '2000-01-01'),"
      " (5, '😀 ünï ✓', 'nul\\0byte and ctrl-z \\Z', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
      "  NULL, NULL, NULL, NULL)");
  // HEX makes the comparison byte exact, and the IS NULL columns tell NULL from an empty value.
  const std::string compare =
      "SELECT id, HEX(name), name IS NULL, HEX(note), note IS NULL, HEX(bin), bin IS NULL, HEX(vb), vb IS NULL,"
      " dec30, dbl, big, neg, flag, HEX(bits), day, moment, stamp, en, js, yr, z FROM kinds";
  for (const std::string& session : kExportSessions) {
    SCOPED_TRACE(session);
    // A GBK connection receives "?" for the characters GBK lacks (row 5): that row is not
    // what the table holds there, so it is left out.
    const std::string rows = session == "SET NAMES gbk" ? " WHERE id <> 5" : "";
    // Each entry changes the escaping, charset or mode the export runs under; "DO 1" leaves the
    // session unchanged.
    ASSERT_TRUE(srv->SqlQuery(session));
    auto kinds = Open(("SELECT * FROM kinds" + rows).c_str());
    const std::string script = PathOf("kinds.sql");
    kinds->Export(6, script)->Start();
    kinds->End();
    EXPECT_TRUE(TakeCodes().empty());
    const std::string db = Replay(ReadFile(script));
    // The original is read with the same WHERE, but the copy never got row 5, so it is read whole.
    const std::string original = Sql(compare + rows + " ORDER BY id");
    EXPECT_EQ(RunSql(TestServer(), Account::Test, db, compare + " ORDER BY id"), original);
    EXPECT_EQ(RunSql(TestServer(), Account::Test, db, "SHOW CREATE TABLE kinds"), Sql("SHOW CREATE TABLE kinds"));
    // Row 3 is all NULL, so it yields NULL, 1 pairs such as "\t1\tNULL\t1\t"; if NULLs dropped out
    // of the comparison, this check would fail.
    EXPECT_NE(original.find("\t1\tNULL\t1\t"), std::string::npos) << "NULLs are part of the comparison";
    // Ordered by id, the result starts with 0 only if the first row kept id 0.
    EXPECT_EQ(original.rfind("0\t", 0), 0u) << "the AUTO_INCREMENT id 0 is part of the comparison";
    // Charset and mode are reset so each session in the list starts from the same state.
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
    ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
  }
}

TEST_F(SqlExport, ColumnsAndTableAreWrittenUnderTheirOwnNames) {
  Sql("CREATE TABLE pair (id INT PRIMARY KEY, a VARCHAR(5), b VARCHAR(5)); INSERT INTO pair VALUES (1, 'a1', 'b1')");
  auto swapped = Open("SELECT id, b AS a, a AS b FROM pair AS p");
  swapped->Export(6, path)->Start();
  swapped->End();
  const std::string script = ReadFile(path);
  EXPECT_NE(script.find("DROP TABLE IF EXISTS pair;\r\n"), std::string::npos) << script;
  // The script uses base names: the value shown under alias a comes from column b and is written
  // under `b`, into pair, not the alias p.
  EXPECT_NE(script.find("INSERT INTO pair (`id`,`b`,`a`) VALUES (1,'b1','a1');\r\n"), std::string::npos) << script;
  EXPECT_EQ(RunSql(TestServer(), Account::Test, Replay(script), "SELECT id, a, b FROM pair"), "1\ta1\tb1");
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SqlExport, AQueryOverMoreThanOneTableReports9033AndWritesNothing) {
  Sql("CREATE TABLE other (id INT)");
  auto joined = Open("SELECT item.id FROM item, other");
  const auto facade = joined->Export(6, path);
  // The refusal comes when the facade is made: an exporter exists, but its Main() is null, and
  // Start returns nil without making the file.
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrSqlExportTables});
  ASSERT_NE(facade->oExport, nullptr);
  EXPECT_EQ(facade->oExport->Main(), nullptr);
  EXPECT_TRUE(facade->Start().IsNil());
  EXPECT_FALSE(std::filesystem::exists(path));
  joined->End();

  auto none = Open("SELECT 1 AS one");
  none->Export(6, path);
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrSqlExportTables}) << "nor over none";
  none->End();
}

TEST_F(SqlExport, AFileThatCannotBeErasedReports9034AndStaysAsItWas) {
  // The path is a folder holding a file, so erasing it as an old script fails.
  std::filesystem::create_directory(path);
  WriteFile(path + "/inside", "kept");
  const auto facade = q->Export(6, path);
  bool called = false;
  facade->bOnStart = Closure([&called](const Args&) {
    called = true;
    return Value();
  });
  facade->Start();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].subCode, kErrSqlExportErase);
  EXPECT_NE(errors[0].description.find(path), std::string::npos) << errors[0].description;
  // The start callback never ran, so the erase comes before it, and the folder keeps its file.
  EXPECT_FALSE(called);
  EXPECT_EQ(ReadFile(path + "/inside"), "kept");
}

TEST_F(SqlExport, AJoinOrADerivedTableIsRefusedAsSeveralTablesAre) {
  Sql("CREATE TABLE other (id INT); INSERT INTO other VALUES (1)");
  for (const char* statement : {"SELECT item.id FROM item JOIN other ON item.id = other.id",
                                "SELECT item.id FROM item LEFT JOIN other USING (id)",
                                "SELECT * FROM (SELECT id FROM item) d"}) {
    SCOPED_TRACE(statement);
    auto query = Open(statement);
    const auto facade = query->Export(6, path);
    EXPECT_EQ(TakeCodes(), std::vector<int>{kErrSqlExportTables});
    ASSERT_NE(facade->oExport, nullptr);
    EXPECT_EQ(facade->oExport->Main(), nullptr);
    EXPECT_TRUE(facade->Start().IsNil());
    EXPECT_FALSE(std::filesystem::exists(path)) << "no INSERT INTO the join is written";
    query->End();
  }
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SqlExport, ATableTheServerCannotDescribeEndsTheExportBeforeTheFile) {
  Sql("CREATE TABLE gone (id INT); INSERT INTO gone VALUES (1)");
  auto query = Open("SELECT * FROM gone");
  // Dropped after the query is open, so the query still has its row, but SHOW CREATE TABLE fails
  // with server error 1146.
  Sql("DROP TABLE gone");
  WriteFile(path, "old");
  query->Export(6, path)->Start();
  EXPECT_EQ(TakeCodes(), std::vector<int>{1146}) << "SHOW CREATE TABLE of the dropped table failed";
  // The file still holds "old", so the table is described before the file is erased or written.
  EXPECT_EQ(ReadFile(path), "old");
  query->End();
}

}  // namespace
}  // namespace kestrel::testing
