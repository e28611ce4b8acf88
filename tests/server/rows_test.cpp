// INSERT and UPDATE built from field and value lists: statement texts, checks, hostile
// texts under every escaping regime, and exact numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "kestrel/number_text.hpp"
#include "hostile_texts.hpp"
#include "schema_test.hpp"

namespace kestrel::testing {
namespace {

using Rows = SchemaTest;

// The expected texts show how values are written: " Ann " loses its blanks, the date becomes
// 'YYYY-MM-DD', true becomes 1, and a nil value becomes ''. The table name "R" comes out as `r`
// under the fixture's case-insensitive setting.
TEST_F(Rows, InsertStatementTexts) {
  Sql("CREATE TABLE r (id INT PRIMARY KEY, name VARCHAR(40), born DATE, ok TINYINT(1), note TEXT)");
  EXPECT_TRUE(server->Insert("R", Array{"id", "name", "born", "ok", "note"},
                             Array{1, " Ann ", Date::FromYmd(2001, 2, 3), true, Value()}));
  EXPECT_TRUE(server->Insert("r", Array{Array{"id", "name"}}, Array{Array{2, "x'y"}, Array{3, ""}}));
  EXPECT_TRUE(server->Insert("r", Array{"id"}, Array{Array{4}, Array{5}}));
  // The statement lists `id` before `name` although name was set first, so the field order comes
  // from the hash, not from the order of the Set calls.
  Hash byName;
  byName.Set("name", "h");
  byName.Set("id", 6);
  EXPECT_TRUE(server->hInsert("r", byName));
  // A qualified "db.table" name is split and each part quoted on its own, giving `db`.`r`.
  EXPECT_TRUE(server->Insert(dbName() + ".r", Array{"id"}, Array{7}));
  // Every statement above passed the checks and the server took it, so nothing was reported.
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(TakeSent(), (Statements{
                            "INSERT INTO `r` ( `id`,`name`,`born`,`ok`,`note`) VALUES ( 1,'Ann','2001-02-03',1,'')",
                            "INSERT INTO `r` ( `id`,`name`) VALUES(2,'x\\'y'),(3,NULL)",
                            "INSERT INTO `r` ( `id`) VALUES(4),(5)",
                            "INSERT INTO `r` ( `id`,`name`) VALUES ( 6,'h')",
                            "INSERT INTO `" + dbName() + "`.`r` ( `id`) VALUES ( 7)",
                        }));
  // Reading back confirms what was stored. Row 1's note is an empty string, shown blank rather
  // than '-'. Row 3's name is NULL, shown '-'. The escaped 'x\'y' is stored as x'y.
  EXPECT_EQ(Sql("SELECT id, IFNULL(name, '-'), IFNULL(born, '-'), IFNULL(ok, '-'), IFNULL(note, '-') FROM r "
                "ORDER BY id"),
            "1\tAnn\t2001-02-03\t1\t\n"
            "2\tx'y\t-\t-\t-\n3\t-\t-\t-\t-\n4\t-\t-\t-\t-\n5\t-\t-\t-\t-\n6\th\t-\t-\t-\n7\t-\t-\t-\t-");

  // Only the first row is measured: a later row of another length is the server's to refuse.
  EXPECT_FALSE(server->Insert("r", Array{"id"}, Array{Array{8}, Array{9, 10}}));
  // The statement is still built and sent as given, with the second row's two values.
  EXPECT_EQ(TakeSent(), (Statements{"INSERT INTO `r` ( `id`) VALUES(8),(9,10)"}));
  // The refusal arrives as the server's own code through the fixture's callback. TakeCodes also
  // empties the recorder.
  EXPECT_EQ(TakeCodes(), (Codes{1136}));
}

// Each case must fail before any statement is sent, and must report exactly the listed codes in
// order.
TEST_F(Rows, FailedChecksReportAndSendNothing) {
  Sql("CREATE TABLE r (id INT PRIMARY KEY, name VARCHAR(40))");
  // A wildcard in a case's code list: a report must exist at that position, but its code and
  // internal flag are not checked.
  constexpr int kAnyCode = -1;
  struct Case {
    const char* name;
    std::function<bool()> call;
    Codes codes;
  };
  // A nil value, used to show that nil values count as "no values" for Insert.
  const Value none;
  const std::vector<Case> cases = {
      {"insert without values", [&] { return server->Insert("r", Array{"id"}, Array()); }, {kErrEmptyFieldsOrValues}},
      {"insert with nil values", [&] { return server->Insert("r", Array{"id"}, none); }, {kErrEmptyFieldsOrValues}},
      {"insert without fields", [&] { return server->Insert("r", Array(), Array{1}); }, {kErrEmptyFieldsOrValues}},
      {"insert fields no list", [&] { return server->Insert("r", "id", Array{1}); }, {kErrEmptyFieldsOrValues}},
      {"insert without table", [&] { return server->Insert(" ", Array{"id"}, Array{1}); }, {kErrEmptyTableName}},
      {"insert count", [&] { return server->Insert("r", Array{"id", "name"}, Array{1}); }, {kErrFieldValueCount}},
      {"insert first row count",
       [&] { return server->Insert("r", Array{"id"}, Array{Array{1, 2}, Array{3}}); },
       {kErrFieldValueCount}},
      {"hInsert of an empty hash", [&] { return server->hInsert("r", Hash()); }, {kErrEmptyFieldsOrValues}},
      {"hInsert of no hash", [&] { return server->hInsert("r", "id"); }, {kErrEmptyFieldsOrValues}},
      {"update without values", [&] { return server->Update("r", Array{"id"}, Array()); }, {kErrEmptyFieldsOrValues}},
      {"update without table",
       [&] { return server->Update("", Array{"id"}, Array{1}); },
       {kAnyCode, kErrEmptyTableName}},
      {"update count", [&] { return server->Update("r", Array{"id", "name"}, Array{1}); }, {kErrFieldValueCount}},
      {"update of no column",
       [&] { return server->Update("r", Array{"id", "nope"}, Array{1, 2}); },
       {kErrNoSuchColumn}},
      {"update field with blanks", [&] { return server->Update("r", Array{" id"}, Array{1}); }, {kErrNoSuchColumn}},
      {"update field no text", [&] { return server->Update("r", Array{5}, Array{1}); }, {kErrNoSuchColumn}},
      {"update of a missing table",
       [&] { return server->Update("missing", Array{"id"}, Array{1}); },
       {1146, kErrNoSuchColumn}},
      {"hUpdate of an empty hash", [&] { return server->hUpdate("r", Hash()); }, {kErrEmptyFieldsOrValues}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_TRUE(TakeSent().empty()) << c.name;
    // ASSERT stops the test here, so a wrong report count does not index past the end of
    // recorder.calls below.
    ASSERT_EQ(recorder.calls.size(), c.codes.size()) << c.name;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      if (c.codes[i] == kAnyCode) continue;
      EXPECT_EQ(recorder.calls[i].code, c.codes[i]) << c.name;
      // A report counts as internal exactly when its code is kErrNoDatabaseName or above. Server
      // codes such as 1146 are below that and arrive with the flag false.
      EXPECT_EQ(recorder.calls[i].internal, c.codes[i] >= kErrNoDatabaseName) << c.name;
    }
    recorder.calls.clear();
  }
  // No case inserted a row, so the table is still empty.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM r"), "0");
}

// Expected texts show the value forms. A plain value assigns. A one-element array holding a number
// adds to the column. A text wrapped twice is appended with CONCAT. An empty array keeps the
// column as it is.
TEST_F(Rows, UpdateSetsOrAddsToTheValue) {
  Sql("CREATE TABLE u (id INT PRIMARY KEY, visits INT, note TEXT, name VARCHAR(20), ok TINYINT(1));"
      "INSERT INTO u VALUES (4, 10, 'a', 'x', 0), (5, 20, 'b', 'y', 0)");
  const std::string db = "`" + dbName() + "`";
  // The table name is lower-cased, but the field names keep their case (`Name`, `Visits`).
  EXPECT_TRUE(server->Update("U", Array{"Name", "Visits"}, Array{"Ann", Array{1}}, "id = 4"));
  EXPECT_TRUE(server->Update("u", Array{"note"}, Array{Array{Array{"+b'"}}}, "id = 4"));
  // A WHERE text of blanks only is left out, so this update sets visits to 7 in both rows.
  EXPECT_TRUE(server->Update("u", Array{"visits"}, Array{Array{7}}, " \t"));
  Hash adds;
  adds.Set("visits", Array{2});
  // Through hUpdate the same one-element array is written as a plain assignment ("`visits` = 2"),
  // not as an addition.
  EXPECT_TRUE(server->hUpdate("u", adds, "id = 5"));
  // Update sends the text's leading and trailing blanks unchanged.
  EXPECT_TRUE(server->Update("u", Array{"visits", "note"}, Array{Array(), "  keep blanks  "}, "id = 5"));
  // Both lists are wrapped once and unwrapped, leaving fields {visits, ok} and values {add 3,
  // true}.
  EXPECT_TRUE(server->Update("u", Array{Array{"visits", "ok"}}, Array{Array{Array{3}, true}}, "id = 5"));
  EXPECT_TRUE(server->Update(dbName() + ".u", Array{"name"}, Array{"q"}, "id = 5"));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(TakeSent(), (Statements{
                            "UPDATE `u` SET `Name` = 'Ann',`Visits` = `Visits` + 1 WHERE id = 4",
                            "UPDATE `u` SET `note` = CONCAT(`note`, '+b\\'') WHERE id = 4",
                            "UPDATE `u` SET `visits` = 7",
                            "UPDATE `u` SET `visits` = 2 WHERE id = 5",
                            "UPDATE `u` SET `visits` = `visits`,`note` = '  keep blanks  ' WHERE id = 5",
                            "UPDATE `u` SET `visits` = `visits` + 3,`ok` = 1 WHERE id = 5",
                            "UPDATE " + db + ".`u` SET `name` = 'q' WHERE id = 5",
                        }));
  EXPECT_EQ(Sql("SELECT id, visits, note, name, ok FROM u ORDER BY id"),
            "4\t7\ta+b'\tAnn\t0\n5\t5\t  keep blanks  \tq\t1");
}


// Every value of every row of `sql`, row by row, as the bytes the server holds: read on a
// connection of its own in the default session.
std::vector<std::string> Stored(TKestrelSrv& reader, const std::string& sql) {
  // The query runs on `reader`, so the fixture's statement capture and the session settings of
  // `server` do not apply to it.
  EXPECT_TRUE(reader.SqlQuery(sql));
  const Handle result = MYSQLSTORERESULT(reader.hMysql);
  std::vector<std::string> values;
  // Each fetch returns one row's values, and they are appended flat. A two-column select therefore
  // yields c,m,c,m,... in row order.
  for (std::int64_t row = 0; row < MYSQLNUMROWS(result); ++row) {
    for (const Value& value : MYSQLFETCHROW(result)) values.push_back(value.AsText());
  }
  return values;
}

// One session setup for the parameterised test. `name` names the instance, and `setup` is run on
// the writing connection before anything is inserted.
struct Session {
  const char* name;
  const char* setup;
};

// Lets GoogleTest show a parameter by its name instead of its raw bytes.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

class HostileRows : public SchemaTest, public ::testing::WithParamInterface<Session> {};

TEST_P(HostileRows, TextsComeBackByteForByte) {
  // The sentinel's single row is counted at the end. A text that escaped its literal and ran more
  // SQL could change that count.
  Sql("CREATE TABLE h (id INT PRIMARY KEY, c VARBINARY(255), m BLOB);"
      "CREATE TABLE sentinel (id INT); INSERT INTO sentinel VALUES (1)");
  // The reader connects in the default session, so what it reads does not depend on the escaping
  // regime under test.
  const auto reader = Connect();
  // "DO 1" changes nothing, which gives a baseline instance.
  ASSERT_TRUE(server->SqlQuery(GetParam().setup));
  const std::vector<std::string>& texts = HostileTexts();
  Array rows;
  std::vector<std::string> expected;
  // Each text is inserted alone under id i, and is also gathered for one multi-row insert under id
  // 100+i. Both paths are then compared with the same expected list.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(server->Insert("h", Array{"id", "c", "m"}, Array{Value(i), texts[i], texts[i]})) << i;
    rows.Append(Array{Value(100 + i), texts[i], texts[i]});
    // Two copies per row, because column c and column m each hold the text.
    expected.insert(expected.end(), {texts[i], texts[i]});
  }
  EXPECT_TRUE(server->Insert("h", Array{"id", "c", "m"}, rows));
  EXPECT_EQ(Stored(*reader, "SELECT c, m FROM h WHERE id < 100 ORDER BY id"), expected);
  EXPECT_EQ(Stored(*reader, "SELECT c, m FROM h WHERE id >= 100 ORDER BY id"), expected);

