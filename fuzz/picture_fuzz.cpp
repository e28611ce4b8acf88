// Fuzz target: pictures (Transform) and CLIP2STR over random values and pictures.
//
// Properties: a logical value gives ".T." or ".F."; without a picture a text comes back
// unchanged, a number as NumberText and a date as DateToText; through a template a text
// gives one character a template character and a number one a template character, plus
// " CR" or " DB"; through a template of digit positions, commas and a point a negative
// number's sign stands right before its first digit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/picture.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "random_values.hpp"

namespace {

using namespace kestrel;
using fuzz::Check;
using fuzz::CheckEqual;

// A picture's function letters and template, read by the rule of picture.hpp.
struct PictureParts {
  std::string_view functions;
  std::string_view mask;
  bool Has(char letter) const {
    return functions.find(letter) != std::string_view::npos || functions.find(LowerChar(letter)) != std::string_view::npos;
  }
};

PictureParts PartsOf(std::string_view picture) {
  if (!picture.starts_with('@')) return {{}, picture};
  const std::size_t blank = picture.find(' ');
  if (blank == std::string_view::npos) return {picture.substr(1), {}};
  return {picture.substr(1, blank - 1), picture.substr(blank + 1)};
}

void CheckNumber(const Number& n, const PictureParts& parts, const std::string& shown) {
  if (parts.mask.empty()) return;
  std::size_t length = parts.mask.size();
  const bool zero = n == Number();
  if (!(parts.Has('Z') && zero)) {
    if (parts.Has('X') && n < Number()) length += 3;
    if (parts.Has('C') && Number() < n) length += 3;
  }
  Check(shown.size() == length, "a number through a template is as long as the template", shown,
        std::string(parts.mask));
  // In a template of digit positions, thousands commas and one point, a negative number's
  // sign stands right before its first digit (or its point), never apart from them.
  const bool plainTemplate = parts.functions.empty() && parts.mask.find_first_not_of("9,.") == std::string_view::npos &&
                             std::count(parts.mask.begin(), parts.mask.end(), '.') <= 1;
  const std::size_t sign = shown.find('-');
  if (plainTemplate && n < Number() && sign != std::string::npos) {
    Check(sign + 1 < shown.size() && (IsDigit(shown[sign + 1]) || shown[sign + 1] == '.'),
          "a negative number's sign stands right before its first digit", shown, std::string(parts.mask));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const Value value = fuzz::AnyValue(in);
  const std::string picture = in.ConsumeRandomLengthString(60);
  const std::string shown = CLIP2STR(value, Value(picture));
  const PictureParts parts = PartsOf(picture);
  switch (value.kind()) {
    case Kind::Logical:
      CheckEqual(shown, value.AsLogical() ? ".T." : ".F.", "a logical value's text");
      break;
    case Kind::Text:
      if (IsBlank(picture)) {
        CheckEqual(shown, value.AsText(), "a text without a picture");
      } else if (!parts.mask.empty()) {
        Check(shown.size() == parts.mask.size(), "a text through a template is as long as the template", shown,
              std::string(parts.mask));
      }
      break;
    case Kind::Number:
      if (IsBlank(picture)) {
        CheckEqual(shown, NumberText(value.AsNumber()), "a number without a picture");
      } else {
        CheckNumber(value.AsNumber(), parts, shown);
      }
      break;
    case Kind::Date:
      if (IsBlank(picture)) CheckEqual(shown, DateToText(value.AsDate()), "a date without a picture");
      break;
    default:
      CheckEqual(shown, "", "a value of no displayed kind");
  }
  // Transform itself with the picture as given, blank or not.
  Transform(value, picture);
  return 0;
}
