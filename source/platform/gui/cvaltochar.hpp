// CVALTOCHAR: the window kit's text of any value, as its boxes show it.
#pragma once

#include <string>

#include "kestrel/value.hpp"

namespace kestrel::gui {

// `value` as display text: a text as it is held; a number as its standard display text
// (NumberText) without leading and trailing blanks; a date as DateToText gives it in the
// process's date format (the empty date included); a logical value as ".T."
// or ".F."; nil as "NIL". Arrays, hashes, closures, objects and handles give "".
std::string CVALTOCHAR(const Value& value);

}  // namespace kestrel::gui