  expected.clear();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string where = "id = " + std::to_string(i);
    // The first update sets c to the text and wraps m's value in an array. The second update wraps
    // it twice.
    EXPECT_TRUE(server->Update("h", Array{"c", "m"}, Array{texts[i], Array{texts[i]}}, where)) << i;
    EXPECT_TRUE(server->Update("h", Array{"m"}, Array{Array{Array{texts[i]}}}, where)) << i;
    // The expected m holds the inserted text plus one more copy from each of the two updates, so
    // three in a row.
    expected.insert(expected.end(), {texts[i], texts[i] + texts[i] + texts[i]});
  }
  EXPECT_EQ(Stored(*reader, "SELECT c, m FROM h WHERE id < 100 ORDER BY id"), expected);
  // The sentinel still has its one row.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM sentinel"), "1");
  EXPECT_TRUE(recorder.calls.empty());
}

// Three instances: the default session, a session whose sql_mode adds NO_BACKSLASH_ESCAPES (a
// backslash is then an ordinary character inside quotes), and a gbk connection character set. The
// last lambda names each instance after its Session.
INSTANTIATE_TEST_SUITE_P(Sessions, HostileRows,
                         ::testing::Values(Session{"Default", "DO 1"},
                                           Session{"NoBackslashEscapes",
                                                   "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"},
                                           Session{"Gbk", "SET NAMES gbk"}),
                         [](const ::testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

// This test shows that escaping which depends on the connection differs from escaping without a
// connection, once the connection uses gbk.
TEST_F(Rows, TheGbkConnectionEscapesItsOwnWay) {
  ASSERT_TRUE(server->SqlQuery("SET NAMES gbk"));
  EXPECT_NE(MYSQLESCAPE("\xbf'", server->hMysql), VAL2ESCAPE("\xbf'"));
}

// std::getline drops the newline and yields no entry for a trailing one, so "a\nb" gives
// {"a","b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(Rows, NumbersGoInAndComeBackExactly) {
  Sql("CREATE TABLE nums (id INT PRIMARY KEY, u BIGINT UNSIGNED, d DECIMAL(30,10), f DOUBLE)");
  // These include extreme magnitudes and fractions such as 0.1. Each must come back exactly as the
  // same double.
  const std::vector<double> doubles = {1e-300, 5e-324, 1.7976931348623157e308, 0.1, -2.2250738585072014e-308,
                                       123456789.12345679, 1e22};
  Array rows;
  // Rows get ids 10 to 16. The u and d columns are filled with 0 so only f is under test here.
  for (std::size_t i = 0; i < doubles.size(); ++i) rows.Append(Array{Value(10 + i), 0, 0, doubles[i]});
  ASSERT_TRUE(server->Insert("nums", Array{"id", "u", "d", "f"}, rows));
  const std::vector<std::string> read = Lines(Sql("SELECT f FROM nums ORDER BY id"));
  ASSERT_EQ(read.size(), doubles.size());
  // The comparison is exact, so any rounding in writing or reading the text fails. The streamed
  // text shows the server's form on failure.
  for (std::size_t i = 0; i < doubles.size(); ++i) EXPECT_EQ(std::strtod(read[i].c_str(), nullptr), doubles[i]) << read[i];

  // This is 2^64-1, the largest BIGINT UNSIGNED. It has more digits than a double holds exactly,
  // so it is passed as text.
  const std::string maxUnsigned = "18446744073709551615";
  // It has 20 integer digits and 10 fraction digits, filling DECIMAL(30,10) to its full 30 digits.
  const std::string wide = "12345678901234567890.0123456789";
  ASSERT_TRUE(server->Insert("nums", Array{"id", "u", "d"}, Array{1, Val(maxUnsigned), Val(wide)}));
  EXPECT_EQ(Sql("SELECT u, d FROM nums WHERE id = 1"), maxUnsigned + "\t" + wide);

  // Values as the server sent them go back unchanged.
  const auto query = server->Query("SELECT u, d, f FROM nums WHERE id = 1 OR id = 10 ORDER BY id");
  // These are fields 1 and 2 of the first row in id order, the row with id 1.
  const Value u = query->FieldGet(1);
  const Value d = query->FieldGet(2);
  // Skip moves to the id 10 row, whose f holds 1e-300 as the server sent it.
  query->Skip();
  const Value f = query->FieldGet(3);
  query->End();
  // The values read are written back both by Insert (as id 2) and by Update (into id 10). Both
  // rows must then read back identical to the originals.
  ASSERT_TRUE(server->Insert("nums", Array{"id", "u", "d", "f"}, Array{2, u, d, f}));
  ASSERT_TRUE(server->Update("nums", Array{"u", "d", "f"}, Array{u, d, f}, "id = 10"));
  // Both rows must show the exact unsigned and decimal texts, and f must equal read[0], the
  // server's text for 1e-300.
  EXPECT_EQ(Sql("SELECT u, d, f FROM nums WHERE id IN (2, 10) ORDER BY id"),
            maxUnsigned + "\t" + wide + "\t" + read[0] + "\n" + maxUnsigned + "\t" + wide + "\t" + read[0]);
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
}  // namespace kestrel::testing
