// The spreadsheet model's languages: the user-interface language of an instance as a
// Windows language identifier, taken from the process's locale, and what the language
// changes in the application: its words for the sum function and the logical values, and
// its letters for the year, month and day in date formats.
//
// Pure functions over fixed tables; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::automation::excel {

// What a language gives the application's formulas and formats.
struct LanguageWords {
  std::string_view sum;        // the sum function's name ("SUMME")
  std::string_view trueWord;   // "WAHR"
  std::string_view falseWord;  // "FALSCH"
  std::string_view year;       // the date-format letter of the year ("J")
  std::string_view month;      // "M"
  std::string_view day;        // "T"
};

// The language identifier of a locale name ("de_DE.UTF-8" 1031, "fr_CA" 3084, "pt_BR"
// 1046, "nl_NL" 1043): the language and territory as Windows numbers them; a known
// language in an unlisted territory gives the language's main identifier; "C", "POSIX",
// an empty name and an unknown language give 1033 (English, United States).
int LanguageOfLocale(std::string_view localeName);

// The language identifier of the process's user-interface locale (LC_MESSAGES as the
// process set it; "C" until the program calls setlocale).
int ProcessLanguage();

// The words and date letters of the language `languageId` (by its primary language, the
// low ten bits): English, German, French, Spanish, Italian, Portuguese and Dutch have
// their own; every other language has the English ones.
const LanguageWords& WordsOf(int languageId);

// The English words, which the file format itself uses.
const LanguageWords& FileWords();

}  // namespace kestrel::automation::excel
