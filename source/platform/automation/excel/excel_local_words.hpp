// What the spreadsheet model's members take in the application's own language, turned into
// the file format's words: formulas written with the language's function names and
// logical words, and number formats written with the language's date letters and the
// locale's separators. The file then holds what every spreadsheet program reads.
//
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "excel_language.hpp"

namespace kestrel::automation::excel {

// `formula` (with its "=") with every name outside quoted texts that is the language's
// sum function followed by "(" written as the file's ("SUMME(C2:C11)" -> "SUM(C2:C11)"),
// and every name that is the language's true or false word written as the file's. Names
// are compared without regard to letter case; the file's own words are kept too.
std::string FormulaInFileWords(std::string_view formula, const LanguageWords& words);

// `format` with the language's year, month and day letters (letter case aside) written as
// "y", "m" and "d", outside quoted texts, backslash escapes and brackets. A format that
// then holds no date or time letter is a number format: the locale's `decimal` separator
// in it becomes "." and its `thousands` separator "," (a date format keeps its separators
// as they are). "General" stays as it is.
std::string NumberFormatInFileLetters(std::string_view format, const LanguageWords& words, std::string_view decimal,
                                      std::string_view thousands);

// The decimal and thousands separators of the calling thread's locale.
std::string ThreadDecimalSeparator();
std::string ThreadThousandsSeparator();

}  // namespace kestrel::automation::excel
