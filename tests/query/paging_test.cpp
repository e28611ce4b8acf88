// Paging: page moves over a counted result, the rows each page loads, the page LIMIT
// text, saturating page counts, grouped queries, the page callback and the query's own
// LIMIT.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "query_fixture.hpp"
#include "server/statement_observer.hpp"

namespace kestrel::testing {
namespace {

// The extreme 64-bit values drive page moves and page numbers past both ends, where the
// expectations below require the page to stop at the first or last page rather than wrap.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The ids a page loaded: the first, the last and how many.
struct Loaded {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t count = 0;
  // The defaulted equality compares first, last and count together, so a single EXPECT_EQ checks
  // all three.
  friend bool operator==(const Loaded&, const Loaded&) = default;
};

// Lets GoogleTest print a Loaded in a failure message, for example "151..250 (100 rows)".
std::ostream& operator<<(std::ostream& out, const Loaded& rows) {
  return out << rows.first << ".." << rows.last << " (" << rows.count << " rows)";
}

class PagingTest : public QueryTest {
 protected:
  // A table `t` of the ids 1 to `rows`.
  void Rows(int rows) {
    // grp is seq MOD 250, so 1000 rows make the 250 groups 0 to 249 of four rows each, and 250
    // rows give each grp once.
    Sql("CREATE TABLE t (id INT PRIMARY KEY, grp INT NOT NULL);"
        "INSERT INTO t SELECT seq, seq MOD 250 FROM seq_1_to_" + std::to_string(rows) + ";");
  }

  // Reads the first column of the first and last loaded rows by their 1-based record numbers; an
  // empty result gives {0, 0, 0}. It leaves the cursor on the last row.
  static Loaded Ids(TKestrelQry& q) {
    if (q.RecCount() == 0) return {};
    q.GoTo(1);
    const std::int64_t first = q.FieldGet(1).AsNumber().AsInt();
    q.GoTo(q.RecCount());
    return {first, q.FieldGet(1).AsNumber().AsInt(), q.RecCount()};
  }

  static std::int64_t Member(const Value& member) { return member.AsNumber().AsInt(); }

  // The statements sent since the last call, then forgets them.
  std::vector<std::string> TakeSent() { return std::exchange(sent_, {}); }

  // The page's place: current page, LIMIT text.
  static std::string Place(TKestrelQry& q) { return std::to_string(Member(q.nCurrentPage)) + " " + q.cLimit.AsText(); }

 private:
  // Declared before observer_ so that it exists before the observer's callback can append to it,
  // since members are built in declaration order.
  std::vector<std::string> sent_;
  // Every statement the library sends while the fixture lives is recorded here, which is how the
  // tests count the count query and the page query.
  detail::ScopedStatementObserver observer_{[this](std::string_view sql) { sent_.emplace_back(sql); }};
};

struct PageStep {
  const char* label;
  // Each step's move is a captureless lambda converted to a plain function pointer.
  void (*move)(TKestrelQry&);
  std::string place;  // page and LIMIT text afterwards
  Loaded rows;        // the ids the page loaded
};

TEST_F(PagingTest, TwoHundredFiftyRowsInPagesOfAHundred) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id");
  // Drops the statements Open sent, so the next take holds only what SetPages sends.
  TakeSent();
  q->SetPages();
  EXPECT_TRUE(q->lPagination);
  EXPECT_EQ(Member(q->nPageStep), 100);
  EXPECT_EQ(Member(q->nCurrentPage), 1);
  EXPECT_EQ(Member(q->nCurrentLimit), 0);
  EXPECT_EQ(Member(q->nTotalRows), 250);
  // 250 rows in steps of 100 round up to 3 pages.
  EXPECT_EQ(Member(q->nMaxPages), 3);
  EXPECT_EQ(q->cLimit, Value("0,100"));
  EXPECT_EQ(q->cQuery, Value("SELECT id FROM t ORDER BY id LIMIT 0,100"));
  const std::vector<std::string> counted = TakeSent();
  ASSERT_EQ(counted.size(), 1u) << "SetPages only counts";
  EXPECT_EQ(q->RecCount(), 250) << "nothing reloaded yet";

