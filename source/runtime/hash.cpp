/*
 * Implements a string-keyed map as a vector of entries sorted by key. Lookups binary-search with
 * CompareTexts, case-insensitively when the hash was built that way. Copies of a Hash share one
 * Data, so a change through one copy shows in all; DeepCopy gives an independent one. A deferred
 * Filler runs once, on the first Find, Put, Remove, ValueAt, DeepCopy or iteration. Put returns
 * the index where the entry landed, and IndexOf takes that index as a hint to skip the search.
 */
#include "kestrel/hash.hpp"

#include <algorithm>

#include "kestrel/text.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

namespace {
// Declared ahead because arrays and hashes nest; DeepCopyArray and DeepCopyValue call each other
// to copy to any depth.
Value DeepCopyValue(const Value& value);

Array DeepCopyArray(const Array& array) {
  Array::Items items;
  items.reserve(array.Len());
  for (const Value& v : array) items.push_back(DeepCopyValue(v));
  return Array::FromItems(std::move(items));
}

Value DeepCopyValue(const Value& value) {
  if (value.IsArray()) return DeepCopyArray(value.AsArray());
  if (value.IsHash()) return value.AsHash().DeepCopy();
  return value;
}
}  // namespace

struct Hash::Data {
  bool caseInsensitive;
  Entries entries;
  Filler* filler = nullptr;  // a deferred fill of the values

  // lower_bound gives the first entry not below the key, which is correct only while entries stay
  // sorted under this same comparison.
  Entries::iterator LowerBound(std::string_view key) {
    return std::lower_bound(entries.begin(), entries.end(), key, [this](const Entry& e, std::string_view k) {
      return CompareTexts(e.first, k, caseInsensitive) < 0;
    });
  }
  bool Matches(Entries::iterator it, std::string_view key) const {
    return it != entries.end() && CompareTexts(it->first, key, caseInsensitive) == 0;
  }
};

Hash::Hash(bool caseInsensitive) : data_(std::make_shared<Data>(Data{caseInsensitive, {}})) {}

void Hash::Defer(Filler* filler) { data_->filler = filler; }
bool Hash::Deferred() const { return data_->filler != nullptr; }
void Hash::Cancel() { data_->filler = nullptr; }

void Hash::Resolve() const {
  // The filler is cleared before Fill runs, so calls such as Put made by the filler do not resolve
  // again and recurse.
  if (Filler* filler = std::exchange(data_->filler, nullptr)) {
    // Fill needs a mutable Hash; this copy shares the same Data, so the fill lands in this hash
    // even when called from a const method.
    Hash self = *this;
    filler->Fill(self);
  }
}

bool Hash::CaseInsensitive() const { return data_->caseInsensitive; }
// Does not resolve, so a deferred hash counts only the entries present so far.
std::size_t Hash::Len() const { return data_->entries.size(); }

Value* Hash::Find(std::string_view key) {
  Resolve();
  auto it = data_->LowerBound(key);
  return data_->Matches(it, key) ? &it->second : nullptr;
}

const Value* Hash::Find(std::string_view key) const {
  Resolve();
  auto it = data_->LowerBound(key);
  return data_->Matches(it, key) ? &it->second : nullptr;
}

const Value& Hash::Get(std::string_view key) const {
  const Value* v = Find(key);
  return v ? *v : Nil();
}

void Hash::Set(std::string_view key, Value value) { Put(key, std::move(value)); }

std::size_t Hash::Put(std::string_view key, Value value) {
  Resolve();
  auto it = data_->LowerBound(key);
  if (data_->Matches(it, key)) {
    it->second = std::move(value);
  } else {
    // Inserting at the lower bound keeps the order. For example, with keys "a" and "c", Put("b")
    // inserts at index 1 and returns 1.
    it = data_->entries.emplace(it, std::string(key), std::move(value));
  }
  return static_cast<std::size_t>(it - data_->entries.begin());
}

std::size_t Hash::IndexOf(std::string_view key, std::size_t hint) const {
  Entries& entries = data_->entries;
  // The hint is checked first; IndexOf does not resolve a pending fill.
  if (hint < entries.size() && CompareTexts(entries[hint].first, key, data_->caseInsensitive) == 0) return hint;
  auto it = data_->LowerBound(key);
  return data_->Matches(it, key) ? static_cast<std::size_t>(it - entries.begin()) : npos;
}

// Does not resolve, and at() throws std::out_of_range for an index past the end.
const std::string& Hash::KeyAt(std::size_t index) const { return data_->entries.at(index).first; }
const Value& Hash::ValueAt(std::size_t index) const {
  Resolve();
  return data_->entries.at(index).second;
}
Value& Hash::ValueAt(std::size_t index) {
  Resolve();
  return data_->entries.at(index).second;
}

bool Hash::Remove(std::string_view key) {
  Resolve();
  auto it = data_->LowerBound(key);
  if (!data_->Matches(it, key)) return false;
  data_->entries.erase(it);
  return true;
}

void Hash::Clear() {
  // A pending filler is dropped without running, so the cleared hash stays empty.
  Cancel();
  data_->entries.clear();
}

Array Hash::Keys() const {
  Array keys;
  // Reads the keys without resolving a pending fill.
  keys.items().reserve(Len());
  for (const Entry& e : data_->entries) keys.Append(e.first);
  return keys;
}

Hash Hash::DeepCopy() const {
  Resolve();
  Hash copy(data_->caseInsensitive);
  copy.data_->entries.reserve(Len());
  for (const Entry& e : data_->entries) copy.data_->entries.emplace_back(e.first, DeepCopyValue(e.second));
  return copy;
}

const Hash::Entries& Hash::entries() const {
  Resolve();
  return data_->entries;
}
Hash::Entries::iterator Hash::begin() {
  Resolve();
  return data_->entries.begin();
}
Hash::Entries::iterator Hash::end() {
  Resolve();
  return data_->entries.end();
}
Hash::Entries::const_iterator Hash::begin() const {
  Resolve();
  return data_->entries.cbegin();
}
Hash::Entries::const_iterator Hash::end() const {
  Resolve();
  return data_->entries.cend();
}

}  // namespace kestrel
