// The hostile input battery: every public operation that writes SQL, given names and values
// holding quotes, backticks, backslashes, NUL, ";", comment markers, CR LF and GBK lead
// bytes, in the default session, under NO_BACKSLASH_ESCAPES and on a GBK connection, each
// with multi-statements on (so a text that got out of its literal would run). The server's
// general log must show exactly the statements the library handed to the client library,
// a canary table must survive, and every value must come back byte for byte.
#include <algorithm>
#include <string>
#include <vector>

#include "hostile_texts.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/tkestexp.hpp"
#include "reliability_fixture.hpp"

namespace kestrel::testing {
namespace {

struct Session {
  const char* name;
  std::vector<std::string> settings;
  bool gbk;
};

const std::vector<Session>& Sessions() {
  static const std::vector<Session> sessions = {
      {"default session", {}, false},
      {"NO_BACKSLASH_ESCAPES", {"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}, false},
      {"GBK", {"SET NAMES gbk"}, true},
  };
  return sessions;
}

// Names that break naive quoting of identifiers (lower case: the library lower-cases
// names), and on a GBK connection one whose character ends in a backslash byte.
std::vector<std::string> HostileNames(const Session& session) {
  std::vector<std::string> names = {"it's", "back`tick", "semi;colon -- x", "back\\slash", "c/*om*/m",
                                    "q\"uote", "cr\r\nlf", "`; drop table canary; --"};
  if (session.gbk) names.push_back("\x81\\'x");
  return names;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (!text.empty() && start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// `statement` as the general log keeps it: without the blanks and ";" at its end.
std::string AsLogged(std::string statement) {
  while (!statement.empty() && (statement.back() == ' ' || statement.back() == ';')) statement.pop_back();
  return statement;
}

class HostileBattery : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    padRight_ = K_SETPADRIGHT(false);  // values exactly as stored
    Sql("CREATE TABLE canary (i INT); INSERT INTO canary VALUES (1);"
        "CREATE TABLE vals (id INT PRIMARY KEY, v VARBINARY(255), m BLOB);"
        "CREATE TABLE bag (v VARBINARY(255), m BLOB)");
  }

  // Fills `vals` with each hostile text, in list order from id 1, in both v and m; returns
  // the texts.
  const std::vector<std::string>& FillValsWithHostileTexts() const {
    const std::vector<std::string>& texts = HostileTexts();
    Sql("DELETE FROM vals");
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Sql("INSERT INTO vals VALUES (" + std::to_string(i + 1) + ", X'" + Hex(texts[i]) + "', X'" + Hex(texts[i]) + "')");
    }
    return texts;
  }

  // A server in `session`'s settings with multi-statements on, and its connection's id.
  std::shared_ptr<TKestrelSrv> SessionServer(const Session& session, std::string& id) {
    const auto server = Recorded(recorder);
    EXPECT_FALSE(server->SetMultiStatement(1));
    for (const std::string& setting : session.settings) EXPECT_TRUE(server->SqlQuery(setting)) << setting;
    id = ConnectionIdOf(*server);
    return server;
  }

  // A query of `sql` on a SessionServer in `session`'s settings, and its connection's id.
  std::shared_ptr<TKestrelQry> SessionQuery(const Session& session, std::string& id, const char* sql) {
    return SessionServer(session, id)->Query(sql);
  }

  // The statements the connection `id` sent, in order, as the general log holds them
  // (converted to its utf8mb3 text: bytes it cannot hold come out changed).
  std::vector<std::string> Logged(const std::string& id) const {
    std::vector<std::string> statements;
    for (const std::string& hex : Lines(SqlRoot("SELECT HEX(argument) FROM mysql.general_log WHERE thread_id = " + id +
                                                " AND command_type = 'Query'")))
      statements.push_back(FromHex(hex));
    return statements;
  }

  // Runs `operation` and checks that the server received exactly the statements the
  // library handed to the client library: as many, the same texts where the log keeps
  // them whole, the same first word otherwise; the list calls' own SHOW ... LIKE
  // statements, which the client library builds, aside. Then the canary must live and no
  // report may have come.
  template <class Operation>
  void ExpectOnlyMeant(const std::string& id, const std::string& what, Operation&& operation) {
    SCOPED_TRACE(what);
    const std::size_t before = Logged(id).size();
    std::vector<std::string> sent;
    {
      const SentStatements observed;
      operation();
      sent = observed.texts;
    }
    std::vector<std::string> logged = Logged(id);
    logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(std::min(before, logged.size())));
    std::erase_if(logged, [](const std::string& s) {
      return StartsWith(s, "SHOW TABLES LIKE ") || StartsWith(s, "SHOW DATABASES LIKE ");
    });
    ASSERT_EQ(logged.size(), sent.size()) << "first sent: " << (sent.empty() ? "" : sent.front());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const bool ascii = std::all_of(sent[i].begin(), sent[i].end(), [](char c) { return (c & 0x80) == 0; });
      if (ascii) {
        EXPECT_EQ(Hex(logged[i]), Hex(AsLogged(sent[i]))) << sent[i];
      } else {
        EXPECT_EQ(logged[i].substr(0, logged[i].find(' ')), sent[i].substr(0, sent[i].find(' '))) << sent[i];
      }
    }
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM canary"), "1");
    EXPECT_EQ(Reports(recorder), 0u) << (recorder.calls.empty() ? "" : recorder.calls.front().server->ErrorTxt());
    recorder.calls.clear();
  }

