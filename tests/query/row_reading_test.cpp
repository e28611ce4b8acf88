// Reading rows: whatever the order of moves, writes and reads, every buffer reads as it
// does when the row is converted in full at the moment it is read. The reference for a row
// is a query of its own whose buffers are copied right after the move to that row.
#include <functional>
#include <string>
#include <vector>

#include "kestrel/library_settings.hpp"
#include "kestrel/tkestrow.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

constexpr const char* kSelect = "SELECT id, c, n, r, l, b, d, m, t, u FROM letters ORDER BY id";
constexpr std::int64_t kColumns = 10;

// Everything a caller can read of a query's current row.
struct Snapshot {
  Hash row;
  Hash oldRow;
  Array original;
  std::vector<Value> byPosition;
  std::vector<Value> byName;
};

Snapshot Take(TKestrelQry& q) {
  Snapshot s{q.hRow.DeepCopy(), q.hOldRow.DeepCopy(), q.aRowOriginal.AsArray().Clone(), {}, {}};
  for (std::int64_t i = 1; i <= q.FCount(); ++i) {
    s.byPosition.push_back(q.FieldGet(i));
    s.byName.push_back(q.FieldGet(q.FieldName(i)));
  }
  return s;
}

void ExpectSameHash(const Hash& actual, const Hash& expected, const char* which) {
  ASSERT_EQ(actual.Len(), expected.Len()) << which;
  for (std::size_t i = 0; i < expected.Len(); ++i) {
    EXPECT_EQ(actual.KeyAt(i), expected.KeyAt(i)) << which;
    EXPECT_EQ(actual.ValueAt(i), expected.ValueAt(i)) << which << " " << expected.KeyAt(i);
  }
}

void ExpectSame(const Snapshot& actual, const Snapshot& expected) {
  ExpectSameHash(actual.row, expected.row, "hRow");
  ExpectSameHash(actual.oldRow, expected.oldRow, "hOldRow");
  ASSERT_EQ(actual.original.Len(), expected.original.Len());
  for (std::size_t i = 1; i <= expected.original.Len(); ++i) EXPECT_EQ(actual.original[i], expected.original[i]) << i;
  EXPECT_EQ(actual.byPosition, expected.byPosition);
  EXPECT_EQ(actual.byName, expected.byName);
}

class RowReadingTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // Every one-letter type, and a row of NULLs between rows of values.
    Sql("CREATE TABLE letters (id INT PRIMARY KEY, c VARCHAR(12) NULL, n DECIMAL(9,3) NULL, r DOUBLE NULL,"
        " l TINYINT(1) NULL, b BIT(8) NULL, d DATE NULL, m TEXT NULL, t TIMESTAMP NULL DEFAULT NULL,"
        " u ENUM('x','y') NULL);"
        "INSERT INTO letters VALUES"
        " (1, 'first', 1.5, 2.25, 1, b'1', '2024-01-31', 'memo one', '2024-01-02 03:04:05', 'x'),"
        " (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (3, 'O''Brien', -7.125, 1e300, 0, b'0', '1999-12-31', '', '2030-06-07 08:09:10', 'y'),"
        " (4, '', 0, -0.5, 1, b'11', '2000-02-29', 'memo four', NULL, NULL);");
  }

  // The reference for row `row`: a query of its own, copied right after its move there.
  Snapshot Reference(std::int64_t row) {
    auto reference = Open(kSelect);
    reference->GoTo(row);
    Snapshot s = Take(*reference);
    reference->End();
    return s;
  }
};

TEST_F(RowReadingTest, EveryKindOfMoveReadsAsAFullConversionAtTheMove) {
  struct Case {
    const char* name;
    std::function<void(TKestrelQry&)> move;
    std::int64_t row;  // the row the query then stands on
  };
  const std::vector<Case> cases = {
      {"skip", [](TKestrelQry& q) { q.Skip(); }, 2},
      {"skip back", [](TKestrelQry& q) { q.Skip(-1); }, 1},
      {"skip far", [](TKestrelQry& q) { q.Skip(99); }, 4},
      {"go to", [](TKestrelQry& q) { q.GoTo(3); }, 3},
      {"go to the NULL row", [](TKestrelQry& q) { q.GoTo(2); }, 2},
      {"top", [](TKestrelQry& q) { q.GoTop(); }, 1},
      {"bottom", [](TKestrelQry& q) { q.GoBottom(); }, 4},
      {"reload", [](TKestrelQry& q) { q.GoTo(3), q.LoadQuery(); }, 3},
      {"refresh", [](TKestrelQry& q) { q.GoTo(2), q.Refresh(); }, 2},
      {"a write, then the row read again", [](TKestrelQry& q) { q.FieldPut("c", "edited"), q.Skip(0); }, 2},
      {"a row object taken", [](TKestrelQry& q) { q.GetRowObj(1); }, 1},
      {"a row object handed back", [](TKestrelQry& q) { q.GetRowObj(3)->SetData(); }, 3},
      {"rows copied into arrays", [](TKestrelQry& q) { q.GoTo(2), q.FillArray(); }, 4},
      {"a row copied into a hash", [](TKestrelQry& q) { q.GoTo(3), q.FillHRow(); }, 3},
      {"two moves before a read", [](TKestrelQry& q) { q.GoTo(1), q.GoTo(2); }, 2},
  };
  std::vector<Snapshot> references;
  for (std::int64_t row = 1; row <= 4; ++row) references.push_back(Reference(row));
  auto q = Open(kSelect);
  ASSERT_EQ(q->FCount(), kColumns);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.move(*q);
    ASSERT_EQ(q->RecNo(), c.row);
    ExpectSame(Take(*q), references[static_cast<std::size_t>(c.row - 1)]);
  }
  EXPECT_TRUE(TakeCodes().empty());
}

