// Row search over a stored result: MYSEEK2, MYLOCATE and MYFIND.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

// The first record in [start, end] of `values` whose value is `key`, by a scan.
std::int64_t ScanFor(const std::vector<Value>& values, const Value& key, const Value& start, const Value& end) {
  const std::int64_t from = start.IsNumber() ? start.AsNumber().AsInt() : 1;
  const std::int64_t to = end.IsNumber() ? end.AsNumber().AsInt() : static_cast<std::int64_t>(values.size());
  for (std::int64_t r = from; r <= to; ++r) {
    const Value& value = values[static_cast<std::size_t>(r - 1)];
    if (value.IsText() && !key.AsText().empty() && value == key) return r;
  }
  return std::int64_t{0};
}

// A fixture whose table `t` holds one or two columns of texts, in the order given
// (binary collation, so the server's order is the byte order the searches assume).
class RowSearch : public BindingTest {
 protected:
  // Stores "SELECT a FROM t ORDER BY id" over rows holding `values` in this order (nil for
  // NULL).
  Handle Column(const std::vector<Value>& values) {
    Sql("DROP TABLE IF EXISTS t; CREATE TABLE t (id INT PRIMARY KEY, a VARBINARY(20) NULL, b VARBINARY(20) NULL)");
    std::string insert;
    for (std::size_t i = 0; i < values.size(); ++i) {
      insert += (i == 0 ? "INSERT INTO t VALUES " : ", ") + Row(i, values[i], Value());
    }
    if (!values.empty()) Run(insert);
    return Store("SELECT a FROM t ORDER BY id");
  }
  // Stores "SELECT a, b FROM t ORDER BY id" over the given pairs.
  Handle Pairs(const std::vector<std::pair<Value, Value>>& pairs) {
    Sql("DROP TABLE IF EXISTS t; CREATE TABLE t (id INT PRIMARY KEY, a VARBINARY(20) NULL, b VARBINARY(20) NULL)");
    for (std::size_t i = 0; i < pairs.size(); ++i) Insert(i, pairs[i].first, pairs[i].second);
    return Store("SELECT a, b FROM t ORDER BY id");
  }
  // MYSEEK2 of every key over `rows` stored ascending and then descending finds, within
  // each of `ranges` (record numbers, nil for the default), the row that a scan finds.
  void ExpectSeeksFindWhatAScanFinds(const std::vector<Value>& rows, const std::vector<Value>& keys,
                                     const std::vector<std::pair<Value, Value>>& ranges) {
    const Handle ascending = Column(rows);
    const Handle descending = Store("SELECT a FROM t ORDER BY id DESC");
    const std::vector<Value> reversed(rows.rbegin(), rows.rend());
    const auto bound = [](const Value& v) { return v.IsNumber() ? std::to_string(v.AsNumber().AsInt()) : "-"; };
    for (const Value& key : keys) {
      for (const auto& [start, end] : ranges) {
        SCOPED_TRACE(key.AsText() + " in " + bound(start) + ".." + bound(end));
        EXPECT_EQ(MYSEEK2(ascending, 1, key, start, end, false, false), ScanFor(rows, key, start, end));
        EXPECT_EQ(MYSEEK2(descending, 1, key, start, end, false, true), ScanFor(reversed, key, start, end));
      }
    }
  }

 private:
  static std::string Literal(const Value& value) {
    return value.IsNil() ? "NULL" : "'" + VAL2ESCAPE(value) + "'";
  }
  static std::string Row(std::size_t id, const Value& a, const Value& b) {
    return "(" + std::to_string(id) + ", " + Literal(a) + ", " + Literal(b) + ")";
  }
  void Run(const std::string& insert) {
    ASSERT_EQ(MYSQLQUERY(mysql, insert, static_cast<int>(insert.size())), 0) << MYSQLERROR(mysql);
  }
  void Insert(std::size_t id, const Value& a, const Value& b) { Run("INSERT INTO t VALUES " + Row(id, a, b)); }
};

struct SeekCase {
  std::vector<Value> rows;
  Value key;
  Value start;
  Value end;
  bool soft;
  bool descending;
  std::int64_t found;
};

