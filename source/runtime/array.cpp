#include "kestrel/array.hpp"

#include <stdexcept>

#include "kestrel/value.hpp"

namespace kestrel {

Array::Array() : items_(std::make_shared<Items>()) {}
Array::Array(std::initializer_list<Value> values) : items_(std::make_shared<Items>(values)) {}
Array Array::OfLength(std::size_t length) { return Array(std::make_shared<Items>(length)); }
Array Array::FromItems(Items items) { return Array(std::make_shared<Items>(std::move(items))); }

Value& Array::operator[](std::size_t index) {
  if (index < 1 || index > items_->size()) throw std::out_of_range("array index out of range");
  return (*items_)[index - 1];
}

const Value& Array::operator[](std::size_t index) const {
  if (index < 1 || index > items_->size()) throw std::out_of_range("array index out of range");
  return (*items_)[index - 1];
}

const Value& Array::At(std::int64_t index) const {
  if (index < 1 || static_cast<std::size_t>(index) > items_->size()) return Nil();
  return (*items_)[static_cast<std::size_t>(index - 1)];
}

void Array::Append(Value value) { items_->push_back(std::move(value)); }

void Array::Delete(std::size_t index) {
  if (index < 1 || index > items_->size()) return;
  for (std::size_t i = index - 1; i + 1 < items_->size(); ++i) (*items_)[i] = std::move((*items_)[i + 1]);
  items_->back() = Value();
}

void Array::Resize(std::size_t length) { items_->resize(length); }

Array Array::Clone() const { return FromItems(*items_); }


}  // namespace kestrel