  // The offsets move relative to the current one and are clamped to 0 and to total minus step:
  // from 150, one page back gives 50, not 100; from 0, GoToPage(3) asks 200 and stops at 150. So
  // the last page is always full.
  const std::vector<PageStep> steps = {
      {"next", [](TKestrelQry& p) { p.NextPage(); }, "2 100,100", {101, 200, 100}},
      {"next to the last", [](TKestrelQry& p) { p.NextPage(); }, "3 150,100", {151, 250, 100}},
      {"next on the last", [](TKestrelQry& p) { p.NextPage(); }, "3 150,100", {151, 250, 100}},
      {"back from the last", [](TKestrelQry& p) { p.PrevPage(); }, "2 50,100", {51, 150, 100}},
      {"first", [](TKestrelQry& p) { p.FirstPage(); }, "1 0,100", {1, 100, 100}},
      {"last", [](TKestrelQry& p) { p.LastPage(); }, "3 150,100", {151, 250, 100}},
      {"go to 2", [](TKestrelQry& p) { p.GoToPage(2); }, "2 50,100", {51, 150, 100}},
      {"go to 1", [](TKestrelQry& p) { p.GoToPage(1); }, "1 0,100", {1, 100, 100}},
      {"go to 3", [](TKestrelQry& p) { p.GoToPage(3); }, "3 150,100", {151, 250, 100}},
      {"next by 0 reloads", [](TKestrelQry& p) { p.NextPage(0); }, "3 150,100", {151, 250, 100}},
      {"back by 5", [](TKestrelQry& p) { p.PrevPage(5); }, "1 0,100", {1, 100, 100}},
      {"next by 2 reaches the count", [](TKestrelQry& p) { p.NextPage(2); }, "3 150,100", {151, 250, 100}},
  };
  for (const PageStep& step : steps) {
    step.move(*q);
    EXPECT_EQ(Place(*q), step.place) << step.label;
    EXPECT_EQ(Ids(*q), step.rows) << step.label;
    const std::vector<std::string> sent = TakeSent();
    // Each move first recounts the rows and then reloads the page with the LIMIT text appended to
    // the query.
    ASSERT_EQ(sent.size(), 2u) << step.label << ": the count and the page";
    EXPECT_EQ(sent[1], "SELECT id FROM t ORDER BY id LIMIT " + q->cLimit.AsText()) << step.label;
  }
  EXPECT_EQ(Member(q->nTotalRows), 250);
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(PagingTest, TheLastPageOfWholePagesAndPagesOfFewRows) {
  Rows(300);
  auto whole = Open("SELECT id FROM t ORDER BY id");
  whole->SetPages();
  whole->LastPage();
  // With 300 rows, total minus step is 200, so the last page lines up with whole pages.
  EXPECT_EQ(Place(*whole), "3 200,100");
  EXPECT_EQ(Ids(*whole), (Loaded{201, 300, 100}));

  auto few = Open("SELECT id FROM t WHERE id <= 50 ORDER BY id");
  few->SetPages();
  EXPECT_EQ(Member(few->nMaxPages), 1);
  few->NextPage();
  EXPECT_EQ(Place(*few), "1 0,100");
  EXPECT_EQ(Ids(*few), (Loaded{1, 50, 50}));

  auto none = Open("SELECT id FROM t WHERE id > 1000 ORDER BY id");
  none->SetPages();
  EXPECT_EQ(Member(none->nMaxPages), 0);
  none->NextPage();
  // No rows make 0 pages, so a move forward clamps to page 0, while the move back below sets page
  // 1.
  EXPECT_EQ(Place(*none), "0 0,100");
  none->PrevPage();
  EXPECT_EQ(Place(*none), "1 0,100");
  EXPECT_EQ(none->RecCount(), 0);
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(PagingTest, PageCountsBeyondTheEndsSaturate) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id");
  q->SetPages();
  const std::vector<PageStep> steps = {
      {"next by the most", [](TKestrelQry& p) { p.NextPage(kMax); }, "3 150,100", {151, 250, 100}},
      {"back by the most", [](TKestrelQry& p) { p.PrevPage(kMax); }, "1 0,100", {1, 100, 100}},
      {"back by the least is forward", [](TKestrelQry& p) { p.PrevPage(kMin); }, "3 150,100", {151, 250, 100}},
      {"next by -1 is back", [](TKestrelQry& p) { p.NextPage(-1); }, "2 50,100", {51, 150, 100}},
      {"next by the least is back", [](TKestrelQry& p) { p.NextPage(kMin); }, "1 0,100", {1, 100, 100}},
      {"go to the largest page", [](TKestrelQry& p) { p.GoToPage(kMax); }, "3 150,100", {151, 250, 100}},
      {"go to the smallest page", [](TKestrelQry& p) { p.GoToPage(kMin); }, "1 0,100", {1, 100, 100}},
      {"go to page 0", [](TKestrelQry& p) { p.GoToPage(3); p.GoToPage(0); }, "1 0,100", {1, 100, 100}},
      {"a page member set to the most",
       [](TKestrelQry& p) {
         // Moves start from whatever the member holds, so even the largest page number written
         // directly must land on page 3.
         p.nCurrentPage = kMax;
         p.NextPage();
       },
       "3 150,100", {151, 250, 100}},
      {"and back by the least from there",
       [](TKestrelQry& p) {
         p.nCurrentPage = kMax;
         p.GoToPage(kMin);
       },
       "1 0,100", {1, 100, 100}},
  };
  for (const PageStep& step : steps) {
    step.move(*q);
    EXPECT_EQ(Place(*q), step.place) << step.label;
    EXPECT_EQ(Ids(*q), step.rows) << step.label;
  }
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(PagingTest, APageSizeBelowOneOrNoNumberTakesAHundred) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id");
  // Nil, zero, negative, fractional below 1, text and logical sizes all fall back to 100.
  for (const Value& step : {Value(), Value(0), Value(-5), Value(0.5), Value("25"), Value(true)}) {
    q->SetPages(step);
    EXPECT_EQ(Member(q->nPageStep), 100) << step.ValType();
    EXPECT_EQ(Member(q->nMaxPages), 3);
    EXPECT_EQ(q->cLimit, Value("0,100"));
  }
  // 25.9 is cut to 25, giving 250 / 25 = 10 pages; NextPage(3) then reaches page 4 at offset 75.
  q->SetPages(25.9);
  EXPECT_EQ(q->cLimit, Value("0,25"));
  EXPECT_EQ(Member(q->nMaxPages), 10);
  q->NextPage(3);
  EXPECT_EQ(Place(*q), "4 75,25");
  EXPECT_EQ(Ids(*q), (Loaded{76, 100, 25}));
  // A new SetPages resets the page to 1 and the offsets to 0.
  q->SetPages(50);
  EXPECT_EQ(Place(*q), "1 0,50") << "a second SetPages starts again";
  EXPECT_EQ(Member(q->nCurrentLimit), 0);
}

TEST_F(PagingTest, AGroupedQueryPagesByTheRowsItReturns) {
  Rows(1000);  // 250 groups of 4 rows
  auto grouped = Open("SELECT grp, COUNT(*) AS n FROM t GROUP BY grp ORDER BY grp");
  grouped->SetPages();
  EXPECT_EQ(Member(grouped->nTotalRows), 250);
  EXPECT_EQ(Member(grouped->nMaxPages), 3);
  grouped->NextPage();
  // The first column here is grp, so page 2 holds the groups 100 to 199, and the last loaded
  // group, 199, counts four rows.
  EXPECT_EQ(Ids(*grouped), (Loaded{100, 199, 100}));
  EXPECT_EQ(grouped->FieldGet("n"), Value(4));
  grouped->LastPage();
  EXPECT_EQ(Ids(*grouped), (Loaded{150, 249, 100}));

  // The ids up to 500 cover every grp once or twice, so DISTINCT still gives 250 rows; with a step
  // of 200 the second page starts at 250 − 200 = 50.
  auto distinct = Open("SELECT DISTINCT grp FROM t WHERE id <= 500 ORDER BY grp");
  distinct->SetPages(200);
  EXPECT_EQ(Member(distinct->nTotalRows), 250);
  distinct->NextPage();
  EXPECT_EQ(Place(*distinct), "2 50,200");
  EXPECT_EQ(Ids(*distinct), (Loaded{50, 249, 200}));
  EXPECT_TRUE(TakeCodes().empty());
}

// A text that is not split pages as a derived table, counted the same way, in the order
// its own ORDER BY gives (which the server keeps in a derived table only under a LIMIT).
TEST_F(PagingTest, AStatementThatIsNotSplitPagesAsADerivedTable) {
  Rows(250);
  // 120 low ids and the 50 ids 1201 to 1250 make 170 rows; descending, page 1 runs 1250 down to 71
  // and page 2, at offset 170 − 100 = 70, runs 100 down to 1.
  const std::string text = "SELECT id FROM t WHERE id <= 120 UNION ALL SELECT id + 1000 FROM t WHERE id > 200 "
                           "ORDER BY id DESC -- newest first";
  // The inner LIMIT is the largest unsigned 64-bit value, so it keeps the derived table's order
  // without dropping any row; the trailing "--" comment is gone from the wrapped text.
  const std::string page = "SELECT * FROM (SELECT id FROM t WHERE id <= 120 UNION ALL SELECT id + 1000 FROM t "
                           "WHERE id > 200 ORDER BY id DESC LIMIT 18446744073709551615) AS t LIMIT ";
  auto q = Open(text.c_str());
  ASSERT_EQ(q->RecCount(), 170);
  TakeSent();
  q->SetPages();
  EXPECT_EQ(Member(q->nTotalRows), 170);
  EXPECT_EQ(Member(q->nMaxPages), 2);
  // The count wraps the whole text as a derived table, since a UNION cannot take a COUNT in place
  // of its columns.
  EXPECT_EQ(TakeSent(), (std::vector<std::string>{"SELECT COUNT(*) FROM (SELECT id FROM t WHERE id <= 120 UNION ALL "
                                                  "SELECT id + 1000 FROM t WHERE id > 200 ORDER BY id DESC) AS t"}));
  EXPECT_EQ(q->cQuery, Value(text)) << "the text stays its own";
  q->Refresh();
  EXPECT_EQ(Ids(*q), (Loaded{1250, 71, 100}));
  q->NextPage();
  EXPECT_EQ(Place(*q), "2 70,100");
  EXPECT_EQ(Ids(*q), (Loaded{100, 1, 100}));
  EXPECT_EQ(TakeSent().back(), page + "70,100");
  // A clause change reloads the current page rather than altering the statement's own text.
  q->SetWhere("id > 5");
  EXPECT_EQ(q->cQuery, Value(text)) << "a clause change keeps the text";
  EXPECT_EQ(Ids(*q), (Loaded{100, 1, 100}));
  q->FirstPage();
  EXPECT_EQ(Ids(*q), (Loaded{1250, 71, 100}));

  // The trailing semicolon is dropped when the text is wrapped, as the page statement below shows.
  auto limited = Open("WITH c AS (SELECT id FROM t) SELECT id FROM c ORDER BY id LIMIT 150;");
  limited->SetPages(60);
  EXPECT_EQ(Member(limited->nTotalRows), 150) << "its own LIMIT bounds the rows";
  limited->LastPage();
  EXPECT_EQ(Place(*limited), "3 90,60");
  EXPECT_EQ(Ids(*limited), (Loaded{91, 150, 60}));
  EXPECT_EQ(TakeSent().back(),
            "SELECT * FROM (WITH c AS (SELECT id FROM t) SELECT id FROM c ORDER BY id LIMIT 150) AS t LIMIT 90,60");

  limited->lPagination = false;
  limited->Refresh();
  EXPECT_EQ(limited->RecCount(), 150) << "paging off: the text itself again";
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(PagingTest, OnChangePageIsCalledWithItsDirectionWhenAPageWasLoaded) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id");
  std::vector<Value> calls;
  // The callback takes one argument, recorded here for each page that was loaded.
  q->bOnChangePage = Closure([&calls](const Args& args) {
    EXPECT_EQ(args.size(), 1u);
    calls.push_back(Arg(args, 1));
    return Value();
  });
  q->NextPage();
  EXPECT_TRUE(calls.empty()) << "paging is off";
  q->SetPages();
  EXPECT_TRUE(calls.empty()) << "SetPages loads nothing";
  const std::vector<std::pair<const char*, void (*)(TKestrelQry&)>> moves = {
      {"next", [](TKestrelQry& p) { p.NextPage(); }},   {"prev", [](TKestrelQry& p) { p.PrevPage(); }},
      {"last", [](TKestrelQry& p) { p.LastPage(); }},   {"first", [](TKestrelQry& p) { p.FirstPage(); }},
      {"to 2", [](TKestrelQry& p) { p.GoToPage(2); }},  {"to 1", [](TKestrelQry& p) { p.GoToPage(1); }},
      {"to 1 again", [](TKestrelQry& p) { p.GoToPage(1); }},
  };
  for (const auto& [label, move] : moves) move(*q);
  // Seven moves yield six values; read in order, forward moves give false and backward moves true,
  // with the repeated move to page 1 adding none.
  EXPECT_EQ(calls, (std::vector<Value>{false, true, false, true, false, true}));
  calls.clear();
  TakeSent();

  // With its second argument false, the move sets the page and recounts but loads no rows and
  // makes no call.
  q->NextPage(2, false);
  EXPECT_EQ(Place(*q), "3 150,100");
  EXPECT_EQ(TakeSent().size(), 1u) << "only the count";
  EXPECT_EQ(Ids(*q), (Loaded{1, 100, 100})) << "not reloaded";
  EXPECT_TRUE(calls.empty());

  Sql("DROP TABLE t");
  q->PrevPage();
  EXPECT_TRUE(calls.empty()) << "the reload failed: no page was loaded";
  // 1146 is the server's code for a missing table, reported once by the count and once by the
  // reload.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{1146, 1146})) << "the count and the reload report";
  EXPECT_EQ(Member(q->nTotalRows), 0);
  EXPECT_EQ(Member(q->nMaxPages), 0);
  // The failed count zeroes the totals, yet the move back from offset 150 still reaches page 2 at
  // 50.
  EXPECT_EQ(Place(*q), "2 50,100") << "a move back does not look at the page count";
}

TEST_F(PagingTest, WithoutSetPagesThePageOperationsDoNothing) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id");
  TakeSent();
  q->NextPage();
  q->PrevPage();
  q->FirstPage();
  q->LastPage();
  q->GoToPage(2);
  EXPECT_TRUE(TakeSent().empty());
  // Before SetPages the LIMIT text is empty and the page members hold no value.
  EXPECT_EQ(q->cLimit, Value(""));
  EXPECT_TRUE(q->nCurrentPage.IsNil());
  EXPECT_TRUE(q->nMaxPages.IsNil());
  EXPECT_EQ(q->RecCount(), 250);
}

TEST_F(PagingTest, TheQuerysOwnLimitComesBackWhenPagingIsSwitchedOff) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id LIMIT 10");
  // The query's own LIMIT is kept apart, so switching paging off can restore it.
  ASSERT_EQ(q->cLimit, Value("10"));
  q->SetPages();
  q->NextPage();
  EXPECT_EQ(Ids(*q), (Loaded{101, 200, 100})) << "the page LIMIT replaces the query's own";
  q->SetWhere("id > 0");
  EXPECT_EQ(q->cLimit, Value("100,100")) << "a clause change keeps the page";
  EXPECT_EQ(Ids(*q), (Loaded{101, 200, 100}));

