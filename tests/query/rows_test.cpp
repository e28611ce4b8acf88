// Row copies: row objects, FillArray and FillHRow, and who keeps whom alive.
#include <string>
#include <vector>

#include "kestrel/text.hpp"
#include "kestrel/tkestrow.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

// Fixture with five rows: ids 1 to 5, names 'a' to 'e' and cargo ten times the id. Each test can
// work out a row's values from its record number.
class RowsTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    Sql("CREATE TABLE five (id INT PRIMARY KEY, name VARCHAR(10), cargo INT);"
        "INSERT INTO five VALUES (1, 'a', 10), (2, 'b', 20), (3, 'c', 30), (4, 'd', 40), (5, 'e', 50);");
  }
  // Ordered by id, so record number and id agree: record 3 holds id 3, name 'c' and cargo 30.
  std::shared_ptr<TKestrelQry> OpenFive() { return Open("SELECT id, name, cargo FROM five ORDER BY id"); }
};

TEST_F(RowsTest, FillArrayRunsFromTheCurrentRowToTheEnd) {
  auto q = OpenFive();
  q->GoTo(3);
  std::vector<std::int64_t> counts;
  // The closure gets the count of rows within this fill as its first argument: 1, 2 and 3 here,
  // not the record numbers 3, 4 and 5.
  const Array rows = q->FillArray(Closure([&counts](const Args& args) {
    counts.push_back(args.at(1).AsNumber().AsInt());
    return Value();
  }));
  // Starting on record 3 of 5 leaves rows 3, 4 and 5, so there are three arrays. The name comes
  // back padded to its column width, hence the RTrim.
  ASSERT_EQ(rows.Len(), 3u);
  EXPECT_EQ(rows[1].AsArray()[1], Value(3));
  EXPECT_EQ(RTrim(rows[3].AsArray()[2].AsText()), "e");
  EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3}));
  // FillArray leaves the cursor on the last row with Eof set, so a second call starts at the end
  // and gives an empty array.
  EXPECT_EQ(q->RecNo(), 5);
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(q->FillArray().Empty()) << "a query at its end gives no rows";
}

TEST_F(RowsTest, FillArrayTakesANameListAndReportsUnknownNames) {
  auto q = OpenFive();
  // "NAME" finds the column name whatever its letter case. "nosuch" gives a nil slot in every row
  // array. Error 9012 is recorded once for the five rows, and the caller's name list keeps its two
  // entries.
  const Array names{Value("NAME"), Value("nosuch")};
  const Array rows = q->FillArray(Value(), names);
  ASSERT_EQ(rows.Len(), 5u);
  EXPECT_EQ(rows[2].AsArray().Len(), 2u);
  EXPECT_EQ(RTrim(rows[2].AsArray()[1].AsText()), "b");
  EXPECT_TRUE(rows[2].AsArray()[2].IsNil());
  EXPECT_EQ(TakeCodes(), std::vector<int>{9012});
  EXPECT_EQ(names.Len(), 2u);

  // ADD_FAILURE fails the test if the closure is ever called on a result with no rows.
  auto empty = Open("SELECT id FROM five WHERE id > 9");
  EXPECT_TRUE(empty->FillArray(Closure([](const Args&) -> Value { ADD_FAILURE(); return Value(); })).Empty());
}

TEST_F(RowsTest, FillHRowGivesValuesOrNils) {
  auto q = OpenFive();
  // FillHRow keys are the bare column names, without the leading underscore that hRow keys carry.
  // Texts keep their padding to the column width, 10 here.
  const Hash row = q->FillHRow();
  EXPECT_EQ(row.Get("id"), Value(1));
  EXPECT_EQ(row.Get("name").AsText(), PadRightTo("a", 10));
  EXPECT_FALSE(row.Has("_id"));
  // With true, the hash still has one key per column (three here), but the values are nil instead
  // of the row's values.
  const Hash nils = q->FillHRow(true);
  EXPECT_EQ(nils.Len(), 3u);
  EXPECT_TRUE(nils.Get("cargo").IsNil());
}

