/*
 * Provides argument access with one-based indices, and the Value helpers that work from the index
 * and contents of its underlying variant.
 */
#include "kestrel/value.hpp"

#include "kestrel/object.hpp"

namespace kestrel {

const Value& Arg(const Args& args, std::size_t index) {
  // Index 0, or any index beyond the argument count, gives the shared Nil value.
  return index >= 1 && index <= args.size() ? args[index - 1] : Nil();
}

char Value::ValType() const {
  // The letter is picked by the variant's alternative index, so the table must list one letter per
  // alternative, in the variant's order.
  static constexpr char kLetters[] = {'U', 'L', 'N', 'D', 'C', 'A', 'H', 'B', 'O', 'P'};
  return kLetters[data_.index()];
}

std::shared_ptr<Object> Value::AsObject() const {
  return IsObject() ? std::get<std::shared_ptr<Object>>(data_) : nullptr;
}

bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

}  // namespace kestrel
