// MYAND: the bitwise test of a column description's flag word.
#include "arguments.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {

std::int64_t MYAND(const Value& nValue, const Value& nMask) {
  return binding::NumberArg(nValue) & binding::NumberArg(nMask);
}

}  // namespace kestrel
