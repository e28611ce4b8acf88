// Editing rows: blank rows, save, delete and undo write exactly the row that was loaded and
// exactly the values the caller gave.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestrow.hpp"
#include "query_fixture.hpp"
#include "server/statement_observer.hpp"

namespace kestrel::testing {
namespace {

// The session settings that change how texts travel: none, NO_BACKSLASH_ESCAPES, GBK.
const std::vector<std::string> kSessions = {
    "DO 1", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET NAMES gbk"};

class Editing : public QueryTest {
 protected:
  // Records the statements sent while it lives.
  struct Sent {
    // Declared before the observer so it is constructed first and destroyed last; the observer's
    // callback appends here, and members are destroyed in reverse order, so the vector outlives
    // every call the observer can make.
    std::vector<std::string> statements;
    // Active from construction to destruction, so a Sent made in an inner block captures only the
    // statements sent inside that block.
    detail::ScopedStatementObserver observer{[this](std::string_view sql) { statements.emplace_back(sql); }};
    // The INSERT, UPDATE and DELETE statements among them.
    std::vector<std::string> Writes() const {
      std::vector<std::string> writes;
      for (const std::string& sql : statements) {
        // A prefix test: rfind from position 0 can match only at the start, so "UPDATE t ..." is
        // kept while a SELECT whose text merely contains UPDATE is not.
        if (sql.rfind("INSERT", 0) == 0 || sql.rfind("UPDATE", 0) == 0 || sql.rfind("DELETE", 0) == 0)
          writes.push_back(sql);
      }
      return writes;
    }
  };

  // The id of `server`'s connection.
  std::string ConnectionId(TKestrelSrv& server) {
    // The query must succeed before the stored result is read, otherwise there is no result to
    // fetch.
    EXPECT_TRUE(server.SqlQuery("SELECT CONNECTION_ID()"));
    // Reads the single row of the stored result and returns the field at index 1 as text, which
    // the callers pass to KILL as the connection's id.
    return MYSQLFETCHROW(MYSQLSTORERESULT(server.hMysql))[1].AsText();
  }
};

// Only name is edited, so the UPDATE must list only name, escape its quote with a backslash, and
// find the row by its primary key id = 5.
TEST_F(Editing, AnUpdateSendsOnlyTheChangedColumnAndLeavesTheOthersAsStored) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), amount DECIMAL(30,10), data BLOB, flags BIT(8));"
      "INSERT INTO t VALUES (5, 'Ann', 12345678901234567890.0123456789, 'ab  ', b'10100101'), (6, 'Bo', 1, 'x', 0)");
  // The wide decimal, the blob with trailing blanks and the bit value are captured as hex before
  // the edit so that any change to them, even a rounding or trimming, shows up in the comparison
  // after the save.
  const std::string before = Sql("SELECT HEX(amount), HEX(data), HEX(flags) FROM t ORDER BY id");
  const auto q = Open("SELECT * FROM t ORDER BY id");
  ASSERT_EQ(q->FieldPut("name", "O'Brien"), Value("O'Brien"));
  {
    Sent sent;
    // Save returns true once the changed row has been written.
    EXPECT_EQ(q->Save(), Value(true));
    std::vector<std::string> writes;
    // Only UPDATE statements are kept, so any reads that Save makes do not enter the comparison.
    for (const std::string& sql : sent.statements) {
      if (sql.rfind("UPDATE", 0) == 0) writes.push_back(sql);
    }
    EXPECT_EQ(writes, std::vector<std::string>{"UPDATE t SET `name`='O\\'Brien' WHERE `id` = 5"});
  }
  EXPECT_EQ(Sql("SELECT name FROM t ORDER BY id"), "O'Brien\nBo");
  EXPECT_EQ(Sql("SELECT HEX(amount), HEX(data), HEX(flags) FROM t ORDER BY id"), before);
  Sent again;
  // After a successful save nothing differs from the stored row, so a second Save is expected to
  // send nothing and return false.
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_TRUE(again.statements.empty()) << again.statements[0];
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, AKeyHoldingAQuoteFindsItsRow) {
  Sql("CREATE TABLE t (code VARCHAR(10) PRIMARY KEY, n INT); INSERT INTO t VALUES ('O''Key', 1), ('Other', 2)");
  const auto q = Open("SELECT code, n FROM t ORDER BY code");
  // The key value is quoted and its quote escaped, so the WHERE clause finds the row whose code
  // contains an apostrophe.
  EXPECT_EQ(q->MakePrimaryKeyWhere(), "`code` = 'O\\'Key'");
  q->FieldPut("n", 10);
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_EQ(Sql("SELECT n FROM t ORDER BY code"), "10\n2");
  // Delete uses the same WHERE clause, so only the row with the quoted key goes and 'Other' stays.
  EXPECT_TRUE(q->Delete());
  EXPECT_EQ(Sql("SELECT code FROM t"), "Other");
}

