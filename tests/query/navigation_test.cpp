// Navigation: the cursor, the begin and end flags and the end callbacks.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kestrel/text.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

class NavigationTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    // The tables have three rows, no rows and four rows.
    Sql("CREATE TABLE three (id INT PRIMARY KEY, name VARCHAR(10));"
        "INSERT INTO three VALUES (1, 'one'), (2, 'two'), (3, 'three');"
        "CREATE TABLE empty (id INT PRIMARY KEY, name VARCHAR(10));"
        "CREATE TABLE four (id INT PRIMARY KEY); INSERT INTO four VALUES (1), (2), (3), (4);");
  }

  // Records the callbacks of `q` as "eof" and "bof", in call order.
  void Watch(TKestrelQry& q) {
    // The end callback receives the query as its first argument.
    q.bEof = Closure([this](const Args& args) {
      calls.push_back("eof");
      EXPECT_TRUE(args.at(0).As<TKestrelQry>());
      return Value();
    });
    q.bBof = Closure([this](const Args&) {
      calls.push_back("bof");
      return Value();
    });
  }

  std::vector<std::string> calls;
};

TEST_F(NavigationTest, WalksThreeRowsAndStopsOnTheLast) {
  auto q = Open("SELECT id, name FROM three ORDER BY id");
  Watch(*q);
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_FALSE(q->Bof());
  EXPECT_FALSE(q->Eof());
  // Skip returns the number of rows actually moved. On the last row it moves 0, sets Eof and calls
  // the end callback once.
  EXPECT_EQ(q->Skip(), 1);
  EXPECT_EQ(q->Skip(), 1);
  EXPECT_EQ(q->RecNo(), 3);
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->Skip(), 0);
  EXPECT_EQ(q->RecNo(), 3);
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(calls, std::vector<std::string>{"eof"});
  // The buffer key is given in upper case and still finds the name column.
  EXPECT_EQ(RTrim(q->hRow.Get("_NAME").AsText()), "three") << "the buffers keep the last row";
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(NavigationTest, TheDemoLoopReadsEveryRowOnce) {
  auto q = Open("SELECT id, name FROM three ORDER BY id");
  std::vector<std::int64_t> ids;
  // Skip on the last row sets Eof without moving, so row 3 is read once before the loop stops.
  while (!q->Eof()) {
    ids.push_back(q->FieldGet(1).AsNumber().AsInt());
    q->Skip();
  }
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(NavigationTest, MovesBeforeTheFirstAndPastTheLastRow) {
  auto q = Open("SELECT id FROM four ORDER BY id");
  Watch(*q);
  // Moving back from row 1 moves 0, stays on row 1, sets Bof and calls the begin callback.
  EXPECT_EQ(q->Skip(-1), 0);
  EXPECT_TRUE(q->Bof());
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"bof"});
  q->GoTo(2);
  // From row 2, only 2 of the 5 rows can be moved, which lands on row 4.
  EXPECT_EQ(q->Skip(5), 2);
  EXPECT_EQ(q->RecNo(), 4);
  EXPECT_TRUE(q->Eof());
  calls.clear();
  // GoTo returns the row it lands on. Row 0 clamps to row 1 and sets Bof.
  EXPECT_EQ(q->GoTo(0), 1);
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->GoBottom(), 4);
  EXPECT_EQ(q->GoTop(), 1);
  EXPECT_TRUE(calls.empty()) << "GoTo, GoTop and GoBottom call no callback";
}

