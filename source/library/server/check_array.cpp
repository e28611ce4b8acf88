/*
 * Unwraps a one-element array holding an array; returns anything else unchanged.
 */
#include "server/check_array.hpp"

namespace kestrel::detail {

Value CHECKARRAY(const Value& uList) {
  if (uList.IsArray() && uList.AsArray().Len() == 1 && uList.AsArray()[1].IsArray())
    return uList.AsArray()[1];
  return uList;
}

}  // namespace kestrel::detail