TEST_F(Editing, ABlankRowOfEveryLetterInsertsUnderStrictMode) {
  Sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, n DECIMAL(8,2) NOT NULL, c VARCHAR(10) NOT NULL,"
      " l TINYINT(1) NOT NULL, d DATE, m TEXT, ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, e ENUM('a','b'))");
  const auto q = Open("SELECT * FROM t");
  // GetBlankRow makes the query's current row a new, empty one; with no argument it also returns
  // the row object, which the query keeps in oRow.
  const auto row = q->GetBlankRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(q->oRow, row);
  EXPECT_TRUE(q->lAppend);
  // Each column gets a blank value of its kind: 0 for the decimal, blanks to the declared width of
  // 10 for the VARCHAR, false for the TINYINT(1) and an empty text for the TEXT column.
  EXPECT_EQ(q->FieldGet("n"), Value(0));
  EXPECT_EQ(q->FieldGet("c"), Value(std::string(10, ' ')));
  EXPECT_EQ(q->FieldGet("l"), Value(false));
  EXPECT_EQ(q->FieldGet("m"), Value(""));
  // The TIMESTAMP with a server default gets no value in the row object, so the INSERT can leave
  // it to the server.
  EXPECT_TRUE(q->hRow.Get("_ts").IsNil());
  // Sets c through the row object's field, which Save then writes instead of the blank value.
  row->Send("_c", {"kept"});
  // Under strict mode the blank values must be valid for every NOT NULL column, or the server
  // would refuse the INSERT.
  EXPECT_EQ(q->Save(), Value(true));
  // A successful insert ends the append state and drops the row object.
  EXPECT_FALSE(q->lAppend);
  EXPECT_EQ(q->oRow, nullptr);
  // The stored row shows the id assigned by AUTO_INCREMENT, the zero decimal, the text set through
  // the row object, NULL for the DATE and the empty TEXT, and a current timestamp from the
  // default.
  EXPECT_EQ(Sql("SELECT id, n, c, l, d IS NULL, m, ts > 0 FROM t"), "1\t0.00\tkept\t0\t1\tNULL\t1");
  EXPECT_TRUE(errors.empty());
  // With false no row object comes back and oRow stays null; the later tests still edit and save
  // the blank row through FieldPut.
  EXPECT_EQ(q->GetBlankRow(false), nullptr);
  EXPECT_EQ(q->oRow, nullptr);
}

TEST_F(Editing, WithoutAKeyExactlyTheLoadedRowIsSavedAndDeleted) {
  // Three tables with no usable key: no index, a non-unique index, and a unique index over a
  // column that allows NULL. None of them can identify a row by key.
  const std::vector<std::string> tables = {
      "CREATE TABLE t (k INT, name VARCHAR(10), note VARCHAR(10), f FLOAT)",
      "CREATE TABLE t (k INT, name VARCHAR(10), note VARCHAR(10), f FLOAT, INDEX (k))",
      "CREATE TABLE t (k INT NOT NULL, name VARCHAR(10), note VARCHAR(10), f FLOAT, UNIQUE (k, note))"};
  for (const std::string& create : tables) {
    SCOPED_TRACE(create);
    // Rows 1 and 2 are identical, and row 3 differs from them only in holding '' rather than NULL
    // in note. A save or delete that matched by values alone would hit more than one row.
    Sql("DROP TABLE IF EXISTS t; " + create +
        "; INSERT INTO t VALUES (1, 'a', NULL, 1.1), (1, 'a', NULL, 1.1), (1, 'a', '', 1.1), (1, 'b', NULL, 2.25)");
    const auto q = Open("SELECT * FROM t");
    ASSERT_EQ(q->GoTo(1), 1);
    // No key means an empty key clause, so the loaded values themselves must pick out the row.
    EXPECT_EQ(q->MakePrimaryKeyWhere(), "");
    q->FieldPut("name", "z");
    EXPECT_EQ(q->Save(), Value(true));
    // Exactly one of the two identical rows became z. Reading the groups: one 'a' row with a
    // non-null note, one 'a' row with NULL, the 'b' row, and the one renamed row.
    EXPECT_EQ(Sql("SELECT name, note IS NULL, COUNT(*) FROM t GROUP BY name, note IS NULL ORDER BY 1, 2"),
              "a\t0\t1\na\t1\t1\nb\t1\t1\nz\t1\t1");
    // The row with '' in note, not one of those with NULL.
    const auto r = Open("SELECT * FROM t WHERE note = ''");
    // The match on note = '' must not also take the rows where note is NULL.
    ASSERT_EQ(r->RecCount(), 1);
    EXPECT_TRUE(r->Delete());
    // Three rows remain and all of them hold NULL in note, so only the row with '' was deleted.
    EXPECT_EQ(Sql("SELECT COUNT(*), SUM(note IS NULL) FROM t"), "3\t3");
    // Both queries are ended before the table is dropped and rebuilt on the next pass.
    r->End();
    q->End();
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, AFailedInsertChangesNoOtherRowOnTheNextSave) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO t VALUES (1, 'one')");
  const auto q = Open("SELECT * FROM t");
  q->GetBlankRow(false);
  // The id repeats an existing key, so the server refuses the INSERT with the code checked below.
  q->FieldPut("id", 1);
  q->FieldPut("name", "dup");
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_EQ(TakeCodes(), std::vector<int>{1062});
  EXPECT_TRUE(q->lAppend) << "a failed insert stays an insert";
  {
    Sent sent;
    // Retrying the save repeats the same INSERT and writes nothing else, so the row holding id 1
    // is not updated in place of the failed new row.
    EXPECT_EQ(q->Save(), Value(false));
    EXPECT_EQ(sent.Writes(), std::vector<std::string>{"INSERT INTO t SET `id`=1,`name`='dup'"});
  }
  EXPECT_EQ(TakeCodes(), std::vector<int>{1062});
  EXPECT_EQ(Sql("SELECT id, name FROM t"), "1\tone");
  // With a free key the same pending insert succeeds and ends the append state.
  q->FieldPut("id", 2);
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_FALSE(q->lAppend);
  EXPECT_EQ(Sql("SELECT id, name FROM t ORDER BY id"), "1\tone\n2\tdup");
}

TEST_F(Editing, ASaveWhoseConnectionWasKilledFails) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO t VALUES (1, 'one')");
  // Runs once without and once with automatic reconnect, to check the save fails either way.
  for (const bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect);
    const auto q = Open("SELECT * FROM t");
    srv->SqlQuery("SELECT CONNECTION_ID()");
    const std::string id = MYSQLFETCHROW(MYSQLSTORERESULT(srv->hMysql))[1].AsText();
    // Only the query's own connection is killed. The kill goes through the root connection.
    srv->lReConnect = reconnect;
    SqlRoot("KILL " + id);
    q->FieldPut("name", "two");
    // The save must fail and the stored name must stay 'one', even when a reconnect replaces the
    // connection.
    EXPECT_EQ(q->Save(), Value(false));
    EXPECT_EQ(Sql("SELECT name FROM t"), "one");
    EXPECT_EQ(TakeCodes().empty(), reconnect);  // a replaced connection is not reported
    // Without automatic reconnect the connection is restored here, so the next pass and later
    // tests have one.
    if (!reconnect) srv->ReConnect();
    q->End();
  }
}