// Moves by counts up to the extremes of a 64-bit integer (and numbers beyond them) land
// on the first or last row; they never wrap around.
TEST_F(NavigationTest, MovesSaturateAtTheEnds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    bool skip;  // Skip from row 3, else GoTo
    Value count;
    std::int64_t row;
    bool bof;
    bool eof;
  };
  // Each case starts from row 3. Skip returns row - 3 (1 at the end, -2 at the start), and GoTo
  // returns the row itself. Huge doubles clamp the same way as the integer extremes.
  const Case cases[] = {
      {"Skip(max)", true, kMax, 4, false, true},
      {"Skip(max - 1)", true, kMax - 1, 4, false, true},
      {"Skip(min)", true, kMin, 1, true, false},
      {"Skip(min + 1)", true, kMin + 1, 1, true, false},
      {"Skip(1e300)", true, 1e300, 4, false, true},
      {"Skip(-1e300)", true, -1e300, 1, true, false},
      {"GoTo(max)", false, kMax, 4, false, true},
      {"GoTo(min)", false, kMin, 1, true, false},
      {"GoTo(1e300)", false, 1e300, 4, false, true},
      {"GoTo(-1e300)", false, -1e300, 1, true, false},
  };
  auto q = Open("SELECT id FROM four ORDER BY id");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q->GoTo(3);
    const std::int64_t moved = c.skip ? q->Skip(c.count) : q->GoTo(c.count);
    EXPECT_EQ(moved, c.skip ? c.row - 3 : c.row);
    EXPECT_EQ(q->RecNo(), c.row);
    EXPECT_EQ(q->Bof(), c.bof);
    EXPECT_EQ(q->Eof(), c.eof);
    EXPECT_EQ(q->FieldGet(1), Value(c.row));
  }
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(NavigationTest, OneRowSetsBothEndsOnlyWhenMovedPast) {
  auto q = Open("SELECT id FROM three WHERE id = 2");
  Watch(*q);
  EXPECT_EQ(q->RecCount(), 1);
  EXPECT_FALSE(q->Eof());
  EXPECT_FALSE(q->Bof());
  // With one row, moving forward sets only Eof, and moving back afterwards clears Eof and sets
  // only Bof.
  EXPECT_EQ(q->Skip(), 0);
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->Skip(-1), 0);
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(calls, (std::vector<std::string>{"eof", "bof"}));
}

TEST_F(NavigationTest, NoRowsSetsBothFlagsAndCallsBothCallbacks) {
  auto q = Open("SELECT id, name FROM empty");
  Watch(*q);
  // With no rows, RecNo is still 1 and both flags are set.
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_TRUE(q->Bof());
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->Skip(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"eof", "bof"}));
  EXPECT_EQ(q->GoBottom(), 1);
  EXPECT_TRUE(q->Bof() && q->Eof());
  // The original row still holds one nil element for each of the two columns.
  EXPECT_EQ(q->aRowOriginal.AsArray().Len(), 2u);
  EXPECT_TRUE(q->aRowOriginal.AsArray()[1].IsNil());
}

TEST_F(NavigationTest, SkipZeroRereadsTheRowAndDropsEdits) {
  auto q = Open("SELECT id, name FROM three ORDER BY id");
  Watch(*q);
  q->FieldPut("name", "edited");
  // Skip(0) reloads the current row from the result set, so the edit is lost and no callback runs.
  EXPECT_EQ(q->Skip(0), 0);
  EXPECT_EQ(RTrim(q->FieldGet("name").AsText()), "one");
  EXPECT_TRUE(calls.empty());
}

TEST_F(NavigationTest, WithoutAResultEveryReadReports9014AndEndsLoops) {
  auto unloaded = TKestrelQry::New(Value(), srv);
  ASSERT_TRUE(unloaded);
  EXPECT_TRUE(unloaded->Eof() && unloaded->Bof());
  // RecCount and FCount give 0 without reporting anything. Only GetRow reports 9014.
  EXPECT_EQ(unloaded->RecCount(), 0);
  EXPECT_EQ(unloaded->FCount(), 0);
  EXPECT_EQ(unloaded->GetRow(), 0);
  EXPECT_EQ(TakeCodes(), std::vector<int>{9014});

  auto q = Open("SELECT id FROM four ORDER BY id");
  q->GoTo(3);
  q->End();
  // The ended query had been on row 3. Skip moves to row 0, so it returns 0 - 3 = -3.
  EXPECT_EQ(q->Skip(), -3) << "the move finds no result: minus the row it started from";
  EXPECT_EQ(q->RecNo(), 0);
  EXPECT_TRUE(q->Eof()) << "a loop over an ended query stops";
  EXPECT_EQ(TakeCodes(), std::vector<int>{9014});
}

TEST_F(NavigationTest, ReadsRowsByNumberInAnyOrder) {
  // The table is filled with the server's sequence of 1 to 20000, so each id equals its row
  // number.
  Sql("CREATE TABLE many (id INT PRIMARY KEY); INSERT INTO many SELECT seq FROM seq_1_to_20000;");
  auto q = Open("SELECT id FROM many ORDER BY id");
  ASSERT_EQ(q->RecCount(), 20000);
  EXPECT_EQ(q->GoTo(19999), 19999);
  EXPECT_EQ(q->FieldGet(1).AsNumber().AsInt(), 19999);
  // After a jump near the end, going back to row 7 still reads the right row.
  EXPECT_EQ(q->GoTo(7), 7);
  EXPECT_EQ(q->FieldGet(1).AsNumber().AsInt(), 7);
}

}  // namespace
}  // namespace kestrel::testing