  // The bytes of `column` in the rows of `table` chosen by `where`, in `order`.
  std::vector<std::string> Stored(const std::string& table, const std::string& column, const std::string& order) const {
    std::vector<std::string> values;
    for (const std::string& hex : Lines(Sql("SELECT HEX(" + column + ") FROM " + table + " ORDER BY " + order)))
      values.push_back(hex == "NULL" ? "(NULL)" : FromHex(hex));
    return values;
  }

  void TearDown() override {
    K_SETPADRIGHT(padRight_);
    ReliabilityTest::TearDown();
  }

  ReportRecorder recorder;

 private:
  bool padRight_ = true;
};

// Insert, hInsert, Update and hUpdate of hostile values; the values read back exactly.
TEST_F(HostileBattery, ServerRowStatements) {
  const std::vector<std::string>& texts = HostileTexts();
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    Sql("DELETE FROM vals");
    std::string id;
    const auto server = SessionServer(session, id);
    ExpectOnlyMeant(id, "Insert", [&] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(server->Insert("vals", Array{"id", "v", "m"}, Array{Value(i), texts[i], texts[i]})) << i;
      }
      Array rows;
      for (std::size_t i = 0; i < texts.size(); ++i) rows.Append(Array{Value(100 + i), texts[i], texts[i]});
      EXPECT_TRUE(server->Insert("vals", Array{"id", "v", "m"}, rows));
      Hash row(true);
      row.Set("id", Value(1000));
      row.Set("v", Value(texts.back()));
      EXPECT_TRUE(server->hInsert("vals", Value(row)));
    });
    std::vector<std::string> expected;
    for (int pass = 0; pass < 2; ++pass) expected.insert(expected.end(), texts.begin(), texts.end());
    expected.push_back(texts.back());
    EXPECT_EQ(Stored("vals", "v", "id"), expected);

    ExpectOnlyMeant(id, "Update", [&] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string where = "id = " + std::to_string(i);
        EXPECT_TRUE(server->Update("vals", Array{"v", "m"}, Array{texts[texts.size() - 1 - i], Array{texts[i]}}, where));
        Hash values(true);
        values.Set("id", Value(i));  // two fields: a list of one would be unwrapped
        values.Set("m", Value(Array{texts[i]}));
        EXPECT_TRUE(server->hUpdate("vals", Value(values), where));
      }
    });
    std::vector<std::string> reversed(texts.rbegin(), texts.rend());
    std::vector<std::string> stored = Stored("vals", "v", "id");
    stored.resize(texts.size());
    EXPECT_EQ(stored, reversed);
    std::vector<std::string> memos = Stored("vals", "m", "id");
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(Hex(memos[i]), Hex(texts[i] + texts[i] + texts[i])) << i;
  }
}

