// Arrays: 1-based, shared by reference, deleting keeps the length.
#include "kestrel/array.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "kestrel/value.hpp"

namespace kestrel {
namespace {

// Builds a fresh array, so each case gets its own elements and shares them with no other case.
Array Numbers(std::initializer_list<int> numbers) {
  Array a;
  for (int n : numbers) a.Append(n);
  return a;
}

// The elements as text, "nil" for nil, to compare whole arrays at once.
std::string Show(const Array& a) {
  std::string out;
  // Every element must be nil or a number, since anything else goes through AsNumber; the space
  // after each element is why every expected text ends in one.
  for (const Value& v : a) out += (v.IsNil() ? "nil" : std::to_string(v.AsNumber().AsInt())) + " ";
  return out;
}

TEST(Array, IsOneBased) {
  const Array a = Numbers({10, 20, 30});
  EXPECT_EQ(a.Len(), 3u);
  EXPECT_EQ(a[1], Value(10));
  EXPECT_EQ(a[3], Value(30));
  // Indexing throws outside 1..Len, while At below returns nil for the same positions, a negative
  // one included.
  EXPECT_THROW(a[0], std::out_of_range);
  EXPECT_THROW(a[4], std::out_of_range);
  EXPECT_EQ(a.At(2), Value(20));
  EXPECT_TRUE(a.At(0).IsNil());
  EXPECT_TRUE(a.At(4).IsNil());
  EXPECT_TRUE(a.At(-1).IsNil());
}

TEST(Array, DeleteShiftsLeftAndKeepsTheLength) {
  struct Case {
    std::size_t index;
    const char* after;
  };
  // Deleting at 1 moves 2, 3 and 4 down one place and puts nil in the freed last slot; an index of
  // 0 or past the end (5 here) leaves the elements as they were.
  const Case cases[] = {
      {1, "2 3 4 nil "}, {2, "1 3 4 nil "}, {4, "1 2 3 nil "}, {0, "1 2 3 4 "}, {5, "1 2 3 4 "},
  };
  for (const Case& c : cases) {
    Array a = Numbers({1, 2, 3, 4});
    a.Delete(c.index);
    EXPECT_EQ(Show(a), c.after) << c.index;
    EXPECT_EQ(a.Len(), 4u);
  }
  // Each deletion at 1 drops the first element and adds a nil at the end: 1 2 3 becomes 2 3 nil,
  // then 3 nil nil.
  Array twice = Numbers({1, 2, 3});
  twice.Delete(1);
  twice.Delete(1);
  EXPECT_EQ(Show(twice), "3 nil nil ");
  Array empty;
  empty.Delete(1);
  EXPECT_EQ(empty.Len(), 0u);
}

TEST(Array, ResizeGrowsWithNilsAndShrinks) {
  Array a = Numbers({1, 2});
  a.Resize(4);
  EXPECT_EQ(Show(a), "1 2 nil nil ");
  a.Resize(1);
  EXPECT_EQ(Show(a), "1 ");
  a.Resize(0);
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(Show(Array::OfLength(2)), "nil nil ");
}

TEST(Array, CopiesShareTheElements) {
  Array a = Numbers({1});
  // A copy holds the same elements, so a write through b shows in a and the two compare equal.
  Array b = a;
  b.Append(2);
  b[1] = 9;
  EXPECT_EQ(Show(a), "9 2 ");
  EXPECT_EQ(a, b);

  // Elements reached through a Value, and an array held as an element of another, are shared the
  // same way.
  const Value held(a);
  Array fromValue = held.AsArray();
  fromValue.Append(3);
  EXPECT_EQ(a.Len(), 3u);

  Array inner = Numbers({5});
  Array outer;
  outer.Append(inner);
  inner.Append(6);
  EXPECT_EQ(outer[1].AsArray().Len(), 2u);
}

// The holders of an array are counted through every kind of copy, move and assignment, and
// the elements go with the last holder (the sanitizer build sees a leak or a double free).
TEST(Array, CountsItsHoldersThroughCopiesMovesAndAssignments) {
  Array a = Numbers({1, 2});
  EXPECT_EQ(a.UseCount(), 1);
  {
    Array copy = a;
    Array assigned;
    assigned = a;
    EXPECT_EQ(a.UseCount(), 3);
    Array moved = std::move(copy);
    EXPECT_EQ(a.UseCount(), 3) << "a move takes its holder's place";
    EXPECT_EQ(copy.UseCount(), 0) << "a moved-from array holds nothing";
    assigned = std::move(moved);
    EXPECT_EQ(a.UseCount(), 2) << "the elements assigned over are let go of";
    const Array& self = assigned;
    assigned = self;
    EXPECT_EQ(a.UseCount(), 2) << "an assignment to itself changes nothing";
    EXPECT_EQ(Show(assigned), "1 2 ");
  }
  EXPECT_EQ(a.UseCount(), 1);

  // The inner array is appended twice, so it has two holders; the Value made below is the outer
  // array's second holder and keeps its elements alive after nested is emptied.
  Array nested;
  nested.Append(Numbers({3}));
  nested.Append(nested[1]);
  const Value held(nested);
  EXPECT_EQ(nested.UseCount(), 2);
  EXPECT_EQ(nested[1].AsArray().UseCount(), 2);
  nested = Array();
  EXPECT_EQ(held.AsArray().UseCount(), 1);
  EXPECT_EQ(Show(held.AsArray()[2].AsArray()), "3 ");
}

TEST(Array, CloneCopiesTheTopLevelOnly) {
  Array inner = Numbers({5});
  Array a = Numbers({1});
  a.Append(inner);
  Array clone = a.Clone();
  // A clone compares unequal to its source and has its own slots, but an array inside it is the
  // one inner still holds.
  EXPECT_NE(clone, a);
  clone[1] = 7;
  EXPECT_EQ(a[1], Value(1));
  Array nested = clone[2].AsArray();
  nested.Append(6);
  EXPECT_EQ(inner.Len(), 2u);
}

TEST(Array, BuildsFromItems) {
  Array a = Array::FromItems({Value(1), Value("x")});
  EXPECT_EQ(a.Len(), 2u);
  EXPECT_EQ(a[2], Value("x"));
  // A brace list builds an array too, with Value() giving a nil element.
  const Array listed{Value(), 2};
  EXPECT_TRUE(listed[1].IsNil());
}

TEST(Array, DeferredElementsAreFilledAtTheFirstAccess) {
  struct Counter : Array::Filler {
    int calls = 0;
    void Fill(Array& array) override {
      ++calls;
      array[1] = calls;
    }
  };
  struct Case {
    const char* name;
    bool (*access)(const Array&);  // true when it reads the filled element
  };
  // Each case reads the array through a copy in one way; every one must run the filler, which
  // writes the count of its calls into element 1.
  const Case cases[] = {
      {"index", [](const Array& a) { return a[1] == Value(1); }},
      {"At", [](const Array& a) { return a.At(1) == Value(1); }},
      {"iteration", [](const Array& a) { return *a.begin() == Value(1); }},
      {"items", [](const Array& a) { return a.items().front() == Value(1); }},
      {"Clone", [](const Array& a) { return a.Clone()[1] == Value(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Array a = Array::OfLength(2);
    Counter counter;
    a.Defer(&counter);
    const Array copy = a;
    EXPECT_EQ(copy.Len(), 2u);
    EXPECT_EQ(counter.calls, 0) << "the length alone fills nothing";
    EXPECT_TRUE(c.access(copy)) << "a copy sees the fill";
    EXPECT_FALSE(a.Deferred());
    EXPECT_EQ(a[1], Value(1));
    EXPECT_EQ(counter.calls, 1);
  }
  // Appending to a deferred array runs the filler before the write, so element 1 is filled and the
  // 5 lands at position 2.
  Array a = Array::OfLength(1);
  Counter counter;
  a.Defer(&counter);
  a.Append(5);
  EXPECT_EQ(a[1], Value(1)) << "a write fills first";
  EXPECT_EQ(a.Len(), 2u);
  a.Defer(&counter);
  // Cancel drops the filler without running it, leaving calls at 1, while Resolve runs it at once
  // and brings calls to 2.
  a.Cancel();
  EXPECT_EQ(a[1], Value(1));
  a.Defer(&counter);
  a.Resolve();
  EXPECT_EQ(counter.calls, 2);
}

}  // namespace
}  // namespace kestrel