// What was read before a move keeps the row it was read on, and a copy of a buffer taken
// before its first read still gets that row's values.
TEST_F(RowReadingTest, BuffersHeldAcrossMovesKeepTheirRow) {
  auto q = Open(kSelect);
  std::vector<Hash> rows;
  std::vector<Hash> oldRows;
  std::vector<Value> originals;
  while (!q->Eof()) {
    rows.push_back(q->hRow);  // copies taken before anything read the row
    oldRows.push_back(q->hOldRow);
    originals.push_back(q->aRowOriginal);
    q->Skip();
  }
  q.reset();  // the query goes while the copies are held
  for (std::int64_t row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    const Snapshot expected = Reference(row);
    const auto i = static_cast<std::size_t>(row - 1);
    ExpectSameHash(rows[i], expected.row, "hRow");
    ExpectSameHash(oldRows[i], expected.oldRow, "hOldRow");
    EXPECT_EQ(originals[i].AsArray()[2], expected.original[2]);
  }
}

// The pad setting of the read decides what the buffers hold; a read by position or by name
// converts with the setting of that read.
TEST_F(RowReadingTest, TheBuffersKeepThePaddingOfTheRead) {
  const Snapshot padded = Reference(1);
  auto q = Open(kSelect);
  K_SETPADRIGHT(false);
  const Value byPosition = q->FieldGet(2);
  const Value byName = q->FieldGet("c");
  const Hash row = q->hRow.DeepCopy();
  K_SETPADRIGHT(true);
  EXPECT_EQ(byPosition, Value("first"));
  EXPECT_EQ(byName, padded.byName[1]) << "a padded buffer value is never shortened";
  ExpectSameHash(row, padded.row, "hRow");
}

// Field values and the fetched row share their bytes with the query's own, and keep them
// when the query reads another row into its buffers.
TEST_F(RowReadingTest, TextsReadKeepTheirBytesWhenTheRowIsRewritten) {
  const Snapshot first = Reference(1);
  auto q = Open(kSelect);
  const Value memo = q->FieldGet(8);
  EXPECT_EQ(q->FieldGet(8).AsText().data(), memo.AsText().data()) << "a field read copies no text";
  const Value name = q->FieldGet("c");
  const Value fetchedName = q->aRowOriginal.AsArray()[2];
  const Value heldMemo = q->hRow.Get("_m");
  q->Skip(2);
  q->Skip(-2);
  q->Skip();
  ASSERT_EQ(q->RecNo(), 2);
  EXPECT_EQ(memo, Value("memo one"));
  EXPECT_EQ(name, first.byName[1]);
  EXPECT_EQ(fetchedName, Value("first"));
  EXPECT_EQ(heldMemo, Value("memo one"));
  EXPECT_EQ(q->FieldGet(8), Value(""));
}

// A fetched row handed out before anything read it keeps its row through every way the
// query lets go of it: a move, a reload, the query's End and its server's End.
TEST_F(RowReadingTest, AFetchedRowHandedOutKeepsItsRow) {
  const Snapshot first = Reference(1);
  const Snapshot third = Reference(3);
  struct Case {
    const char* name;
    std::function<void(TKestrelQry&)> letGo;
  };
  const std::vector<Case> cases = {
      {"a move", [](TKestrelQry& q) { q.Skip(); }},
      {"a read of the same row", [](TKestrelQry& q) { q.Skip(0); }},
      {"a reload", [](TKestrelQry& q) { q.LoadQuery(); }},
      {"a refresh on another statement", [](TKestrelQry& q) { q.cQuery = "SELECT 1 AS one", q.LoadQuery(); }},
      {"the query's End", [](TKestrelQry& q) { q.End(); }},
      {"the server's End", [](TKestrelQry& q) { q.oServer->End(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = Connect();
    auto q = TKestrelQry::New(kSelect, server);
    const Value atFirst = q->aRowOriginal;
    q->GoTo(3);
    const Value atThird = q->aRowOriginal;
    c.letGo(*q);
    q.reset();
    server.reset();
    for (std::size_t i = 1; i <= first.original.Len(); ++i) {
      EXPECT_EQ(atFirst.AsArray()[i], first.original[i]) << i;
      EXPECT_EQ(atThird.AsArray()[i], third.original[i]) << i;
    }
  }
  EXPECT_TRUE(TakeCodes().empty());
}

}  // namespace
}  // namespace kestrel::testing
