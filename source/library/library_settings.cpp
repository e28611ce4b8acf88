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
  if (lOnOff.IsLogical()) setting = lOnOff.AsLogical();
  return before;
}

// The index just past the quoted part that starts at `open` (a quote or backtick), or the
// text's end when it is not closed. Backslash escapes count inside ' and " only; a doubled
// closing character stays inside the quoted part.
std::size_t QuotedEnd(const std::string& text, std::size_t open) {
  const char quote = text[open];
  std::size_t i = open + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\' && quote != '`') {
      i += 2;
    } else if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
      } else {
        return i + 1;
      }
    } else {
      ++i;
    }
  }
  return text.size();
}

bool IsQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

void LowerOutsideQuotes(std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsQuote(c)) {
      i = QuotedEnd(text, i);
      continue;
    }
    if (c >= 'A' && c <= 'Z') text[i] = static_cast<char>(c - 'A' + 'a');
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