// A query's Save (update and insert) and Delete, on a table with a key and on one without
// (whose rows are found by every value they hold).
TEST_F(HostileBattery, QuerySaveAndDelete) {
  const std::vector<std::string>& texts = HostileTexts();
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    Sql("DELETE FROM vals; DELETE FROM bag;"
        "INSERT INTO vals SELECT seq, 'plain', 'plain' FROM seq_1_to_" + std::to_string(texts.size()));
    std::string id;
    const auto server = SessionServer(session, id);
    const auto q = server->Query("SELECT id, v, m FROM vals ORDER BY id");
    ExpectOnlyMeant(id, "Save of edits", [&] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        q->GoTo(static_cast<std::int64_t>(i + 1));
        q->FieldPut("v", texts[i]);
        q->FieldPut("m", texts[i]);
        EXPECT_EQ(q->Save(), Value(true)) << i;
      }
    });
    EXPECT_EQ(Stored("vals", "v", "id"), texts);
    EXPECT_EQ(Stored("vals", "m", "id"), texts);
    q->End();

    const auto bag = server->Query("SELECT v, m FROM bag");
    ExpectOnlyMeant(id, "Save of new rows", [&] {
      for (const std::string& text : texts) {
        bag->GetBlankRow(false);
        bag->lAppend = true;
        bag->FieldPut("v", text);
        bag->FieldPut("m", text);
        EXPECT_EQ(bag->Save(), Value(true));
      }
    });
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> inBag = Stored("bag", "v", "v");
    std::sort(inBag.begin(), inBag.end());
    EXPECT_EQ(inBag, sorted);

    ExpectOnlyMeant(id, "Delete", [&] {
      bag->Refresh();
      while (bag->RecCount() > 1) {
        bag->GoTop();
        EXPECT_TRUE(bag->Delete());
      }
    });
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM bag"), "1");
    bag->End();
  }
}

// Find, Locate and Seek search the stored result: nothing is sent, and each hostile value
// finds its own row.
TEST_F(HostileBattery, SearchesSendNothingAndFindEachValue) {
  const std::vector<std::string>& texts = FillValsWithHostileTexts();
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    std::string id;
    const auto q = SessionQuery(session, id, "SELECT id, v, m FROM vals ORDER BY v");
    ExpectOnlyMeant(id, "searches", [&] {
      for (const std::string& text : texts) {
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos) continue;  // comparisons stop at a NUL byte
        const std::int64_t found = q->Find(Array{text}, Array{"m"});
        ASSERT_GT(found, 0) << text;
        EXPECT_EQ(Hex(q->FieldGet("m").AsText()), Hex(text));
        EXPECT_EQ(q->Seek(text, "v"), found) << text;
        EXPECT_EQ(q->Locate(Array{text}, Array{"v"}), found) << text;
      }
    });
    q->End();
  }
}

// A WHERE clause holding a hostile literal (escaped with the connection, as a caller must
// write it) stays one clause when the query is rebuilt, and finds its row.
TEST_F(HostileBattery, ClausesWithHostileLiteralsRebuildToTheSameStatement) {
  const std::vector<std::string>& texts = HostileTexts();
  Sql("DELETE FROM vals");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Sql("INSERT INTO vals VALUES (" + std::to_string(i + 1) + ", X'" + Hex(texts[i]) + "', 'm')");
  }
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    std::string id;
    const auto server = SessionServer(session, id);
    const auto q = server->Query("SELECT id, v FROM vals WHERE id > 0 ORDER BY id");
    ExpectOnlyMeant(id, "clauses", [&] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string literal = "'" + MYSQLESCAPE(texts[i], server->hMysql) + "'";
        q->SetWhere("v = " + literal + " AND id > 0");
        q->Refresh();
        ASSERT_EQ(q->RecCount(), 1) << i;
        EXPECT_EQ(q->FieldGet("id"), Value(static_cast<std::int64_t>(i + 1)));
        const auto selected = server->SelectTable(Array{"id", "v"}, Array{"vals"}, "v = " + literal, Value(),
                                                  Value(), "id");
        ASSERT_EQ(selected->RecCount(), 1) << i;
        EXPECT_EQ(Hex(selected->FieldGet("v").AsText()), Hex(texts[i]));
        selected->End();
      }
    });
    q->End();
  }
}

