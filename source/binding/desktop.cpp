// GETDECIMALSEP, GETTHOUSANDSEP and the clipboard natives over the desktop stand-in.

#include "arguments.hpp"
#include "clipboard.hpp"
#include "kestrel/binding.hpp"
#include "locale_separators.hpp"

namespace kestrel {

std::string GETDECIMALSEP() { return desktop::DecimalSeparator(); }

std::string GETTHOUSANDSEP() { return desktop::ThousandsSeparator(); }

bool __OPENCLIPBOARD(const Value& nWindow) {
  // A window that is not a number passes no window at all; any number is passed on as an integer.
  if (!nWindow.IsNumber()) return desktop::OpenClipboard(std::nullopt);
  return desktop::OpenClipboard(binding::IntegerArg(nWindow));
}

// The text argument is read through TextOrEmpty before it is handed to the clipboard.
bool __SETCLIPBOARDDATA(const Value& cText) { return desktop::SetClipboardText(binding::TextOrEmpty(cText)); }

bool __EMPTYCLIPBOARD() { return desktop::EmptyClipboard(); }

bool __CLOSECLIPBOARD() { return desktop::CloseClipboard(); }

}  // namespace kestrel