TEST_F(Editing, UndoRestoresOneColumnOrAllOfThem) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, a VARCHAR(5), b INT); INSERT INTO t VALUES (1, 'x', 2)");
  // Padding is turned off so that the text values below compare without trailing blanks.
  K_SETPADRIGHT(false);
  const auto q = Open("SELECT * FROM t");
  q->FieldPut("a", "y");
  q->FieldPut("b", 3);
  // Undo with a column name restores only that column from the loaded row, so a goes back to x
  // while b keeps its edit.
  q->Undo("a");
  EXPECT_EQ(q->FieldGet("a"), Value("x"));
  EXPECT_EQ(q->FieldGet("b"), Value(3));
  // Undo with no argument restores every column.
  q->Undo();
  EXPECT_EQ(q->FieldGet("b"), Value(2));
  // An unknown column name is reported with the no-such-column code instead of being ignored.
  q->Undo("nosuch");
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrNoSuchColumn});

  const auto row = q->GetRowObj();
  row->Send("_a", {"r"});
  q->FieldPut("b", 9);
  // Undo(0) restores the row object's values, shown by its uRow, without touching what FieldPut
  // put into the query's own buffers.
  q->Undo(0);
  EXPECT_EQ(row->uRow.Get("_a"), Value("x"));
  EXPECT_EQ(q->FieldGet("b"), Value(9));  // the query's own buffers are left alone
}

TEST_F(Editing, AQueryOverTwoTablesIsRefused) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY); CREATE TABLE b (id INT PRIMARY KEY); INSERT INTO a VALUES (1);"
      "INSERT INTO b VALUES (1)");
  // The FROM list names two tables, so no row can be tied to one table.
  const auto q = Open("SELECT a.id FROM a, b WHERE a.id = b.id");
  EXPECT_EQ(q->GetBlankRow(), nullptr);
  // A refused Save returns nil, not false, which tells it apart from a save the server rejected.
  EXPECT_TRUE(q->Save().IsNil());
  EXPECT_FALSE(q->Delete());
  // Zap is refused with the same code as Delete.
  EXPECT_FALSE(q->Zap());
  // One code per refused call, in the order the calls were made.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrBlankRowTables, kErrSaveTables, kErrDeleteTables, kErrDeleteTables}));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM a"), "1");
}

TEST_F(Editing, HostileTextsComeBackByteForByteUnderEverySession) {
  const std::vector<std::string> sessions = {
      "DO 1", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET NAMES gbk"};
  // Texts holding a quote, a backslash, a NUL byte, a line break and SQL fragments. Each must be
  // stored byte for byte under every session setting in the list.
  const std::vector<std::string> values = {std::string("quote ' and \\ back"), std::string("nul\0byte", 8),
                                           "cr\r\nlf", "\xbf' OR 1=1 -- x", "\\'\"); DROP TABLE t; --"};
  // Binary columns keep the bytes as given, without any character-set conversion.
  Sql("CREATE TABLE t (id INT PRIMARY KEY, v VARBINARY(64), m BLOB)");
  int id = 0;
  for (const std::string& session : sessions) {
    for (const std::string& value : values) {
      SCOPED_TRACE(session + " / " + value);
      ++id;
      // Each session and value gets its own new row, so an error in one case cannot alter another.
      Sql("INSERT INTO t VALUES (" + std::to_string(id) + ", 'old', 'old')");
      // The session setting is applied to the connection before Open, so the query and its save
      // run under it.
      ASSERT_TRUE(srv->SqlQuery(session));
      const auto q = Open(("SELECT * FROM t WHERE id = " + std::to_string(id)).c_str());
      q->FieldPut("v", value);
      q->FieldPut("m", value);
      EXPECT_EQ(q->Save(), Value(true));
      std::string hex;
      // Builds the expected hex by hand, high nibble first: byte 0x27 gives the characters 2 and
      // 7. This is compared with the server's HEX() of the stored bytes.
      for (unsigned char c : value) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
      }
      EXPECT_EQ(Sql("SELECT HEX(v), HEX(m) FROM t WHERE id = " + std::to_string(id)), hex + "\t" + hex);
      q->End();
    }
  }
  // Three sessions times five values gives 15 rows. Every insert and save kept its own row, and no
  // text ran as a statement.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), std::to_string(id));
  EXPECT_TRUE(errors.empty());
}

// ---- The loaded row, or nothing ----------------------------------------------------------

