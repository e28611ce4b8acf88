/*
 * Maps a locale name to a Windows language identifier through a table of language and territory
 * codes. It also maps an identifier, through its primary language, to the words and date letters
 * that an instance uses. Formulas and number formats are typed in WordsOf that language and stored
 * in FileWords, the English set.
 */
#include "excel_language.hpp"

#include <clocale>

#include "kestrel/text.hpp"

namespace kestrel::automation::excel {

namespace {

constexpr int kEnglishUnitedStates = 1033;

struct LocaleLanguage {
  std::string_view language;   // ISO 639 code
  std::string_view territory;  // ISO 3166 code; "" for the language's main identifier
  int identifier;
};

// Windows language identifiers of the locales the model knows; the first line of a
// language (territory "") is its main identifier.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"en", "", 1033},   {"en", "US", 1033}, {"en", "GB", 2057}, {"en", "AU", 3081}, {"en", "CA", 4105},
    {"en", "NZ", 5129}, {"en", "IE", 6153}, {"en", "ZA", 7177}, {"en", "IN", 16393},
    {"de", "", 1031},   {"de", "DE", 1031}, {"de", "CH", 2055}, {"de", "AT", 3079}, {"de", "LU", 4103},
    {"de", "LI", 5127},
    {"fr", "", 1036},   {"fr", "FR", 1036}, {"fr", "BE", 2060}, {"fr", "CA", 3084}, {"fr", "CH", 4108},
    {"fr", "LU", 5132}, {"fr", "MC", 6156},
    {"es", "", 3082},   {"es", "ES", 3082}, {"es", "MX", 2058}, {"es", "AR", 11274}, {"es", "CO", 9226},
    {"es", "CL", 13322}, {"es", "PE", 10250}, {"es", "VE", 8202}, {"es", "US", 21514},
    {"it", "", 1040},   {"it", "IT", 1040}, {"it", "CH", 2064},
    {"pt", "", 2070},   {"pt", "PT", 2070}, {"pt", "BR", 1046},
    {"nl", "", 1043},   {"nl", "NL", 1043}, {"nl", "BE", 2067},
};

// These are primary language numbers, the low ten bits of the identifiers in the table: 1031 &
// 0x3FF is 7 and 3084 & 0x3FF is 12.
enum PrimaryLanguage { kGerman = 7, kEnglish = 9, kSpanish = 10, kFrench = 12, kItalian = 16, kDutch = 19, kPortuguese = 22 };

constexpr LanguageWords kEnglishWords{"SUM", "TRUE", "FALSE", "y", "m", "d"};
constexpr LanguageWords kGermanWords{"SUMME", "WAHR", "FALSCH", "J", "M", "T"};
constexpr LanguageWords kFrenchWords{"SOMME", "VRAI", "FAUX", "a", "m", "j"};
constexpr LanguageWords kSpanishWords{"SUMA", "VERDADERO", "FALSO", "a", "m", "d"};
constexpr LanguageWords kItalianWords{"SOMMA", "VERO", "FALSO", "a", "m", "g"};
constexpr LanguageWords kPortugueseWords{"SOMA", "VERDADEIRO", "FALSO", "a", "m", "d"};
constexpr LanguageWords kDutchWords{"SOM", "WAAR", "ONWAAR", "j", "m", "d"};

}  // namespace

int LanguageOfLocale(std::string_view localeName) {
  // language[_territory][.codeset][@modifier]
  const std::size_t end = localeName.find_first_of(".@");
  // find_first_of gives npos when there is no "." or "@", and substr then keeps the whole name.
  const std::string_view name = localeName.substr(0, end);
  const std::size_t underscore = name.find('_');
  const std::string language = Lower(name.substr(0, underscore));
  // The language is lower-cased and the territory upper-cased to match the table's spelling, so
  // "FR_ca" finds "fr" and "CA".
  const std::string territory = underscore == std::string_view::npos ? std::string() : Upper(name.substr(underscore + 1));
  int main = 0;
  for (const LocaleLanguage& entry : kLocaleLanguages) {
    if (entry.language != language) continue;
    // Each language's main line comes before its territories, and the loop goes on past it. So
    // "fr_CA.UTF-8" first records 1036 and then returns 3084 at the "CA" line.
    if (entry.territory.empty()) main = entry.identifier;
    if (!territory.empty() && entry.territory == territory) return entry.identifier;
  }
  // A known language with an unlisted territory, such as "de_BE", gives 1031. "C", "POSIX" and ""
  // match no language and give 1033.
  return main != 0 ? main : kEnglishUnitedStates;
}

int ProcessLanguage() {
  // A null second argument only queries LC_MESSAGES without changing it; a null result is read as
  // "C".
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  return LanguageOfLocale(name ? name : "C");
}

const LanguageWords& WordsOf(int languageId) {
  // Only the primary language counts: 3084 (French, Canada) gives 12, and so the French words.
  switch (languageId & 0x3FF) {
    case kGerman: return kGermanWords;
    case kFrench: return kFrenchWords;
    case kSpanish: return kSpanishWords;
    case kItalian: return kItalianWords;
    case kPortuguese: return kPortugueseWords;
    case kDutch: return kDutchWords;
    default: return kEnglishWords;
  }
}

const LanguageWords& FileWords() { return kEnglishWords; }

}  // namespace kestrel::automation::excel