  q->lPagination = false;
  TakeSent();
  q->NextPage();
  EXPECT_TRUE(TakeSent().empty());
  q->Refresh();
  EXPECT_EQ(q->cLimit, Value("10"));
  EXPECT_EQ(Ids(*q), (Loaded{1, 10, 10}));

  q->SetPages(20);
  q->LastPage();
  // 250 rows in steps of 20 put the last page at offset 230, loading 231 to 250.
  EXPECT_EQ(Ids(*q), (Loaded{231, 250, 20}));
  q->lPagination = false;
  q->SetWhere("id > 5");
  EXPECT_EQ(q->cLimit, Value("10"));
  EXPECT_EQ(Ids(*q), (Loaded{6, 15, 10}));
  q->SetLimit("3");
  // Once paging is off, a LIMIT set by the caller replaces the query's own.
  EXPECT_EQ(Ids(*q), (Loaded{6, 8, 3})) << "the caller's LIMIT holds once paging is off";
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(PagingTest, PagesMoveByName) {
  Rows(250);
  auto q = Open("SELECT id FROM t ORDER BY id");
  // Send calls the methods by name, and a member's name alone reads it, as nMaxPages does below.
  q->Send("SetPages", {50});
  q->Send("GoToPage", {3});
  q->Send("NextPage");
  EXPECT_EQ(Place(*q), "4 150,50");
  EXPECT_EQ(q->Send("nMaxPages"), Value(5));
  q->Send("PrevPage", {2});
  // From page 4 at offset 150, two pages back give offset 50, loading 51 to 100.
  EXPECT_EQ(Ids(*q), (Loaded{51, 100, 50}));
}

}  // namespace
}  // namespace kestrel::testing
