#include "kestrel/value.hpp"

#include "kestrel/object.hpp"

namespace kestrel {

namespace {
const Number kZero;
const std::string kEmptyText;
const Handle kEmptyHandle;
const Value kNil;
}  // namespace

const Value& Nil() { return kNil; }

const Value& Arg(const Args& args, std::size_t index) {
  return index >= 1 && index <= args.size() ? args[index - 1] : kNil;
}

char Value::ValType() const {
  static constexpr char kLetters[] = {'U', 'L', 'N', 'D', 'C', 'A', 'H', 'B', 'O', 'P'};
  return kLetters[data_.index()];
}

const Number& Value::AsNumber() const { return IsNumber() ? std::get<Number>(data_) : kZero; }
const std::string& Value::AsText() const { return IsText() ? std::get<std::string>(data_) : kEmptyText; }
const Handle& Value::AsHandle() const { return IsHandle() ? std::get<Handle>(data_) : kEmptyHandle; }

std::shared_ptr<Object> Value::AsObject() const {
  return IsObject() ? std::get<std::shared_ptr<Object>>(data_) : nullptr;
}

bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

}  // namespace kestrel
