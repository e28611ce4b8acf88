/*
 * Keeps three process-wide switches: case sensitivity, right padding and logical values. Each has
 * a getter and an overload that sets it from a logical value and returns the setting it had
 * before. K_LOWERCASE trims a name and, unless case sensitivity is on, lowers it outside quoted
 * parts.
 */
#include "kestrel/library_settings.hpp"

#include "kestrel/text.hpp"
#include "sql_literals.hpp"

namespace kestrel {

namespace {

struct Settings {
  bool caseSensitive = false;
  bool padRight = true;
  bool logicalValues = true;
};

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

// A value that is not logical leaves the setting as it is, so the call only reads it.
bool Change(bool& setting, const Value& lOnOff) {
  const bool before = setting;
  if (lOnOff.IsLogical()) setting = lOnOff.AsLogical();
  return before;
}


void LowerOutsideQuotes(std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (detail::IsSqlQuote(c)) {
      // A quoted part is skipped whole, to where QuotedEnd says it ends, so its text keeps its
      // case.
      i = detail::QuotedEnd(text, i);
      continue;
    }
    text[i] = LowerChar(c);
    ++i;
  }
}

}  // namespace

bool K_SETCASESENSITIVE() { return TheSettings().caseSensitive; }
bool K_SETCASESENSITIVE(const Value& lOnOff) { return Change(TheSettings().caseSensitive, lOnOff); }

bool K_SETPADRIGHT() { return TheSettings().padRight; }
bool K_SETPADRIGHT(const Value& lOnOff) { return Change(TheSettings().padRight, lOnOff); }

bool K_LOGICALVALUE() { return TheSettings().logicalValues; }
bool K_LOGICALVALUE(const Value& lOnOff) { return Change(TheSettings().logicalValues, lOnOff); }

std::string K_LOWERCASE(const Value& cName) {
  std::string name = AllTrim(cName.AsText());
  if (!TheSettings().caseSensitive) LowerOutsideQuotes(name);
  return name;
}

}  // namespace kestrel