TEST_F(RowSearch, Seek) {
  const std::vector<Value> abbc = {"a", "b", "b", "c"};
  const std::vector<Value> cbba = {"c", "b", "b", "a"};
  const std::vector<SeekCase> cases = {
      {abbc, "b", {}, {}, false, false, 2},
      {abbc, "c", {}, {}, false, false, 4},
      {abbc, "bz", {}, {}, false, false, 0},
      {abbc, "a", {}, {}, false, false, 1},
      {abbc, "B", {}, {}, false, false, 0},
      {abbc, "B", {}, {}, true, false, 2},
      {{"abc", "abd", "b"}, "AB", {}, {}, true, false, 1},
      {{"abc", "abd", "b"}, "ab", {}, {}, false, false, 0},
      {cbba, "b", {}, {}, false, true, 2},
      {cbba, "bb", {}, {}, false, true, 0},
      {cbba, "a", {}, {}, false, true, 4},
      {abbc, "b", 3, {}, false, false, 3},
      {abbc, "a", 3, {}, false, false, 0},
      {abbc, "b", {}, 1, false, false, 0},
      {abbc, "a", 0, {}, false, false, 1},
      {abbc, "a", -5, {}, false, false, 1},
      {abbc, "c", {}, 99, false, false, 4},
      {abbc, "a", 4, 2, false, false, 0},
      {abbc, "a", 9, {}, false, false, 0},
      {abbc, "c", "2", "3", false, false, 4},  // texts are no numbers: the whole range
      {{Value(), "", "a", "b"}, "", {}, {}, true, false, 3},
      {{Value(), "", "a", "b"}, "", {}, {}, false, false, 0},
      {{"a", "b", "b", "c"}, 42, {}, {}, true, false, 1},  // a key that is no text is ""
      {{"a", std::string("b\0z", 3), "c"}, "b", {}, {}, false, false, 2},
      {{"a", "b", "c"}, std::string("b\0q", 3), {}, {}, false, false, 2},
      // A beginning is as long as the whole key, its bytes after a NUL included.
      {{"a", "bcd", "c"}, std::string("b\0q", 3), {}, {}, true, false, 0},
      {{"a", std::string("b\0x", 3), "c"}, std::string("b\0q", 3), {}, {}, true, false, 2},
      {{}, "a", {}, {}, false, false, 0},
      // Values and keys past eight bytes, beginnings of each other, bytes above 0x7F.
      {{"abcdefgh1", "abcdefgh2", "abcdefgh3"}, "abcdefgh2", {}, {}, false, false, 2},
      {{"abcdefgh", "abcdefgh2", "abcdefgi"}, "abcdefgh", {}, {}, false, false, 1},
      {{"abcdefgh", "abcdefgh2", "abcdefgi"}, "abcdefgh2", {}, {}, false, false, 2},
      {{"abcdefgh", "abcdefgh2", "abcdefgi"}, "abcdefgh1", {}, {}, false, false, 0},
      {{"abcdefgh", "abcdefgh2", "abcdefgi"}, "ABCDEFGH2", {}, {}, true, false, 2},
      {{"ab", "abc", "abd"}, "abc", {}, {}, false, false, 2},
      {{"a", "z", "\u00e9", "\u00fc"}, "\u00e9", {}, {}, false, false, 3},
      {{"a", "z", "\u00e9", "\u00fc"}, "\u00fc", {}, {}, false, false, 4},
      {{std::string("\0a", 2), "b"}, "", {}, {}, false, false, 1}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const SeekCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const Handle result = Column(c.rows);
    EXPECT_EQ(MYSEEK2(result, 1, c.key, c.start, c.end, c.soft, c.descending), c.found);
  }
}

// A whole-value seek over many rows narrows its range through sampled prefixes first: it
// finds what a scan of the range finds, in either order, for short keys, for keys that
// share their first eight bytes with a run of rows, and for ranges that start or end
// anywhere among the samples.
TEST_F(RowSearch, SeekOverManyRowsFindsWhatAScanFinds) {
  std::vector<Value> rows = {Value(), Value(), Value()};
  for (int i = 1; i <= 60; ++i) {
    const std::string key = (i < 10 ? "000" : "00") + std::to_string(i);
    rows.insert(rows.end(), {key, key});
  }
  rows.push_back("ABCDEFGH");
  for (char tail = 'A'; tail <= 'Z'; ++tail) rows.insert(rows.end(), 3, std::string("ABCDEFGH") + tail);
  rows.push_back("zz");
  std::vector<Value> keys(rows.begin() + 3, rows.end());
  for (const char* absent : {"0000", "0061", "0030x", "ABCDEFG", "ABCDEFGHAA", "ABCDEFGHZZ", "zzz", ""})
    keys.push_back(absent);
  ExpectSeeksFindWhatAScanFinds(rows, keys, {{{}, {}}, {5, 150}, {33, 64}, {65, 65}, {100, {}}, {2, 33}});
}

