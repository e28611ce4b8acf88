/*
 * Reads the calling thread's LC_NUMERIC separators through langinfo on each call.
 */
#include "locale_separators.hpp"

#include <langinfo.h>
#include <locale.h>

namespace kestrel::desktop {

namespace {

std::string NumericItem(nl_item item) {
  // Passing 0 only queries the thread's locale; LC_GLOBAL_LOCALE cannot be handed to
  // nl_langinfo_l, hence nl_langinfo.
  const locale_t current = uselocale(static_cast<locale_t>(0));
  const char* text = current == LC_GLOBAL_LOCALE ? nl_langinfo(item) : nl_langinfo_l(item, current);
  return text ? std::string(text) : std::string();
}

}  // namespace

std::string DecimalSeparator() { return NumericItem(RADIXCHAR); }

std::string ThousandsSeparator() { return NumericItem(THOUSEP); }

}  // namespace kestrel::desktop
