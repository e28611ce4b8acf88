/*
 * Calling an empty closure (one that tests false) gives a default Value without calling anything.
 */
#include "kestrel/closure.hpp"

#include "kestrel/value.hpp"

namespace kestrel {

Value Closure::Call(const Args& args) const {
  if (!*this) return Value();
  return (*function_)(args);
}

}  // namespace kestrel