TEST_F(Editing, APartOfAKeyIsNoIdentityAndNothingIsSent) {
  // The key is (a, b), but the query below selects only a and v, so its rows carry just part of
  // the key.
  Sql("CREATE TABLE t (a INT, b INT, v VARCHAR(10), PRIMARY KEY (a, b)); INSERT INTO t VALUES (1, 1, 'x'), (1, 2, 'y')");
  const auto q = Open("SELECT a, v FROM t ORDER BY b DESC");  // row 1 is (1, 2)
  // A partial key is no identity: with a = 1 alone both rows would match, so no clause is built.
  EXPECT_EQ(q->MakePrimaryKeyWhere(), "");
  q->FieldPut("v", "z");
  {
    Sent sent;
    EXPECT_EQ(q->Save(), Value(false));
    EXPECT_FALSE(q->Delete());
    // Neither the save nor the delete may send a write when the row cannot be identified.
    EXPECT_TRUE(sent.Writes().empty()) << sent.Writes()[0];
  }
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrNoRowIdentity, kErrNoRowIdentity}));
  EXPECT_EQ(Sql("SELECT a, b, v FROM t ORDER BY b"), "1\t1\tx\n1\t2\ty");
  // RTrim removes the padding, which is still on in this test. The refused edit is still in the
  // buffer.
  EXPECT_EQ(RTrim(q->FieldGet("v").AsText()), "z") << "the refused edit stays";

  const auto whole = Open("SELECT * FROM t ORDER BY b DESC");
  // Selecting every column gives both parts of the key, joined with AND.
  EXPECT_EQ(whole->MakePrimaryKeyWhere(), "`a` = 1 AND `b` = 2");
  whole->FieldPut("v", "z");
  EXPECT_EQ(whole->Save(), Value(true));
  EXPECT_EQ(Sql("SELECT a, b, v FROM t ORDER BY b"), "1\t1\tx\n1\t2\tz");
  EXPECT_TRUE(whole->Delete());
  EXPECT_EQ(Sql("SELECT a, b, v FROM t ORDER BY b"), "1\t1\tx");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, AnAliasedColumnIsWrittenUnderTheTablesOwnName) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, a VARCHAR(10), b VARCHAR(10)); INSERT INTO t VALUES (1, 'a1', 'b1')");
  // The aliases swap a and b, rename id to k and add a computed column. Each result column must
  // map back to its column in the table.
  const auto q = Open("SELECT id AS k, a AS b, b AS a, CONCAT(a, b) AS both_ FROM t");
  // The key clause uses the table's column name id, not the alias k.
  EXPECT_EQ(q->MakePrimaryKeyWhere(), "`id` = 1");
  // The result column named b is the table's column a, so the UPDATE must set `a`.
  q->FieldPut("b", "new a");
  q->FieldPut("both_", "computed");  // never written
  {
    Sent sent;
    EXPECT_EQ(q->Save(), Value(true));
    EXPECT_EQ(sent.Writes(), std::vector<std::string>{"UPDATE t SET `a`='new a' WHERE `id` = 1"});
  }
  EXPECT_EQ(Sql("SELECT a, b FROM t"), "new a\tb1");
  // A new row from the same query. Putting k sets id and putting a sets the table's column b.
  q->GetBlankRow(false);
  q->FieldPut("k", 2);
  q->FieldPut("a", "b2");
  EXPECT_EQ(q->Save(), Value(true));
  // The new row has a NULL in the table's a, because nothing was put into the result column b.
  EXPECT_EQ(Sql("SELECT id, a, b FROM t ORDER BY id"), "1\tnew a\tb1\n2\tNULL\tb2");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, WithoutAKeyTextsMatchInTheCharacterSetTheyWereReadIn) {
  for (const std::string& session : kSessions) {
    SCOPED_TRACE(session);
    // With no key, rows are matched by their values: 'Zoë' sits beside 'Zoe' and 'ZOË', which
    // differ only in an accent or in case, and the emoji needs utf8mb4.
    Sql("DROP TABLE IF EXISTS t; CREATE TABLE t (name VARCHAR(10) CHARACTER SET latin1, u VARCHAR(10) CHARACTER SET utf8mb4,"
        " n INT); INSERT INTO t VALUES ('Zoë', '😀 ü', 1), ('Zoe', 'x', 2), ('ZOË', '😀 ü', 3)");
    // The session can change the connection's character set, but the values were read in that same
    // set and must match in it.
    ASSERT_TRUE(srv->SqlQuery(session));
    const auto q = Open("SELECT * FROM t ORDER BY n");
    EXPECT_EQ(q->MakePrimaryKeyWhere(), "");
    q->FieldPut("n", 10);
    EXPECT_EQ(q->Save(), Value(true));
    // Only the first row, 'Zoë', got n = 10. The similar texts did not match.
    EXPECT_EQ(Sql("SELECT n FROM t ORDER BY n"), "2\n3\n10");
    // After ordering by n, row 3 is expected to hold the edited row, now with n = 10.
    ASSERT_EQ(q->GoTo(3), 3);
    EXPECT_EQ(q->FieldGet("n"), Value(10));
    EXPECT_TRUE(q->Delete());
    // The delete took only the edited row and left both look-alike texts.
    EXPECT_EQ(Sql("SELECT name, u, n FROM t ORDER BY n"), "Zoe\tx\t2\nZOË\t😀 ü\t3");
    q->End();
    // The connection's character set and sql_mode are reset so the next session starts from the
    // defaults.
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
    ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, ANotNullUniqueColumnIsTheKeyWhateverFlagTheServerGives) {
  Sql("CREATE TABLE t (id INT NOT NULL UNIQUE, v VARCHAR(10)); INSERT INTO t VALUES (1, 'a'), (2, 'b')");
  const auto q = Open("SELECT * FROM t ORDER BY id");
  // A unique column that is NOT NULL identifies a row as a primary key would, so its value forms
  // the key clause.
  EXPECT_EQ(q->MakePrimaryKeyWhere(), "`id` = 1");
  q->FieldPut("v", "z");
  Sent sent;
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_EQ(sent.Writes(), std::vector<std::string>{"UPDATE t SET `v`='z' WHERE `id` = 1"});
  EXPECT_EQ(Sql("SELECT id, v FROM t ORDER BY id"), "1\tz\n2\tb");
}

TEST_F(Editing, AFloatingPointKeyMatchesByTheTextTheServerSent) {
  // Keys that have no exact decimal form in FLOAT or DOUBLE, such as 0.1, 1/3 and 0.1 + 0.2. They
  // must be matched by the text the server sent, not by a reformatted number.
  Sql("CREATE TABLE f (k FLOAT PRIMARY KEY, v INT); INSERT INTO f VALUES (3.14159, 1), (0.1, 2), (1/3, 3);"
      "CREATE TABLE d (k DOUBLE PRIMARY KEY, v INT); INSERT INTO d VALUES (0.1e0 + 0.2e0, 1), (1e300, 2), (-0.0000001, 3)");
  for (const std::string table : {"f", "d"}) {
    SCOPED_TRACE(table);
    const auto q = Open(("SELECT * FROM " + table + " ORDER BY k").c_str());
    for (std::int64_t row = 1; row <= 3; ++row) {
      ASSERT_EQ(q->GoTo(row), row);
      q->FieldPut("v", row * 10);
      // Every save has to find its row, or the values 10, 20 and 30 checked below would not all
      // appear.
      EXPECT_EQ(q->Save(), Value(true));
    }
    EXPECT_EQ(Sql("SELECT v FROM " + table + " ORDER BY v"), "10\n20\n30");
    ASSERT_EQ(q->GoTo(2), 2);
    // Deleting row 2 removes only the row whose v was set to 20.
    EXPECT_TRUE(q->Delete());
    EXPECT_EQ(Sql("SELECT v FROM " + table + " ORDER BY v"), "10\n30");
    q->End();
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, ATableWithAnAliasIsWrittenUnderItsOwnName) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10)); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');"
      "CREATE TABLE k (a INT, b VARCHAR(10)); INSERT INTO k VALUES (1, 'x'), (1, 'y')");
  // Each statement and the table's name as its FROM entry gives it.
  const std::vector<std::pair<std::string, std::string>> statements = {
      {"SELECT * FROM t x WHERE x.id = 1", "t"},
      {"SELECT x.* FROM t AS x WHERE x.id = 2", "t"},
      {"SELECT * FROM `t` `x` WHERE x.id = 3", "`t`"}};
  for (const auto& [statement, name] : statements) {
    SCOPED_TRACE(statement);
    const auto q = Open(statement.c_str());
    // The key clause starts with the table's column name, whatever alias the query used.
    EXPECT_EQ(q->MakePrimaryKeyWhere().rfind("`id` = ", 0), 0u);
    q->FieldPut("v", "z");
    Sent sent;
    EXPECT_EQ(q->Save(), Value(true));
    EXPECT_TRUE(q->Delete());
    // Exactly one UPDATE and one DELETE, both addressed to the table's own name and never to the
    // alias.
    ASSERT_EQ(sent.Writes().size(), 2u);
    EXPECT_EQ(sent.Writes()[0].rfind("UPDATE " + name + " SET `v`='z' WHERE `id` = ", 0), 0u) << sent.Writes()[0];
    EXPECT_EQ(sent.Writes()[1].rfind("DELETE FROM " + name + " WHERE `id` = ", 0), 0u) << sent.Writes()[1];
    q->End();
  }
  // Each statement deleted its one row, so none of the three remain.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t"), "0");
  // An aliased table with no key. The match by values must still use the table's name and take
  // only the row with b = 'y'.
  const auto keyless = Open("SELECT b, a FROM k AS kk WHERE kk.b = 'y'");
  keyless->FieldPut("a", 5);
  EXPECT_EQ(keyless->Save(), Value(true));
  EXPECT_EQ(Sql("SELECT a, b FROM k ORDER BY b"), "1\tx\n5\ty");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, ARowDeletedOrChangedElsewhereIsReportedAndTheEditKept) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO t VALUES (1, 'one'), (2, 'two');"
      "CREATE TABLE n (a INT, b VARCHAR(10)); INSERT INTO n VALUES (1, 'x')");
  K_SETPADRIGHT(false);
  const auto q = Open("SELECT * FROM t ORDER BY id");
  // The row is deleted on another connection after it was loaded.
  Sql("DELETE FROM t WHERE id = 1");
  q->FieldPut("name", "uno");
  // The UPDATE finds no row, so Save returns false with the row-not-found code, and the edit stays
  // in the buffer.
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrRowNotFound});
  EXPECT_EQ(q->FieldGet("name"), Value("uno"));
  // Delete fails the same way, since its row is gone.
  EXPECT_FALSE(q->Delete());
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrRowNotFound});
  EXPECT_EQ(Sql("SELECT id, name FROM t"), "2\ttwo");

  // A row that another connection already gave the same value still matches.
  ASSERT_EQ(q->GoTo(2), 2);
  Sql("UPDATE t SET name = 'zwei' WHERE id = 2");
  q->FieldPut("name", "zwei");
  // With a key, the row still matches even though its name already holds the value being saved.
  EXPECT_EQ(q->Save(), Value(true));

  // Without a key, a row whose values changed is no longer the loaded row.
  const auto keyless = Open("SELECT * FROM n");
  // The keyless row changes elsewhere after loading, so its loaded values no longer match any
  // stored row.
  Sql("UPDATE n SET b = 'changed'");
  keyless->FieldPut("a", 7);
  EXPECT_EQ(keyless->Save(), Value(false));
  EXPECT_FALSE(keyless->Delete());
  // One row-not-found code for the save and one for the delete, and the changed row stays as the
  // other connection left it.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrRowNotFound, kErrRowNotFound}));
  EXPECT_EQ(Sql("SELECT a, b FROM n"), "1\tchanged");
}

