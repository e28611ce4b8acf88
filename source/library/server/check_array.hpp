// CHECKARRAY: unwraps a list that a caller wrapped once more. Internal to the server module,
// which applies it to the lists a caller may pass as a one-element array holding the list
// (the option and group lists of Embedded, the field and value lists of the row statements,
// the table list of the backup, the lists of the table selection).
#pragma once

#include "kestrel/value.hpp"

namespace kestrel::detail {

// The one element of `uList` when `uList` is an array of exactly one element and that
// element is an array; otherwise `uList` itself. Nothing is copied: arrays are shared.
Value CHECKARRAY(const Value& uList);

}  // namespace kestrel::detail
