// Editing rows: blank rows, save, delete and undo write exactly the row that was loaded and
// exactly the values the caller gave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestrow.hpp"
#include "query_fixture.hpp"
#include "server/statement_observer.hpp"

namespace kestrel::testing {
namespace {

class Editing : public QueryTest {
 protected:
  // Records the statements sent while it lives.
  struct Sent {
    std::vector<std::string> statements;
    detail::ScopedStatementObserver observer{[this](std::string_view sql) { statements.emplace_back(sql); }};
  };
};

TEST_F(Editing, AnUpdateSendsOnlyTheChangedColumnAndLeavesTheOthersAsStored) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), amount DECIMAL(30,10), data BLOB, flags BIT(8));"
      "INSERT INTO t VALUES (5, 'Ann', 12345678901234567890.0123456789, 'ab  ', b'10100101'), (6, 'Bo', 1, 'x', 0)");
  const std::string before = Sql("SELECT HEX(amount), HEX(data), HEX(flags) FROM t ORDER BY id");
  const auto q = Open("SELECT * FROM t ORDER BY id");
  ASSERT_EQ(q->FieldPut("name", "O'Brien"), Value("O'Brien"));
  {
    Sent sent;
    EXPECT_EQ(q->Save(), Value(true));
    std::vector<std::string> writes;
    for (const std::string& sql : sent.statements) {
      if (sql.rfind("UPDATE", 0) == 0) writes.push_back(sql);
    }
    EXPECT_EQ(writes, std::vector<std::string>{"UPDATE t SET `name`='O\\'Brien' WHERE `id` = 5"});
  }
  EXPECT_EQ(Sql("SELECT name FROM t ORDER BY id"), "O'Brien\nBo");
  EXPECT_EQ(Sql("SELECT HEX(amount), HEX(data), HEX(flags) FROM t ORDER BY id"), before);
  Sent again;
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_TRUE(again.statements.empty()) << again.statements[0];
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, AKeyHoldingAQuoteFindsItsRow) {
  Sql("CREATE TABLE t (code VARCHAR(10) PRIMARY KEY, n INT); INSERT INTO t VALUES ('O''Key', 1), ('Other', 2)");
  const auto q = Open("SELECT code, n FROM t ORDER BY code");
  EXPECT_EQ(q->MakePrimaryKeyWhere(), "`code` = 'O\\'Key'");
  q->FieldPut("n", 10);
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_EQ(Sql("SELECT n FROM t ORDER BY code"), "10\n2");
  EXPECT_TRUE(q->Delete());
  EXPECT_EQ(Sql("SELECT code FROM t"), "Other");
}

TEST_F(Editing, ABlankRowOfEveryLetterInsertsUnderStrictMode) {
  Sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, n DECIMAL(8,2) NOT NULL, c VARCHAR(10) NOT NULL,"
      " l TINYINT(1) NOT NULL, d DATE, m TEXT, ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, e ENUM('a','b'))");
  const auto q = Open("SELECT * FROM t");
  const auto row = q->GetBlankRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(q->oRow, row);
  EXPECT_TRUE(q->lAppend);
  EXPECT_EQ(q->FieldGet("n"), Value(0));
  EXPECT_EQ(q->FieldGet("c"), Value(std::string(10, ' ')));
  EXPECT_EQ(q->FieldGet("l"), Value(false));
  EXPECT_EQ(q->FieldGet("m"), Value(""));
  EXPECT_TRUE(q->hRow.Get("_ts").IsNil());
  row->Send("_c", {"kept"});
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_FALSE(q->lAppend);
  EXPECT_EQ(q->oRow, nullptr);
  EXPECT_EQ(Sql("SELECT id, n, c, l, d IS NULL, m, ts > 0 FROM t"), "1\t0.00\tkept\t0\t1\tNULL\t1");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(q->GetBlankRow(false), nullptr);
  EXPECT_EQ(q->oRow, nullptr);
}