TEST_F(RowsTest, RowObjectWritesReachTheQueryOnlyThroughSetData) {
  auto q = OpenFive();
  q->GoTo(2);
  // The returned row object becomes the query's oRow and takes a copy of the current record
  // number, 2.
  auto r = q->GetRowObj();
  EXPECT_EQ(q->oRow.get(), r.get());
  EXPECT_EQ(r->nRecno, 2);
  // An underscore name with one argument writes the row object's copy and returns the value
  // written. Reading it back under "NAME" gives exactly what was written.
  EXPECT_EQ(r->Send("_name", {Value("Bob's")}), Value("Bob's"));
  EXPECT_EQ(r->Send("NAME"), Value("Bob's")) << "held as written: neither escaped, trimmed nor padded";
  EXPECT_EQ(RTrim(q->FieldGet("name").AsText()), "b") << "the query is untouched";
  EXPECT_EQ(r->Send("cargo"), Value(20)) << "a column that shares a query member's name";

  // SetData copies the row object's buffer into the query's current row, where the value is padded
  // to width 10. hOldRow keeps the loaded 'b', so the column now differs from the loaded row.
  r->SetData();
  EXPECT_EQ(q->FieldGet("name").AsText(), PadRightTo("Bob's", 10));
  EXPECT_EQ(RTrim(q->hOldRow.Get("_name").AsText()), "b");
  EXPECT_EQ(q->RecNo(), 2) << "the cursor does not move";
  // After SetData the query holds its own copy, so later writes to the row object do not reach it.
  r->Send("_name", {Value("later")});
  EXPECT_EQ(q->FieldGet("name").AsText(), PadRightTo("Bob's", 10)) << "the buffers are copies";
}

// An array or hash the library has handed out keeps what it held when the library next
// writes: a caller that keeps one per row sees each row, not the last one in all of them.
TEST_F(RowsTest, ArraysAndHashesHandedOutNeverChangeAfterwards) {
  auto q = OpenFive();
  std::vector<Value> fetched;
  std::vector<Hash> current;
  std::vector<Hash> loaded;
  // A copy of the fetched array and of both hashes is taken on every row before any field is read.
  // The checks below need each copy to show its own row's id.
  while (!q->Eof()) {
    fetched.push_back(q->aRowOriginal);
    current.push_back(q->hRow);
    loaded.push_back(q->hOldRow);
    q->Skip();
  }
  ASSERT_EQ(fetched.size(), 5u);
  for (std::size_t i = 0; i < fetched.size(); ++i) {
    SCOPED_TRACE(i);
    const std::int64_t id = static_cast<std::int64_t>(i) + 1;
    // The fetched array holds the server's text, so id 1 is the text "1". hRow and hOldRow hold
    // the converted number under "_id".
    EXPECT_EQ(fetched[i].AsArray()[1], Value(std::to_string(id)));
    EXPECT_EQ(current[i].Get("_id"), Value(id));
    EXPECT_EQ(loaded[i].Get("_id"), Value(id));
  }

  // This copy is taken on row 5 before a write; the write must not show through it.
  const Hash before = q->hRow;
  q->FieldPut("name", "new");
  EXPECT_EQ(RTrim(before.Get("_name").AsText()), "e") << "a write takes a buffer of the query's own";
  EXPECT_EQ(RTrim(q->FieldGet("name").AsText()), "new");

  auto r = q->GetRowObj();
  // The same holds for a row object's uRow: a copy taken before a write keeps "new".
  const Hash copy = r->uRow;
  r->Send("_name", {Value("row")});
  EXPECT_EQ(RTrim(copy.Get("_name").AsText()), "new") << "the same for a row object's buffer";
  EXPECT_EQ(r->Send("name"), Value("row"));
}

TEST_F(RowsTest, BuffersHandedBackFromAnEarlierResultLackItsNewColumns) {
  auto q = OpenFive();
  // The row object comes from the first result, which has id, name and cargo. After reloading with
  // an added column, SetData hands back a buffer without "_extra". Reading extra then gives nil
  // and code 9013.
  auto r = q->GetRowObj();
  q->cQuery = "SELECT id, 'new' AS extra FROM five ORDER BY id";
  q->LoadQuery();
  r->SetData();
  EXPECT_TRUE(q->FieldGet("extra").IsNil());
  EXPECT_EQ(TakeCodes(), std::vector<int>{9013});
  EXPECT_FALSE(q->hRow.Has("_extra")) << "a read never adds a key";
}