// Over thousands of rows the halving passes through two levels of samples (every 32nd row,
// and every 32nd of those): keys of runs that straddle either kind of boundary, and
// ranges that start or end inside either kind of stretch, are found where a scan finds
// them, for keys that the first eight bytes decide and for longer ones.
TEST_F(RowSearch, SeekOverThousandsOfRowsFindsWhatAScanFinds) {
  for (const std::string prefix : {"", "row key "}) {
    std::vector<Value> rows = {Value(), Value(), Value()};
    std::vector<Value> keys = {prefix + "00000", prefix + "9", prefix + "01000x", ""};
    for (int i = 0; i < 1400; ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "%05d", i * 2 + 1);
      const Value key = prefix + number;
      rows.insert(rows.end(), static_cast<std::size_t>(1 + i % 3), key);
      keys.push_back(key);
      std::snprintf(number, sizeof number, "%05d", i * 2);
      keys.push_back(prefix + number);  // absent: between two keys
    }
    SCOPED_TRACE("keys \"" + prefix + "...\"");
    ExpectSeeksFindWhatAScanFinds(rows, keys,
                                  {{{}, {}}, {1000, 2100}, {1025, 2049}, {2050, {}}, {33, 1057}, {2780, 2790}});
  }
}

TEST_F(RowSearch, SeekBadColumnOrNoResultFindsNothing) {
  const Handle result = Column({"a", "b"});
  for (const Value& column : {Value(0), Value(2), Value(-1), Value(1000), Value()})
    EXPECT_EQ(MYSEEK2(result, column, "a"), 0);
  EXPECT_EQ(MYSEEK2(Handle(), 1, "a"), 0);
  EXPECT_EQ(MYSEEK2(mysql, 1, "a"), 0);
  EXPECT_EQ(MYLOCATE(result, Array{1, 5}, Array{"a", "a"}), 0);
  EXPECT_EQ(MYFIND(result, Array{0}, Array{"a"}), 0);
  EXPECT_EQ(MYFIND(result, 1, Array{"a"}), 0);
  EXPECT_EQ(MYFIND(result, Array{1}, "a"), 0);
  EXPECT_EQ(MYFIND(Value(), Array{1}, Array{"a"}), 0);
}

struct ColumnsCase {
  std::vector<std::pair<Value, Value>> rows;
  Array fields;
  Array keys;
  Value start;
  Value end;
  bool noCase;
  std::int64_t located;  // MYLOCATE
  std::int64_t found;    // MYFIND
};

TEST_F(RowSearch, LocateAndFind) {
  const std::vector<std::pair<Value, Value>> sorted = {{"1", "x"}, {"1", "y"}, {"2", "x"}};
  const std::vector<ColumnsCase> cases = {
      {sorted, {1, 2}, {"1", "y"}, {}, {}, false, 2, 2},
      {sorted, {1, 2}, {"2", "x"}, {}, {}, false, 3, 3},
      {sorted, {1, 2}, {"3", "x"}, {}, {}, false, 0, 0},
      {sorted, {1}, {"1"}, {}, {}, false, 1, 1},
      {sorted, {1}, {"1"}, 2, {}, false, 2, 2},
      {sorted, {1, 2}, {"2", "x"}, -3, 99, false, 3, 3},
      {sorted, {1, 2}, {"2"}, {}, {}, false, 3, 3},  // a missing key is the empty key
      {sorted, {}, {}, {}, {}, false, 0, 0},        // nothing compared: never a match
      {{{"abcdef", "q"}}, {1}, {"ABC"}, {}, {}, true, 1, 1},
      {{{"abcdef", "q"}}, {1}, {"ABC"}, {}, {}, false, 0, 0},
      {{{"a", "b"}, {Value(), "k"}, {Value(), Value()}}, {1, 2}, {"z", "k"}, {}, {}, false, 2, 2},
      {{{Value(), Value()}, {"x", "y"}}, {1, 2}, {"", ""}, {}, {}, false, 2, 2},
      {{{Value(), "a"}, {"", "b"}}, {1}, {""}, {}, {}, false, 2, 2},
      {{{"abc", "q"}}, {1}, {std::string("ab\0z", 4)}, {}, {}, false, 0, 0},
      {{{std::string("ab\0c", 4), "q"}}, {1}, {std::string("ab\0z", 4)}, {}, {}, false, 1, 1}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ColumnsCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const Handle result = Pairs(c.rows);
    EXPECT_EQ(MYLOCATE(result, c.fields, c.keys, c.start, c.end, c.noCase), c.located);
    EXPECT_EQ(MYFIND(result, c.fields, c.keys, c.start, c.end, c.noCase), c.found);
  }
}

TEST_F(RowSearch, SearchesLeaveRowsReadableBySeek) {
  const Handle result = Column({"a", "b", "c", "d", "e"});
  EXPECT_EQ(MYSEEK2(result, 1, "d"), 4);
  MYSQLDATASEEK(result, 1);
  EXPECT_EQ(MYSQLFETCHROW(result)[1], Value("b"));
}

}  // namespace
}  // namespace kestrel::testing
