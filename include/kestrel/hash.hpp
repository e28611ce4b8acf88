// Hash: the hash kind of a dynamic value.
//
// A table of text keys to values, kept sorted by key and shared by reference: copying a
// Hash copies the reference. A hash made case-insensitive matches and orders its keys
// without regard to the letters A to Z being upper or lower case, through the case fold of
// text.hpp (other bytes compare as they are, so "_" sorts before the letters); a key keeps
// the spelling of its first insertion.
//
// Lookups are O(log n); the keys live in one sorted vector.
//
// Deferred values: the owner of a hash may defer filling its values (Defer) to the first
// time anyone reads or writes them; every access through any copy of the hash sees the
// values filled, so a deferral is invisible except for when the work is done.
// Not thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

class Value;
class Array;

class Hash {
 public:
  using Entry = std::pair<std::string, Value>;
  using Entries = std::vector<Entry>;

  // Fills the values of a hash whose fill was deferred.
  class Filler {
   public:
    // Writes the values `hash` must hold (its keys stand already). Called at most once
    // per Defer, with the deferral already dropped, so `hash` may be used freely.
    virtual void Fill(Hash& hash) = 0;

   protected:
    ~Filler() = default;
  };

  // A new empty hash; `caseInsensitive` fixes how it matches keys for its whole life.
  explicit Hash(bool caseInsensitive = false);

  bool CaseInsensitive() const;
  std::size_t Len() const;
  bool Empty() const { return Len() == 0; }

  // The value under `key`, or nullptr. The pointer lives until the hash next changes.
  Value* Find(std::string_view key);
  const Value* Find(std::string_view key) const;

  // The value under `key`, or nil.
  const Value& Get(std::string_view key) const;

  bool Has(std::string_view key) const { return IndexOf(key) != npos; }

  // Sets `key` to `value`, adding the key when it is new.
  void Set(std::string_view key, Value value);

  // Removes `key`; false when it was not there.
  bool Remove(std::string_view key);

  // Removes every entry.
  void Clear();

  // The keys in order.
  Array Keys() const;

  // Index access. Entries are numbered from 0 to Len() - 1 in key order; an index stays
  // the entry's until a key is added or removed.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The index of `key`'s entry; npos when the hash lacks the key. With a `hint`, the entry
  // at that index is tried first (O(1) when it holds the key), so a caller that remembers
  // an index finds the entry again without a search.
  std::size_t IndexOf(std::string_view key, std::size_t hint = npos) const;

  // The key and the value of entry `index`. REQUIRES: index < Len() (std::out_of_range).
  const std::string& KeyAt(std::size_t index) const;
  const Value& ValueAt(std::size_t index) const;
  Value& ValueAt(std::size_t index);

  // Sets `key` to `value` as Set does and returns the index of its entry.
  std::size_t Put(std::string_view key, Value value);

  // A new hash with the same case rule and deep copies of the values: nested arrays and
  // hashes are copied too, so the copy shares nothing changeable with this hash.
  Hash DeepCopy() const;

  // The entries, in key order.
  const Entries& entries() const;
  Entries::iterator begin();
  Entries::iterator end();
  Entries::const_iterator begin() const;
  Entries::const_iterator end() const;

  // Defers filling the values to `filler`: the next access to a value through any copy of
  // the hash (a lookup, a write, an iteration, a copy, entries(); not Len, Has, Keys,
  // IndexOf or KeyAt, which read only keys) first calls `filler->Fill`. A later Defer
  // replaces an earlier one. REQUIRES: `filler` outlives the deferral, or the owner
  // calls Resolve or Cancel before it goes.
  void Defer(Filler* filler);
  // True while a fill is deferred.
  bool Deferred() const;
  // Runs a deferred fill now (nothing when none is deferred).
  void Resolve() const;
  // Drops a deferred fill without running it.
  void Cancel();

  // How many Hash values share these entries.
  long UseCount() const { return data_.use_count(); }

  // Same shared hash.
  friend bool operator==(const Hash& a, const Hash& b) { return a.data_ == b.data_; }

 private:
  struct Data;
  std::shared_ptr<Data> data_;
};

}  // namespace kestrel