TEST_F(Editing, WithoutAKeyExactlyTheLoadedRowIsSavedAndDeleted) {
  const std::vector<std::string> tables = {
      "CREATE TABLE t (k INT, name VARCHAR(10), note VARCHAR(10), f FLOAT)",
      "CREATE TABLE t (k INT, name VARCHAR(10), note VARCHAR(10), f FLOAT, INDEX (k))",
      "CREATE TABLE t (k INT NOT NULL, name VARCHAR(10), note VARCHAR(10), f FLOAT, UNIQUE (k, note))"};
  for (const std::string& create : tables) {
    SCOPED_TRACE(create);
    Sql("DROP TABLE IF EXISTS t; " + create +
        "; INSERT INTO t VALUES (1, 'a', NULL, 1.1), (1, 'a', NULL, 1.1), (1, 'a', '', 1.1), (1, 'b', NULL, 2.25)");
    const auto q = Open("SELECT * FROM t");
    ASSERT_EQ(q->GoTo(1), 1);
    EXPECT_EQ(q->MakePrimaryKeyWhere(), "");
    q->FieldPut("name", "z");
    EXPECT_EQ(q->Save(), Value(true));
    EXPECT_EQ(Sql("SELECT name, note IS NULL, COUNT(*) FROM t GROUP BY name, note IS NULL ORDER BY 1, 2"),
              "a\t0\t1\na\t1\t1\nb\t1\t1\nz\t1\t1");
    // The row with '' in note, not one of those with NULL.
    const auto r = Open("SELECT * FROM t WHERE note = ''");
    ASSERT_EQ(r->RecCount(), 1);
    EXPECT_TRUE(r->Delete());
    EXPECT_EQ(Sql("SELECT COUNT(*), SUM(note IS NULL) FROM t"), "3\t3");
    r->End();
    q->End();
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, AFailedInsertChangesNoOtherRowOnTheNextSave) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO t VALUES (1, 'one')");
  const auto q = Open("SELECT * FROM t");
  q->GetBlankRow(false);
  q->FieldPut("id", 1);
  q->FieldPut("name", "dup");
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_EQ(TakeCodes(), std::vector<int>{1062});
  EXPECT_EQ(q->Save(), Value(false));  // the blank row is no stored row: nothing to update
  EXPECT_EQ(Sql("SELECT id, name FROM t"), "1\tone");
}

TEST_F(Editing, ASaveWhoseConnectionWasKilledFails) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO t VALUES (1, 'one')");
  for (const bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect);
    const auto q = Open("SELECT * FROM t");
    srv->SqlQuery("SELECT CONNECTION_ID()");
    const std::string id = MYSQLFETCHROW(MYSQLSTORERESULT(srv->hMysql))[1].AsText();
    srv->lReConnect = reconnect;
    SqlRoot("KILL " + id);
    q->FieldPut("name", "two");
    EXPECT_EQ(q->Save(), Value(false));
    EXPECT_EQ(Sql("SELECT name FROM t"), "one");
    EXPECT_EQ(TakeCodes().empty(), reconnect);  // a replaced connection is not reported
    if (!reconnect) srv->ReConnect();
    q->End();
  }
}

TEST_F(Editing, UndoRestoresOneColumnOrAllOfThem) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, a VARCHAR(5), b INT); INSERT INTO t VALUES (1, 'x', 2)");
  K_SETPADRIGHT(false);
  const auto q = Open("SELECT * FROM t");
  q->FieldPut("a", "y");
  q->FieldPut("b", 3);
  q->Undo("a");
  EXPECT_EQ(q->FieldGet("a"), Value("x"));
  EXPECT_EQ(q->FieldGet("b"), Value(3));
  q->Undo();
  EXPECT_EQ(q->FieldGet("b"), Value(2));
  q->Undo("nosuch");
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrNoSuchColumn});

  const auto row = q->GetRowObj();
  row->Send("_a", {"r"});
  q->FieldPut("b", 9);
  q->Undo(0);
  EXPECT_EQ(row->uRow.Get("_a"), Value("x"));
  EXPECT_EQ(q->FieldGet("b"), Value(9));  // the query's own buffers are left alone
}

TEST_F(Editing, AQueryOverTwoTablesIsRefused) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); CREATE TABLE b (id INT PRIMARY KEY); INSERT INTO a VALUES (1);"
      "INSERT INTO b VALUES (1)");
  const auto q = Open("SELECT a.id FROM a, b WHERE a.id = b.id");
  EXPECT_EQ(q->GetBlankRow(), nullptr);
  EXPECT_TRUE(q->Save().IsNil());
  EXPECT_FALSE(q->Delete());
  EXPECT_FALSE(q->Zap());
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrBlankRowTables, kErrSaveTables, kErrDeleteTables, kErrDeleteTables}));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM a"), "1");
}

TEST_F(Editing, HostileTextsComeBackByteForByteUnderEverySession) {
  const std::vector<std::string> sessions = {
      "DO 1", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET NAMES gbk"};
  const std::vector<std::string> values = {std::string("quote ' and \\ back"), std::string("nul\0byte", 8),
                                           "cr\r\nlf", "\xbf' OR 1=1 -- x", "\\'\"); DROP TABLE t; --"};
  Sql("CREATE TABLE t (id INT PRIMARY KEY, v VARBINARY(64), m BLOB)");
  int id = 0;
  for (const std::string& session : sessions) {
    for (const std::string& value : values) {
      SCOPED_TRACE(session + " / " + value);
      ++id;
      Sql("INSERT INTO t VALUES (" + std::to_string(id) + ", 'old', 'old')");
      ASSERT_TRUE(srv->SqlQuery(session));
      const auto q = Open(("SELECT * FROM t WHERE id = " + std::to_string(id)).c_str());
      q->FieldPut("v", value);
      q->FieldPut("m", value);
      EXPECT_EQ(q->Save(), Value(true));
      std::string hex;
      for (unsigned char c : value) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
      }
      EXPECT_EQ(Sql("SELECT HEX(v), HEX(m) FROM t WHERE id = " + std::to_string(id)), hex + "\t" + hex);
      q->End();
    }
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), std::to_string(id));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kestrel::testing