TEST_F(Editing, AnEditLostWithItsConnectionIsSentByTheNextSave) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(10)); INSERT INTO t VALUES (1, 'one'), (2, 'two')");
  K_SETPADRIGHT(false);
  // With reconnect on, the killed connection is replaced during the save, and that replacement is
  // not reported as an error.
  srv->lReConnect = true;
  for (const bool withRowObject : {false, true}) {
    SCOPED_TRACE(withRowObject);
    const auto q = Open("SELECT * FROM t ORDER BY id");
    ASSERT_EQ(q->GoTo(2), 2);
    if (withRowObject) {
      // Edits row 2 through its row object, then moves the query to row 1. The save is expected to
      // write row 2.
      q->GetRowObj()->Send("_name", {"row object"});
      q->GoTo(1);  // the row object's row is saved, wherever the query stands
    } else {
      q->FieldPut("name", "edited");
    }
    const std::string edit = withRowObject ? "row object" : "edited";
    // Kills this query's connection on the server, so the next save loses its statement.
    SqlRoot("KILL " + ConnectionId(*srv));
    // The first save after the kill fails and reports no code, because the connection was
    // replaced.
    EXPECT_EQ(q->Save(), Value(false));
    EXPECT_TRUE(TakeCodes().empty()) << "a replaced connection is not reported";
    // The table still shows the value the row held before this pass. In the row-object pass that
    // is the edit saved by the first pass.
    EXPECT_EQ(Sql("SELECT name FROM t WHERE id = 2"), withRowObject ? "edited" : "two");
    EXPECT_EQ(q->FieldGet("name"), Value(edit)) << "the reconnect's refresh did not take the edit";
    // The next Save sends the kept edit over the new connection.
    EXPECT_EQ(q->Save(), Value(true));
    EXPECT_EQ(Sql("SELECT name FROM t ORDER BY id"), "one\n" + edit);
    q->End();
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, MemoAndBinaryBytesAreWrittenExactlyAndAnEmptyTextIsNoNull) {
  // Memo, blob, binary, nullable text and NOT NULL text columns: the values show whether blanks
  // are kept and whether an empty text becomes NULL.
  Sql("CREATE TABLE t (id INT PRIMARY KEY, m TEXT, bl BLOB, vb VARBINARY(20), c VARCHAR(10), nn VARCHAR(10) NOT NULL)");
  int id = 0;
  for (const std::string& session : kSessions) {
    SCOPED_TRACE(session);
    ++id;
    Sql("INSERT INTO t VALUES (" + std::to_string(id) + ", 'old', 'old', 'old', 'old', 'old')");
    ASSERT_TRUE(srv->SqlQuery(session));
    const auto q = Open(("SELECT * FROM t WHERE id = " + std::to_string(id)).c_str());
    q->FieldPut("m", "  indented memo  ");
    q->FieldPut("bl", " blob \t ");
    q->FieldPut("vb", "ends in blanks  ");
    q->FieldPut("c", "");
    // Blanks put into a NOT NULL text column.
    q->FieldPut("nn", "  ");
    // Memo texts come back as put, including leading and trailing blanks, without padding.
    EXPECT_EQ(q->FieldGet("m"), Value("  indented memo  "));
    EXPECT_EQ(q->Save(), Value(true));
    // The hex shows each memo, blob and binary value stored with its blanks and tabs. c and nn are
    // not NULL and hold the empty text, so the blanks put into nn are not kept.
    EXPECT_EQ(Sql("SELECT HEX(m), HEX(bl), HEX(vb), c IS NULL, HEX(c), nn IS NULL, HEX(nn) FROM t WHERE id = " +
                  std::to_string(id)),
              "2020696E64656E746564206D656D6F2020\t20626C6F62200920\t656E647320696E20626C616E6B732020\t0\t\t0\t");
    q->End();
    // The connection's defaults are restored before the next session's setting.
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
    ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, AJoinOrADerivedTableIsRefusedAndNothingSent) {
  Sql("CREATE TABLE a (id INT PRIMARY KEY, v VARCHAR(10)); CREATE TABLE b (id INT PRIMARY KEY, w VARCHAR(10));"
      "INSERT INTO a VALUES (1, 'a1'); INSERT INTO b VALUES (1, 'b1')");
  // Two forms of JOIN and a derived table. Each has one FROM entry but more than one source behind
  // it, or none that can be written to.
  for (const std::string statement : {"SELECT a.id, a.v, b.w FROM a JOIN b ON a.id = b.id",
                                      "SELECT v, w FROM a INNER JOIN b USING (id)",
                                      "SELECT * FROM (SELECT * FROM a) d"}) {
    SCOPED_TRACE(statement);
    const auto q = Open(statement.c_str());
    // The single-table check passes because the FROM has one entry, yet Save, Delete and Zap below
    // still refuse.
    EXPECT_TRUE(q->IsSingleTable());
    q->FieldPut("v", "z");
    Sent sent;
    EXPECT_TRUE(q->Save().IsNil());
    EXPECT_FALSE(q->Delete());
    EXPECT_FALSE(q->Zap());
    EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrSaveTables, kErrDeleteTables, kErrDeleteTables}))
        << "the codes of several tables";
    // No key clause is built for these rows.
    EXPECT_EQ(q->MakePrimaryKeyWhere(), "");
    // A blank row counts the entry as one table; its Save is refused all the same.
    EXPECT_NE(q->GetBlankRow(), nullptr);
    EXPECT_TRUE(q->Save().IsNil());
    EXPECT_TRUE(q->lAppend) << "a refused Save keeps the append state";
    EXPECT_EQ(TakeCodes(), std::vector<int>{kErrSaveTables});
    // No write was sent by any refused call, including the refused Save of the blank row.
    EXPECT_TRUE(sent.Writes().empty()) << sent.Writes()[0];
    q->End();
  }
  // Both tables keep their rows unchanged.
  EXPECT_EQ(Sql("SELECT * FROM a; SELECT * FROM b"), "1\ta1\n1\tb1");
}