// Names: tables, columns, indexes, databases and accounts named with hostile texts are
// created, used and dropped under exactly those names.
TEST_F(HostileBattery, HostileNamesStayNames) {
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    std::string id;
    const auto server = SessionServer(session, id);
    for (const std::string& name : HostileNames(session)) {
      SCOPED_TRACE(Hex(name));
      const std::string charset = session.gbk ? "gbk" : "utf8mb4";
      const std::string host = "h_" + dbName();
      ExpectOnlyMeant(id, "tables, indexes, databases and accounts", [&] {
        const Array structure{Array{"id", "N", 9, 0, true, Value()}, Array{name, "C", 40, 0, false, Value()}};
        EXPECT_TRUE(server->CreateTable(name, structure, "id"));
        EXPECT_TRUE(server->Insert(name, Array{"id", name}, Array{1, name}));
        EXPECT_TRUE(server->CreateIndex(name, name, Array{name}));
        EXPECT_TRUE(server->DeleteIndex(name, name));
        const std::string literal = "CONVERT(X'" + Hex(name) + "' USING " + charset + ")";
        EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + dbName() +
                          "' AND TABLE_NAME = " + literal + " AND COLUMN_NAME = " + literal),
                  "1");
        EXPECT_TRUE(server->DeleteTables(name));

        const std::string database = "d_" + name;
        EXPECT_TRUE(server->DBCreate(database));
        EXPECT_TRUE(server->SelectDB(database));
        EXPECT_TRUE(server->SelectDB(dbName()));
        EXPECT_TRUE(server->DeleteDB(database));

        EXPECT_TRUE(server->AddUser(host, name, name, dbName(), false, "SELECT"));
        EXPECT_TRUE(server->RevokePrivileges(host, name, dbName(), "SELECT"));
        EXPECT_TRUE(server->RenameUser(name, host, name + "2"));
      });
      EXPECT_EQ(SqlRoot("SELECT COUNT(*) FROM mysql.user WHERE Host = '" + host + "' AND User = CONVERT(X'" +
                        Hex(name + "2") + "' USING " + charset + ")"),
                "1");
      SqlRoot("DELETE FROM mysql.global_priv WHERE Host = '" + host + "'; FLUSH PRIVILEGES");
    }
  }
}

// The SQL script export of hostile rows replays, with the mariadb client, into a table
// holding the same bytes.
TEST_F(HostileBattery, SqlScriptExportReplaysTheSameBytes) {
  const std::vector<std::string>& texts = FillValsWithHostileTexts();
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    std::string id;
    const auto q = SessionQuery(session, id, "SELECT id, v, m FROM vals ORDER BY id");
    const std::string file = scratch.PathOf(std::string("vals-") + (session.gbk ? "gbk" : session.settings.empty() ? "default" : "nbe") + ".sql");
    ExpectOnlyMeant(id, "SQL script export", [&] { q->Export(TKestrelExport::kSqlScript, file)->Start(); });
    q->End();
    Sql("RENAME TABLE vals TO vals_exported");
    const ServerInfo& info = TestServer();
    const CapturedRun replay = RunCaptured(
        {"mariadb", "--no-defaults", "-h", info.host, "-P", std::to_string(info.port), "-u", info.user,
         std::string("--default-character-set=") + (session.gbk ? "gbk" : "utf8mb4"), dbName()},
        ReadFile(file), {"MYSQL_PWD=" + info.password});
    EXPECT_EQ(replay.exit_code, 0) << replay.err;
    EXPECT_EQ(Stored("vals", "v", "id"), texts);
    EXPECT_EQ(Stored("vals", "m", "id"), texts);
    Sql("DROP TABLE vals; RENAME TABLE vals_exported TO vals");
  }
}

}  // namespace
}  // namespace kestrel::testing
