// Array: the array kind of a dynamic value.
//
// A 1-based, growable list of values shared by reference: copying an Array copies the
// reference, so every copy sees the same elements. Deleting an element shifts the rest
// left and leaves a nil in the last slot; the length changes only by appending or by
// `Resize`. Index arguments out of 1..Len() are a programming error for `operator[]`
// (checked with an exception, std::out_of_range) and give nil for `At`.
//
// Deferred elements: the owner of an array may defer filling its elements (Defer) to the
// first time anyone reads or writes them; every access through any copy of the array sees
// the elements filled, so a deferral is invisible except for when the work is done.
//
// Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kestrel {

class Value;

class Array {
 public:
  using Items = std::vector<Value>;

  // Fills the elements of an array whose fill was deferred.
  class Filler {
   public:
    // Writes the elements `array` must hold (its length stands already). Called at most
    // once per Defer, with the deferral already dropped, so `array` may be used freely.
    virtual void Fill(Array& array) = 0;

   protected:
    ~Filler() = default;
  };

  // A new empty array.
  Array();
  Array(const Array& other) noexcept : data_(other.data_) {
    if (data_) ++data_->references;
  }
  Array(Array&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  Array& operator=(const Array& other) noexcept {
    Data* const data = other.data_;  // taken first: Release clears it when other is this
    if (data) ++data->references;
    Release();
    data_ = data;
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
  }
  ~Array() { Release(); }
  // A new array holding `values` in order.
  Array(std::initializer_list<Value> values);
  // A new array of `length` nil elements.
  static Array OfLength(std::size_t length);
  // A new array that takes the elements of `items`.
  static Array FromItems(Items items);

  std::size_t Len() const;
  bool Empty() const { return Len() == 0; }

  // Element `index` (1-based). Throws std::out_of_range outside 1..Len().
  Value& operator[](std::size_t index);
  const Value& operator[](std::size_t index) const;

  // Element `index` (1-based), or nil outside 1..Len().
  const Value& At(std::int64_t index) const;

  // Appends `value` at the end.
  void Append(Value value);

  // Removes element `index` by shifting the rest left; the last slot becomes nil and the
  // length stays. Does nothing outside 1..Len().
  void Delete(std::size_t index);

  // Grows (with nils) or shrinks to `length` elements.
  void Resize(std::size_t length);

  // A new array with copies of the elements (nested arrays and hashes stay shared).
  Array Clone() const;

  // The elements, in order, for iteration and bulk work.
  Items& items() {
    Resolve();
    return data_->items;
  }
  const Items& items() const {
    Resolve();
    return data_->items;
  }
  Items::iterator begin();
  Items::iterator end();
  Items::const_iterator begin() const;
  Items::const_iterator end() const;

  // Defers filling the elements to `filler`: the next access to an element through any
  // copy of the array (an index, an iteration, a write, a Clone, items(); not Len or
  // UseCount) first calls `filler->Fill`. The length must already be the one the fill
  // gives. A later Defer replaces an earlier one. REQUIRES: `filler` outlives the
  // deferral, or the owner calls Resolve or Cancel before it goes.
  void Defer(Filler* filler) { data_->filler = filler; }
  // True while a fill is deferred.
  bool Deferred() const { return data_->filler != nullptr; }
  // Runs a deferred fill now (nothing when none is deferred).
  void Resolve() const {
    if (data_->filler) RunFill();
  }
  // Drops a deferred fill without running it.
  void Cancel() { data_->filler = nullptr; }

  // How many Array values share these elements.
  long UseCount() const { return data_ ? data_->references : 0; }

  // Same shared array.
  friend bool operator==(const Array& a, const Array& b) { return a.data_ == b.data_; }

 private:
  // The shared elements, counted by the Array values that hold them (a plain count, like
  // the values themselves: not thread-safe).
  struct Data {
    long references = 1;
    Items items;
    Filler* filler = nullptr;  // a deferred fill of the elements
  };

  explicit Array(Data* data) : data_(data) {}
  void RunFill() const;
  void Release() noexcept {
    if (data_ && --data_->references == 0) Destroy(data_);
    data_ = nullptr;
  }
  static void Destroy(Data* data) noexcept;

  Data* data_;
};

}  // namespace kestrel

// Len(), begin() and end() need the complete Value: value.hpp defines them, so this header
// brings it in after the class. (value.hpp includes this header first; either order works.)
#include "kestrel/value.hpp"
