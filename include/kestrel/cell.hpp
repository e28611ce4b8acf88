// Cell: a value passed by reference.
//
// A cell is one shared slot holding a value. Copies of a cell share the slot, so a caller
// that hands a cell to an operation sees every value the operation writes into it, and the
// operation sees every value the caller writes while it runs (a cancel flag that a progress
// callback sets, for example). A cell made from nothing holds nil.
//
// Not thread-safe: a cell and its copies stay on one thread.
#pragma once

#include <memory>
#include <utility>

#include "kestrel/value.hpp"

namespace kestrel {

class Cell {
 public:
  // A new slot holding nil.
  Cell() : Cell(Value()) {}
  // A new slot holding `value`.
  explicit Cell(Value value) : slot_(std::make_shared<Value>(std::move(value))) {}

  // The value the slot holds now.
  const Value& Get() const { return *slot_; }

  // Puts `value` into the slot, for every copy of the cell.
  void Set(Value value) { *slot_ = std::move(value); }

  // Same slot.
  friend bool operator==(const Cell& a, const Cell& b) { return a.slot_ == b.slot_; }

 private:
  std::shared_ptr<Value> slot_;
};

}  // namespace kestrel