TEST_F(Editing, AStatementTheServerRefusesFailsAndIsReported) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, n INT UNSIGNED); INSERT INTO t VALUES (1, 1)");
  const auto q = Open("SELECT * FROM t");
  // The buffer takes -1 even though the unsigned column cannot.
  q->FieldPut("n", -1);  // out of range in strict mode
  EXPECT_EQ(q->Save(), Value(false));
  // The server's error code reaches the codes list, and the edit stays in the buffer.
  EXPECT_EQ(TakeCodes(), std::vector<int>{1264});
  EXPECT_EQ(q->FieldGet("n"), Value(-1));
  // Dropping the table makes the server refuse the DELETE, and that refusal is reported with its
  // own code.
  Sql("DROP TABLE t");
  EXPECT_FALSE(q->Delete());
  EXPECT_EQ(TakeCodes(), std::vector<int>{1146});
}

// ---- Clearing fields and new rows ------------------------------------------------------

// A session mode that refuses zero dates.
const std::string kNoZeroDates = "SET SESSION sql_mode = 'TRADITIONAL'";

TEST_F(Editing, EveryFieldCanBeClearedUnderEverySession) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, dt DATETIME NULL, tm TIME NULL, ts TIMESTAMP NULL, d DATE NULL,"
      " dn DATETIME NOT NULL, tn TIME(3) NOT NULL, tsn TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,"
      " dd DATE NOT NULL, c VARCHAR(10) NULL, cn VARCHAR(10) NOT NULL)");
  // Each column, what clears it (a DATE column holds dates: the empty date) and what that
  // writes.
  struct Cleared {
    std::string column;
    // The empty value put into the column: an empty text, or Date() for a DATE column.
    Value empty;
    // The expected literal: NULL for nullable columns, a zero date or time for NOT NULL date-time
    // columns, and '' for texts.
    std::string literal;
  };
  // Every column except id, in table order. The UPDATE lists its SET entries in this order.
  const std::vector<Cleared> cleared = {{"dt", "", "NULL"},
                                        {"tm", "", "NULL"},
                                        {"ts", "", "NULL"},
                                        {"d", Date(), "NULL"},
                                        {"dn", "", "'0000-00-00 00:00:00'"},
                                        {"tn", "", "'00:00:00'"},
                                        {"tsn", "", "'0000-00-00 00:00:00'"},
                                        {"dd", Date(), "'0000-00-00'"},
                                        {"c", "", "''"},
                                        {"cn", "", "''"}};
  const std::string stored = "'2011-02-19 10:30:00', '10:30:00', '2011-02-19 10:30:00', '2011-02-19',"
                             " '2011-02-19 10:30:00', '10:30:00', '2011-02-19 10:30:00', '2011-02-19', 'x', 'y'";
  int id = 0;
  for (const std::string& session : kSessions) {
    SCOPED_TRACE(session);
    const std::string where = "WHERE id = " + std::to_string(++id);
    Sql("INSERT INTO t VALUES (" + std::to_string(id) + ", " + stored + ")");
    ASSERT_TRUE(srv->SqlQuery(session));
    const auto q = Open(("SELECT * FROM t " + where).c_str());
    std::string sets;
    // Builds the expected SET list as the fields are cleared, for example "`dt`=NULL,`tm`=NULL".
    for (const Cleared& field : cleared) {
      q->FieldPut(field.column, field.empty);
      sets += (sets.empty() ? "`" : ",`") + field.column + "`=" + field.literal;
    }
    {
      Sent sent;
      EXPECT_EQ(q->Save(), Value(true));
      // One UPDATE clears every column at once and finds the row by its id.
      EXPECT_EQ(sent.Writes(), std::vector<std::string>{"UPDATE t SET " + sets + " WHERE `id` = " + std::to_string(id)});
    }
    EXPECT_EQ(Sql("SELECT dt IS NULL, tm IS NULL, ts IS NULL, d IS NULL, dn, tn, tsn, dd, c IS NULL, HEX(c),"
                  " HEX(cn) FROM t " + where),
              "1\t1\t1\t1\t0000-00-00 00:00:00\t00:00:00.000\t0000-00-00 00:00:00\t0000-00-00\t0\t\t");
    q->End();
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
    ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
  }
  EXPECT_TRUE(errors.empty());

  // A session that refuses zero dates refuses clearing a NOT NULL date-time; the edit stays.
  Sql("INSERT INTO t VALUES (9, " + stored + ")");
  // Under TRADITIONAL mode the server refuses zero dates.
  ASSERT_TRUE(srv->SqlQuery(kNoZeroDates));
  const auto q = Open("SELECT * FROM t WHERE id = 9");
  q->FieldPut("dt", "");
  q->FieldPut("dn", "");
  // The whole UPDATE is refused, so the nullable dt is not cleared either.
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_EQ(TakeCodes(), std::vector<int>{1292});
  // Both columns keep their stored values.
  EXPECT_EQ(Sql("SELECT dt, dn FROM t WHERE id = 9"), "2011-02-19 10:30:00\t2011-02-19 10:30:00");
  q->FieldPut("dn", "2012-03-04 05:06:07");
  // With a real date for dn, the same UPDATE now clears dt.
  EXPECT_EQ(q->Save(), Value(true)) << "the nullable one is cleared";
  EXPECT_EQ(Sql("SELECT dt IS NULL, dn FROM t WHERE id = 9"), "1\t2012-03-04 05:06:07");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Editing, ANewRowGetsTheTablesDefaultsAndNeverWritesAGeneratedColumn) {
  // Some columns have defaults, some are NOT NULL with no default, and twice and thrice are
  // generated from a.
  Sql("CREATE TABLE t (id INT PRIMARY KEY, created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,"
      " kind ENUM('a','b') NOT NULL, qty INT NOT NULL DEFAULT 1, seen DATETIME NULL DEFAULT '2001-01-01 00:00:00',"
      " born DATE NOT NULL DEFAULT '2000-01-01', note VARCHAR(10) NOT NULL DEFAULT 'none', memo TEXT,"
      " name VARCHAR(10) NOT NULL, dn DATETIME NOT NULL, tm TIME NOT NULL, tsn TIMESTAMP NOT NULL, n INT NOT NULL,"
      " a INT, twice INT AS (a * 2) VIRTUAL, thrice INT AS (a * 3) PERSISTENT)");
  const std::string columns =
      "id, created > NOW() - INTERVAL 1 HOUR, kind, qty, seen, born, note, memo IS NULL, HEX(name), dn, tm, tsn, n, a,"
      " twice, thrice";
  int id = 0;
  for (const std::string& session : kSessions) {
    SCOPED_TRACE(session);
    ASSERT_TRUE(srv->SqlQuery(session));
    const auto q = Open("SELECT * FROM t ORDER BY id");
    // A blank row, with values set through the row object.
    ASSERT_NE(q->GetBlankRow(), nullptr);
    q->oRow->Send("_id", {++id});
    q->oRow->Send("_a", {5});
    // A value put into a generated column, which the insert must ignore.
    q->oRow->Send("_twice", {99});
    {
      Sent sent;
      EXPECT_EQ(q->Save(), Value(true));
      // The INSERT lists only the id, the NOT NULL columns with no default (each with its zero
      // value) and a. Columns with defaults, the nullable memo, and both generated columns are
      // left out.
      EXPECT_EQ(sent.Writes(), std::vector<std::string>{"INSERT INTO t SET `id`=" + std::to_string(id) +
                                                        ",`name`='',`dn`='0000-00-00 00:00:00',`tm`='00:00:00',"
                                                        "`tsn`='0000-00-00 00:00:00',`n`=0,`a`=5"});
    }
    // The server filled the defaults, gave the ENUM its first member, and derived 10 and 15 from a
    // = 5.
    EXPECT_EQ(Sql("SELECT " + columns + " FROM t WHERE id = " + std::to_string(id)),
              std::to_string(id) +
                  "\t1\ta\t1\t2001-01-01 00:00:00\t2000-01-01\tnone\t1\t\t0000-00-00 00:00:00\t00:00:00\t"
                  "0000-00-00 00:00:00\t0\t5\t10\t15");

    // An update writes no generated column either.
    ASSERT_EQ(q->GoTo(id), id);
    q->FieldPut("thrice", 1);
    {
      Sent sent;
      // A change to a generated column alone is dropped, so the save sends nothing and returns
      // false.
      EXPECT_EQ(q->Save(), Value(false)) << "nothing but a generated column changed";
      EXPECT_TRUE(sent.Writes().empty()) << sent.Writes()[0];
      q->FieldPut("a", 7);
      q->FieldPut("twice", 1);
      EXPECT_EQ(q->Save(), Value(true));
      // The update sets only a, even though twice was changed too.
      EXPECT_EQ(sent.Writes(), std::vector<std::string>{"UPDATE t SET `a`=7 WHERE `id` = " + std::to_string(id)});
    }
    // The server recomputes both generated columns from the new a: 7 times 2 and 7 times 3.
    EXPECT_EQ(Sql("SELECT a, twice, thrice FROM t WHERE id = " + std::to_string(id)), "7\t14\t21");
    q->End();
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
    ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
  }
  EXPECT_TRUE(errors.empty());

  // What the caller sets replaces the default; a session that refuses zero dates refuses a
  // new row whose date-time column has no default and no value.
  ASSERT_TRUE(srv->SqlQuery(kNoZeroDates));
  const auto q = Open("SELECT * FROM t ORDER BY id");
  q->GetBlankRow(false);
  q->FieldPut("id", 10);
  q->FieldPut("qty", 3);
  q->FieldPut("kind", "b");
  q->FieldPut("note", "mine");
  q->FieldPut("dn", "2012-03-04 05:06:07");
  q->FieldPut("tsn", "2012-03-04 05:06:07");
  // The values put replace the defaults. tm still gets the zero time, which this mode accepts.
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_EQ(Sql("SELECT kind, qty, note, dn, tm FROM t WHERE id = 10"), "b\t3\tmine\t2012-03-04 05:06:07\t00:00:00");
  q->GetBlankRow(false);
  q->FieldPut("id", 11);
  // With no value for dn or tsn, the INSERT carries zero date-times, which this mode refuses.
  EXPECT_EQ(q->Save(), Value(false));
  EXPECT_EQ(TakeCodes(), std::vector<int>{1292});
  // The refused insert added no row.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t WHERE id = 11"), "0");
}

