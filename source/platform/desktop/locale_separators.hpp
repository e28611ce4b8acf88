// Locale separators: the decimal and thousands separators of the calling thread's locale.
//
// Each call reads the separator anew from the locale in force on the calling thread (the
// one `uselocale` set, else the process's global locale), as the locale's LC_NUMERIC part
// gives it, whole: a separator of several bytes (the narrow no-break space U+202F of
// fr_FR.UTF-8, three bytes in UTF-8) comes back complete. A locale that gives no
// separator (the thousands separator of "C") gives "". Nothing is cached.
//
// Thread-safe: each thread reads its own locale.
#pragma once

#include <string>

namespace kestrel::desktop {

// The decimal separator ("." under "C", "," under de_DE.UTF-8).
std::string DecimalSeparator();

// The thousands separator ("" under "C", "." under de_DE.UTF-8, "\u202F" under
// fr_FR.UTF-8).
std::string ThousandsSeparator();

}  // namespace kestrel::desktop