TEST_F(RowsTest, OtherMessagesGoToTheQuery) {
  auto q = OpenFive();
  // GetRowObj with a number first moves the query to that record, here 4.
  auto r = q->GetRowObj(4);
  EXPECT_EQ(q->RecNo(), 4);
  EXPECT_EQ(r->Send("RecCount"), Value(5));
  // A message that is not a field goes to the query. Skip(-2) from record 4 lands on record 2 and
  // answers -2.
  EXPECT_EQ(r->Send("Skip", {Value(-2), Value(99)}), Value(-2));
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(r->Send("id"), Value(4)) << "the row object keeps its copy";
  EXPECT_EQ(r->Send("FieldGet", {Value(1)}), Value(2));
  // A name that is neither a field nor a query method answers nil and records one error naming the
  // message.
  EXPECT_TRUE(r->Send("nosuch").IsNil());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].operation, "TKESTRYLQRY: nosuch");

  // A second GetRowObj replaces oRow. The earlier row object still answers with its own copy, id
  // 4.
  auto second = q->GetRowObj();
  EXPECT_EQ(q->oRow.get(), second.get());
  EXPECT_EQ(r->Send("id"), Value(4));
}

TEST_F(RowsTest, AQueryAndItsRowObjectNeverKeepEachOtherAlive) {
  std::weak_ptr<TKestrelQry> query;
  std::weak_ptr<TKestrelRow> row;
  {
    auto q = OpenFive();
    auto r = q->GetRowObj();
    query = q;
    row = r;
  }
  EXPECT_TRUE(query.expired());
  EXPECT_TRUE(row.expired());
  EXPECT_TRUE(srv->aQueries.empty()) << "the destroyed query left the server's list";

  std::shared_ptr<TKestrelRow> kept;
  {
    auto q = OpenFive();
    // kept is the only pointer left outside the block. The query stays alive through it until kept
    // is reset.
    kept = q->GetRowObj(3);
    query = q;
  }
  ASSERT_FALSE(query.expired()) << "a row object keeps its query";
  EXPECT_EQ(kept->Send("RecNo"), Value(3));
  kept.reset();
  EXPECT_TRUE(query.expired());

  // The query's oRow keeps its row object alive until End drops it.
  auto q = OpenFive();
  q->GetRowObj();
  row = q->oRow;
  EXPECT_FALSE(row.expired()) << "the query keeps its attached row";
  q->End();
  EXPECT_TRUE(row.expired()) << "End drops the row object";
}

// Every pointer to a row that the library hands out shares one control block, and the
// row's own shared pointer is that owning one: it keeps the query alive as well.
TEST_F(RowsTest, ARowsOwnPointerIsTheOwningOne) {
  std::weak_ptr<TKestrelQry> query;
  std::shared_ptr<Object> self;
  {
    auto q = OpenFive();
    query = q;
    auto handed = q->GetRowObj(2);
    // self comes from shared_from_this on the handed-out row. Since neither pointer is
    // owner_before the other, both share one control block. So self alone keeps the row, and
    // through it the query, alive once the block ends.
    self = handed->shared_from_this();
    EXPECT_FALSE(handed.owner_before(self) || self.owner_before(handed)) << "one control block";
    const Value asValue(handed);
    EXPECT_EQ(asValue.AsObject().get(), handed.get());
  }
  ASSERT_FALSE(query.expired()) << "the row's own pointer keeps its query";
  EXPECT_EQ(self->Send("RecNo"), Value(2));
  self.reset();
  EXPECT_TRUE(query.expired());

  auto q = OpenFive();
  // A row built directly with TKestrelRow::New gives back the same object and control block from
  // shared_from_this.
  auto made = TKestrelRow::New(q);
  EXPECT_EQ(made->shared_from_this().get(), made.get());
  EXPECT_FALSE(made.owner_before(made->shared_from_this()) || made->shared_from_this().owner_before(made));
}

}  // namespace
}  // namespace kestrel::testing
