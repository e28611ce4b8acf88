/*
 * Implements the 1-based Array. Each constructor makes a new Data block that holds the items.
 * operator[] throws on an index outside 1..size, while At returns Nil instead. Delete shifts the
 * later items down and blanks the last one, leaving the length unchanged.
 */
#include "kestrel/array.hpp"

#include <stdexcept>
#include <utility>

#include "kestrel/value.hpp"

namespace kestrel {

Array::Array() : data_(new Data) {}
Array::Array(std::initializer_list<Value> values) : data_(new Data{1, Items(values)}) {}
Array Array::OfLength(std::size_t length) { return Array(new Data{1, Items(length)}); }
Array Array::FromItems(Items items) { return Array(new Data{1, std::move(items)}); }

void Array::Destroy(Data* data) noexcept { delete data; }

void Array::RunFill() const {
  // The filler is cleared before Fill runs, so a filler runs at most once, even if Fill reaches
  // this method again.
  if (Filler* filler = std::exchange(data_->filler, nullptr)) {
    Array self = *this;
    filler->Fill(self);
  }
}

Value& Array::operator[](std::size_t index) {
  Items& elements = items();
  if (index < 1 || index > elements.size()) throw std::out_of_range("array index out of range");
  return elements[index - 1];
}

const Value& Array::operator[](std::size_t index) const {
  const Items& elements = items();
  if (index < 1 || index > elements.size()) throw std::out_of_range("array index out of range");
  return elements[index - 1];
}

const Value& Array::At(std::int64_t index) const {
  const Items& elements = items();
  // Out-of-range reads, including 0 and negative indexes, give Nil rather than throwing; index < 1
  // is tested first, so the cast to size_t never sees a negative value.
  if (index < 1 || static_cast<std::size_t>(index) > elements.size()) return Nil();
  return elements[static_cast<std::size_t>(index - 1)];
}

void Array::Append(Value value) { items().push_back(std::move(value)); }

void Array::Delete(std::size_t index) {
  Items& elements = items();
  // Indexes outside 1..size are ignored. Example: deleting index 2 of {a, b, c} gives {a, c,
  // default}, and the length stays 3.
  if (index < 1 || index > elements.size()) return;
  for (std::size_t i = index - 1; i + 1 < elements.size(); ++i) elements[i] = std::move(elements[i + 1]);
  elements.back() = Value();
}

void Array::Resize(std::size_t length) { items().resize(length); }

// The items are copied into a new Data block, so appending to one array leaves the other's length
// unchanged.
Array Array::Clone() const { return FromItems(items()); }

}  // namespace kestrel
