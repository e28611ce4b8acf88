#include "kestrel/closure.hpp"

#include "kestrel/value.hpp"

namespace kestrel {

Closure::Closure(Function function) : function_(std::make_shared<const Function>(std::move(function))) {}

Value Closure::Call(const Args& args) const {
  if (!*this) return Value();
  return (*function_)(args);
}

}  // namespace kestrel
