// Hashes: sorted keys, case-insensitive matching, sharing and deep copies.
#include "kestrel/hash.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "kestrel/value.hpp"

namespace kestrel {
namespace {

std::string KeysOf(const Hash& h) {
  std::string out;
  // Each key is followed by one space, so the expected strings end with a trailing space.
  for (const Value& key : h.Keys()) out += key.AsText() + " ";
  return out;
}

TEST(Hash, KeepsKeysSortedByByte) {
  Hash h;
  for (const char* key : {"b", "a", "C", "_name", "aa", "B"}) h.Set(key, key);
  // Keys sort by byte value: upper-case letters (0x41..0x5A), then "_" (0x5F), then lower case. A
  // key sorts before any longer key it prefixes, as "a" does before "aa".
  EXPECT_EQ(KeysOf(h), "B C _name a aa b ");
  EXPECT_EQ(h.Len(), 6u);
  EXPECT_EQ(h.Get("aa"), Value("aa"));
  // A default Hash matches keys by exact case, so "A" finds nothing.
  EXPECT_TRUE(h.Get("A").IsNil());
  std::string walked;
  // Iteration yields key/value pairs in the same sorted order as Keys().
  for (const auto& [key, value] : h) walked += key;
  EXPECT_EQ(walked, "BC_nameaaab");
}

TEST(Hash, CaseInsensitiveKeysKeepTheFirstSpelling) {
  Hash h(true);
  EXPECT_TRUE(h.CaseInsensitive());
  h.Set("Name", 1);
  h.Set("NAME", 2);
  // Later spellings of the same key overwrite the value but keep the key as first stored. After
  // these three calls the only key is "Name" and its value is 3.
  h.Set("name", 3);
  EXPECT_EQ(h.Len(), 1u);
  EXPECT_EQ(KeysOf(h), "Name ");
  EXPECT_EQ(h.Get("nAmE"), Value(3));
  EXPECT_TRUE(h.Has("NAME"));
  EXPECT_TRUE(h.Remove("NAME"));
  EXPECT_TRUE(h.Empty());
}

TEST(Hash, CaseInsensitiveOrderFoldsOnlyAToZ) {
  Hash h(true);
  for (const char* key : {"b", "A", "C", "_x", "\xc3\xa9", "\xc3\x89"}) h.Set(key, 1);
  // Letters sort as lower case (the case fold of text.hpp), so "_" (0x5F) comes before
  // them; other bytes are not folded.
  EXPECT_EQ(KeysOf(h), "_x A b C \xc3\x89 \xc3\xa9 ");
  // Only A-Z are folded, so this key differs from both stored two-byte keys and is not found.
  // Those two keys also stay separate entries, making six in all.
  EXPECT_FALSE(h.Has("\xc3\x8a"));
  EXPECT_EQ(h.Len(), 6u);
}

TEST(Hash, EntriesAreReachedByIndex) {
  Hash h(true);
  for (const char* key : {"_b", "_a", "_c"}) h.Set(key, key);
  struct Case {
    const char* key;
    std::size_t hint;
    std::size_t index;
  };
  // The hint is only a guess at the position. A wrong, out-of-range or npos hint still yields the
  // right index, and a missing key yields npos. "_A" and "_C" match case-insensitively.
  const Case cases[] = {{"_A", Hash::npos, 0}, {"_b", 1, 1}, {"_C", 0, 2}, {"_c", 7, 2}, {"_x", 0, Hash::npos}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(h.IndexOf(c.key, c.hint), c.index);
  }
  EXPECT_EQ(h.KeyAt(1), "_b");
  // Non-const ValueAt returns a writable reference into the table.
  h.ValueAt(1) = 5;
  EXPECT_EQ(h.Get("_B"), Value(5));
  const Hash& view = h;
  EXPECT_EQ(view.ValueAt(2), Value("_c"));
  // With three entries, index 3 is past the end, and const ValueAt throws out_of_range.
  EXPECT_THROW(view.ValueAt(3), std::out_of_range);
  // Put returns the entry's index. "_0" sorts before "_a" because '0' is 0x30, which is below 'a',
  // so it lands at 0 and moves "_b" from index 1 to index 2.
  EXPECT_EQ(h.Put("_0", 1), 0u) << "a new key's index";
  EXPECT_EQ(h.IndexOf("_b"), 2u) << "indexes move when a key is added";
  EXPECT_EQ(h.Put("_b", 6), 2u);
}

// A deferred fill runs once, at the first access to a value through any copy.
TEST(Hash, DeferredValuesAreFilledAtTheFirstAccess) {
  struct Counter : Hash::Filler {
    int calls = 0;
    void Fill(Hash& hash) override {
      ++calls;
      // Writing the call count into "_a" makes the value read back show how many times filling
      // ran.
      hash.Set("_a", calls);
    }
  };
  struct Case {
    const char* name;
    bool (*access)(const Hash&);  // true when it reads a value
  };
  const Case cases[] = {
      {"Get", [](const Hash& h) { return h.Get("_a") == Value(1); }},
      {"Find", [](const Hash& h) { return h.Find("_A") != nullptr; }},
      {"ValueAt", [](const Hash& h) { return h.ValueAt(0) == Value(1); }},
      {"iteration", [](const Hash& h) { return h.begin()->second == Value(1); }},
      {"DeepCopy", [](const Hash& h) { return h.DeepCopy().Get("_a") == Value(1); }},
      {"entries", [](const Hash& h) { return h.entries().front().second == Value(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hash h(true);
    h.Set("_a", 0);
    Counter counter;
    h.Defer(&counter);
    // The copy shares the table with h. Filling through the copy therefore also clears h's pending
    // fill and makes h's "_a" read 1.
    const Hash copy = h;
    // Key-only queries (Has, Len, IndexOf and Keys) answer without running the fill.
    EXPECT_TRUE(copy.Has("_a") && copy.Len() == 1 && copy.IndexOf("_a") == 0 && copy.Keys().Len() == 1);
    EXPECT_EQ(counter.calls, 0) << "keys alone fill nothing";
    EXPECT_TRUE(c.access(copy));
    EXPECT_FALSE(h.Deferred());
    EXPECT_EQ(h.Get("_a"), Value(1));
    EXPECT_EQ(counter.calls, 1);
  }
  Hash h;
  h.Set("_a", 0);
  Counter counter;
  h.Defer(&counter);
  // A write to a deferred hash runs the fill first, so "_a" becomes 1 before "_b" is added.
  h.Set("_b", 2);
  EXPECT_EQ(h.Get("_a"), Value(1)) << "a write fills first";
  h.Defer(&counter);
  // Cancel drops the pending fill without running it, so "_a" stays 1 and the count stays 1.
  h.Cancel();
  EXPECT_EQ(h.Get("_a"), Value(1));
  h.Defer(&counter);
  // Resolve runs the pending fill at once, which takes the count to 2.
  h.Resolve();
  EXPECT_EQ(counter.calls, 2);
}

TEST(Hash, FindsRemovesAndClears) {
  Hash h;
  h.Set("a", 1);
  // Find returns a pointer to the stored value, so writing through it changes the entry. A missing
  // key gives nullptr.
  Value* found = h.Find("a");
  ASSERT_NE(found, nullptr);
  *found = 5;
  EXPECT_EQ(h.Get("a"), Value(5));
  EXPECT_EQ(h.Find("b"), nullptr);
  EXPECT_FALSE(h.Remove("b"));
  EXPECT_TRUE(h.Remove("a"));
  EXPECT_FALSE(h.Has("a"));
  h.Set("x", 1);
  h.Set("y", 2);
  h.Clear();
  EXPECT_TRUE(h.Empty());
}

TEST(Hash, CopiesShareTheTable) {
  Hash h;
  // Copying a Hash shares its table, and so does taking it back out of a Value with AsHash. A
  // write through any of these handles is seen by all of them.
  Hash alias = h;
  alias.Set("k", 1);
  EXPECT_EQ(h.Get("k"), Value(1));
  EXPECT_EQ(h, alias);
  const Value held(h);
  Hash fromValue = held.AsHash();
  fromValue.Set("j", 2);
  EXPECT_EQ(h.Len(), 2u);
}

TEST(Hash, DeepCopySharesNothingChangeable) {
  Array list{1, 2};
  Hash inner;
  inner.Set("x", 1);
  Array nestedInArray{Array{7}};
  Hash h(true);
  h.Set("List", list);
  h.Set("Inner", inner);
  h.Set("Nested", nestedInArray);
  h.Set("Text", "abc");

  Hash copy = h.DeepCopy();
  EXPECT_TRUE(copy.CaseInsensitive());
  // The deep copy compares unequal to h despite holding equal entries, while the alias above
  // compares equal. The copy also keeps h's case-insensitivity and key spellings.
  EXPECT_NE(copy, h);
  EXPECT_EQ(KeysOf(copy), "Inner List Nested Text ");

  list.Append(3);
  inner.Set("y", 2);
  // Element [1] is the inner Array{7}. Appending to it here shows the deep copy holds its own
  // nested array, which keeps a length of 1.
  Array deep = nestedInArray[1].AsArray();
  deep.Append(8);
  h.Set("Text", "changed");
  // The lower-case lookups succeed because the copy is case-insensitive.
  EXPECT_EQ(copy.Get("list").AsArray().Len(), 2u);
  EXPECT_EQ(copy.Get("inner").AsHash().Len(), 1u);
  EXPECT_EQ(copy.Get("nested").AsArray()[1].AsArray().Len(), 1u);
  EXPECT_EQ(copy.Get("text"), Value("abc"));

  copy.Set("New", 1);
  Array copiedList = copy.Get("list").AsArray();
  copiedList.Append(4);
  EXPECT_FALSE(h.Has("New"));
  // The list holds 3 elements, from the single Append above. The 4 appended through the copy went
  // to the copy's own array.
  EXPECT_EQ(list.Len(), 3u);
}

}  // namespace
}  // namespace kestrel
