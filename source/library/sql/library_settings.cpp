/*
 * Holds three process-wide switches in one function-local static. The no-argument calls read a
 * switch; the one-argument calls change it and return the value it had before. K_LOWERCASE applies
 * the case-sensitive switch to names: every name is trimmed, and it is also lower-cased while that
 * switch is off.
 */
#include "kestrel/library_settings.hpp"

#include "kestrel/text.hpp"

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

bool Change(bool& setting, const Value& lOnOff) {
  const bool before = setting;
  // A non-logical lOnOff leaves the setting alone, so passing nil only reads the current value.
  if (lOnOff.IsLogical()) setting = lOnOff.AsLogical();
  return before;
}

}  // namespace

bool K_SETCASESENSITIVE() { return TheSettings().caseSensitive; }
bool K_SETCASESENSITIVE(const Value& lOnOff) { return Change(TheSettings().caseSensitive, lOnOff); }

bool K_SETPADRIGHT() { return TheSettings().padRight; }
bool K_SETPADRIGHT(const Value& lOnOff) { return Change(TheSettings().padRight, lOnOff); }

bool K_LOGICALVALUE() { return TheSettings().logicalValues; }
bool K_LOGICALVALUE(const Value& lOnOff) { return Change(TheSettings().logicalValues, lOnOff); }

std::string K_LOWERCASE(const Value& cName) {
  const std::string name = AllTrim(cName.AsText());
  return TheSettings().caseSensitive ? name : Lower(name);
}

}  // namespace kestrel
