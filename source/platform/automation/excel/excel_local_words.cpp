/*
 * Rewrites what a user types in an instance's language into the file's English form. Formula names
 * go through FileWord. Number formats go through their date letters and the calling thread's
 * decimal and thousands separators. Both rewrites scan byte by byte and copy quoted text
 * unchanged; formats also keep bracketed sections and backslash escapes through MapPlainBytes.
 */
#include "excel_local_words.hpp"

#include <langinfo.h>
#include <locale.h>

#include "kestrel/text.hpp"

namespace kestrel::automation::excel {

namespace {

// Bytes from 0x80 up count as name bytes, so a name holding UTF-8 letters is read whole.
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80; }

// The file's word for the name `name` written in the language of `words`; the name itself
// when it is none of the translated words.
std::string_view FileWord(std::string_view name, bool followedByParenthesis, const LanguageWords& words) {
  const LanguageWords& file = FileWords();
  // Before a "(" only the sum function is translated, elsewhere only the logical words. German
  // "SUMME(" becomes "SUM(" and "WAHR" becomes "TRUE", but a bare "SUMME" is kept.
  if (followedByParenthesis) return EqualsNoCase(name, words.sum) ? file.sum : name;
  if (EqualsNoCase(name, words.trueWord)) return file.trueWord;
  if (EqualsNoCase(name, words.falseWord)) return file.falseWord;
  return name;
}

char FileDateLetter(char c, const LanguageWords& words) {
  const auto is = [c](std::string_view letter) { return letter.size() == 1 && LowerChar(letter[0]) == LowerChar(c); };
  // The year letter is tried before the month and day letters. French "j" is its day letter and
  // becomes 'd'; German "J" is its year letter and becomes 'y'.
  if (is(words.year)) return 'y';
  if (is(words.month)) return 'm';
  if (is(words.day)) return 'd';
  return c;
}

// Calls `plain(i)` for every byte index of `format` outside quoted texts, escapes and
// brackets; appends every byte (as `plain` may have replaced it) to the result.
template <class Plain>
std::string MapPlainBytes(std::string_view format, Plain&& plain) {
  std::string result;
  result.reserve(format.size());
  bool quoted = false, bracket = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quoted) {
      quoted = c != '"';
    } else if (bracket) {
      bracket = c != ']';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      bracket = true;
    } else if (c == '\\' && i + 1 < format.size()) {
      result.push_back(c);
      result.push_back(format[++i]);
      continue;
    } else {
      // `plain` returns the last index it consumed, so a separator of several bytes is skipped
      // whole before the loop's ++i.
      i = plain(i, result);
      continue;
    }
    result.push_back(c);
  }
  return result;
}

std::string NumericItem(nl_item item) {
  const locale_t current = uselocale(static_cast<locale_t>(0));
  // uselocale with a zero argument only queries the calling thread's locale; the global locale is
  // read through nl_langinfo.
  const char* text = current == LC_GLOBAL_LOCALE ? nl_langinfo(item) : nl_langinfo_l(item, current);
  return text ? std::string(text) : std::string();
}

}  // namespace

std::string FormulaInFileWords(std::string_view formula, const LanguageWords& words) {
  std::string result;
  result.reserve(formula.size());
  bool quoted = false;
  for (std::size_t i = 0; i < formula.size();) {
    const char c = formula[i];
    if (quoted || c == '"') {
      if (c == '"') quoted = !quoted;
      result.push_back(c);
      ++i;
      continue;
    }
    if (!IsLetter(c)) {
      result.push_back(c);
      ++i;
      continue;
    }
    // A name starts with a letter, so cell references such as "A1" are read as names too, and
    // FileWord passes them through unchanged.
    std::size_t end = i;
    while (end < formula.size() && IsNameChar(formula[end])) ++end;
    const std::string_view name = formula.substr(i, end - i);
    result.append(FileWord(name, end < formula.size() && formula[end] == '(', words));
    i = end;
  }
  return result;
}

std::string NumberFormatInFileLetters(std::string_view format, const LanguageWords& words, std::string_view decimal,
                                      std::string_view thousands) {
  // "General" is kept as it is, because its letters would otherwise be read as date letters ("a"
  // is the year letter in French, Spanish, Italian and Portuguese).
  if (EqualsNoCase(format, "General")) return std::string(format);
  bool dateOrTime = false;
  const std::string lettered = MapPlainBytes(format, [&](std::size_t i, std::string& out) {
    const char letter = FileDateLetter(format[i], words);
    const char lower = LowerChar(letter);
    dateOrTime = dateOrTime || lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's';
    out.push_back(letter);
    return i;
  });
  // A date or time format keeps its separators; only number formats get the second pass.
  if (dateOrTime) return lettered;
  const auto at = [&lettered](std::size_t i, std::string_view separator) {
    return !separator.empty() && lettered.compare(i, separator.size(), separator) == 0;
  };
  return MapPlainBytes(lettered, [&](std::size_t i, std::string& out) {
    // The decimal separator is tried first. With German separators "," and ".", "#.##0,00" becomes
    // "#,##0.00"; an empty separator never matches.
    if (at(i, decimal)) {
      out.push_back('.');
      return i + decimal.size() - 1;
    }
    if (at(i, thousands)) {
      out.push_back(',');
      return i + thousands.size() - 1;
    }
    out.push_back(lettered[i]);
    return i;
  });
}

std::string ThreadDecimalSeparator() { return NumericItem(RADIXCHAR); }

std::string ThreadThousandsSeparator() { return NumericItem(THOUSEP); }

}  // namespace kestrel::automation::excel