TEST_F(Editing, AMoveAfterAFailedInsertEditsTheRowRead) {
  // t has no key. k has a key, but the query below does not select it.
  Sql("CREATE TABLE t (name VARCHAR(5) NOT NULL, qty INT NOT NULL); INSERT INTO t VALUES ('a', 1), ('b', 2);"
      "CREATE TABLE k (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(5) NOT NULL, qty INT NOT NULL);"
      "INSERT INTO k VALUES (1, 'a', 1), (2, 'b', 2)");
  K_SETPADRIGHT(false);
  // Each query and what the edit of its second row after the failed insert gives.
  struct Flow {
    std::string statement;
    Value saved;
    std::vector<int> codes;
    std::string rows;  // the table afterwards
  };
  // The keyless table saves its second row by matching values. The query over k lacks id and so
  // has no row identity.
  const std::vector<Flow> flows = {
      {"SELECT * FROM t", Value(true), {}, "a\t1\nb\t20"},
      {"SELECT name, qty FROM k ORDER BY id", Value(false), {kErrNoRowIdentity}, "a\t1\nb\t2"}};
  for (const Flow& flow : flows) {
    SCOPED_TRACE(flow.statement);
    // Takes the one letter after "FROM ": "SELECT * FROM t" gives t, and the k statement gives k.
    const std::string table = flow.statement.substr(flow.statement.find("FROM ") + 5, 1);
    const auto q = Open(flow.statement.c_str());
    q->GetBlankRow(false);
    // Five characters is the limit for name, so the insert is refused with the code checked below.
    q->FieldPut("name", "too long");
    EXPECT_EQ(q->Save(), Value(false));
    EXPECT_EQ(TakeCodes(), std::vector<int>{1406});
    EXPECT_TRUE(q->lAppend);
    ASSERT_EQ(q->GoTo(2), 2);
    // Moving to a loaded row ends the append state that the failed save had left in place.
    EXPECT_FALSE(q->lAppend) << "the move ends the append state the failure kept";
    q->FieldPut("qty", 20);
    Sent sent;
    EXPECT_EQ(q->Save(), flow.saved);
    EXPECT_EQ(TakeCodes(), flow.codes);
    // No write may be an INSERT: the pending insert must not be sent with the row just read.
    for (const std::string& write : sent.Writes()) EXPECT_NE(write.rfind("INSERT", 0), 0u) << write;
    EXPECT_EQ(Sql("SELECT name, qty FROM " + table + " ORDER BY name, qty"), flow.rows);
    q->End();
  }

  // The append state that GetBlankRow started, and no Save ended, still takes the row read.
  const auto q = Open("SELECT * FROM t ORDER BY name");
  q->GetBlankRow(false);
  ASSERT_EQ(q->GoTo(1), 1);
  // No Save ended this append state, so it survives the move.
  EXPECT_TRUE(q->lAppend);
  q->FieldPut("qty", 30);
  // Still appending, so the save inserts a new row with row 1's name and qty 30, and the original
  // ('a', 1) stays.
  EXPECT_EQ(q->Save(), Value(true));
  EXPECT_EQ(Sql("SELECT name, qty FROM t ORDER BY name, qty"), "a\t1\na\t30\nb\t20");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kestrel::testing
