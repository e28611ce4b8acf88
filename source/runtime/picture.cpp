/*
 * Formats a value through a picture made of an optional "@" group of function letters, then a
 * blank, then a template. Transform parses the picture once into flags and a template, then hands
 * the value to a number, text, date or logical formatter according to its kind. Numbers are first
 * rendered by Str at the width and decimals counted from the template, then laid over the template
 * one character at a time. AppendTransform writes dates, and numbers or texts that have no
 * picture, straight into the caller's buffer; anything else goes through Transform. The parsed
 * Picture holds views into the caller's picture string, so it must not outlive that string.
 */
#include "kestrel/picture.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/text.hpp"

namespace kestrel {

namespace {
// A picture split into its function letters and its template.
struct Picture {
  bool left = false;      // @B
  bool credit = false;    // @C
  bool debit = false;     // @X
  bool european = false;  // @E
  bool blankZero = false; // @Z
  bool insert = false;    // @R
  bool upper = false;     // @!
  std::string_view mask;  // the template
};

// Without a leading '@', the whole picture is the template. Letters outside the known set are
// ignored, and letters match in either case.
Picture ParsePicture(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture.front() != '@') {
    p.mask = picture;
    return p;
  }
  const std::size_t blank = picture.find(' ');
  // The letters lie between the '@' and the first blank. For "@Z 999", blank is 2, so the letters
  // are "Z" and the template is "999". With no blank, everything after the '@' is letters and the
  // template stays empty.
  const std::string_view functions = picture.substr(1, blank == std::string_view::npos ? blank : blank - 1);
  p.mask = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
  for (char c : functions) {
    switch (c) {
      case 'B': case 'b': p.left = true; break;
      case 'C': case 'c': p.credit = true; break;
      case 'X': case 'x': p.debit = true; break;
      case 'E': case 'e': p.european = true; break;
      case 'Z': case 'z': p.blankZero = true; break;
      case 'R': case 'r': p.insert = true; break;
      case '!': p.upper = true; break;
      default: break;
    }
  }
  return p;
}

bool IsDigitPosition(char c) { return c == '9' || c == '#' || c == '$' || c == '*'; }
bool IsFill(char c) { return c == '$' || c == '*'; }

// Digit positions before the template's first point, and those after it.
struct NumericLayout {
  int integerPositions = 0;
  int decimals = 0;
};

// Every digit position after the first '.' counts as a decimal. For "$9,999.99", this gives 5
// integer positions ('$' and four '9's) and 2 decimals.
NumericLayout LayoutOf(std::string_view mask) {
  NumericLayout layout;
  bool afterPoint = false;
  for (char c : mask) {
    if (c == '.') afterPoint = true;
    if (IsDigitPosition(c)) ++(afterPoint ? layout.decimals : layout.integerPositions);
  }
  return layout;
}

// The number laid over the template's positions. A thousands separator's place before the
// first digit shows a blank (or the fill character before it); when the sign stands right
// before such a place, the sign moves onto it, so that it stays next to the first digit.
std::string ApplyNumericMask(const Number& n, std::string_view mask, bool european) {
  const NumericLayout layout = LayoutOf(mask);
  // The point takes one character only when there are decimals. "$9,999.99" gives 5 + 1 + 2 = 8.
  const int width = layout.integerPositions + (layout.decimals > 0 ? 1 + layout.decimals : 0);
  const std::string digits = Str(n, width, layout.decimals);
  const bool overflow = !digits.empty() && digits.front() == '*';
  std::string out;
  out.reserve(mask.size());
  std::size_t next = 0;
  bool pointSeen = false;
  std::size_t signAt = std::string::npos;  // where the sign stands in `out`
  char signPlaceBlank = ' ';               // what its place shows once the sign moves on
  for (char c : mask) {
    if (IsDigitPosition(c)) {
      // Digits are consumed in template order, so this relies on Str returning at least `width`
      // characters.
      const char d = digits[next++];
      if (d == '-') {
        signAt = out.size();
        signPlaceBlank = IsFill(c) ? c : ' ';
      }
      // A blank under a '$' or '*' position shows that fill character instead.
      out += d == ' ' && IsFill(c) ? c : d;
    } else if (c == ',' && signAt != std::string::npos && signAt + 1 == out.size()) {
      out[signAt] = signPlaceBlank;
      signAt = out.size();
      out += '-';
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
      // Only the first point takes a character from `digits`. Without decimals, it shows '*' when
      // Str overflowed and '.' otherwise, and @E turns a '.' into ','.
      const char point = layout.decimals > 0 ? digits[next++] : (overflow ? '*' : '.');
      out += point == '.' && european ? ',' : point;
    } else if (c == ',') {
      // A separator with no digit before it shows a blank, or repeats the fill character that
      // precedes it.
      const char before = out.empty() ? ' ' : out.back();
      if (IsDigit(before)) {
        out += european ? '.' : ',';
      } else {
        out += IsFill(before) ? before : ' ';
      }
    } else {
      out += c;
    }
  }
  return out;
}

// Leading blanks moved to the end.
std::string LeftJustified(const std::string& text) {
  // On an all-blank text, find gives npos, which is clamped to the size. The result is then all
  // blanks of the same length.
  const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
  return text.substr(first) + std::string(first, ' ');
}

// The number without its sign, keeping its decimals and width (exact integers stay exact).
Number Magnitude(const Number& n) {
  // The lowest int64 cannot be negated, so it falls through to the floating-point path. Both paths
  // keep the width.
  if (n.IsInteger() && n.AsInt() > std::numeric_limits<std::int64_t>::min()) {
    return Number::Integer(-n.AsInt(), n.Width());
  }
  return Number::Real(-n.AsDouble(), n.Decimals(), n.Width());
}

std::string TransformNumber(const Number& n, const Picture& p) {
  // @X affects only negative numbers: they are shown without their sign, followed by " DB". @C
  // adds " CR" only to positive numbers.
  const bool debit = p.debit && n < Number();
  const Number shown = debit ? Magnitude(n) : n;
  std::string text;
  if (p.mask.empty()) {
    text = NumberText(shown);
    if (p.european) std::replace(text.begin(), text.end(), '.', ',');
  } else {
    text = ApplyNumericMask(shown, p.mask, p.european);
  }
  // The blank result has the width of the formatted text; a zero never gets a DB or CR suffix.
  if (p.blankZero && n == Number()) return std::string(text.size(), ' ');
  if (debit) text += " DB";
  if (p.credit && Number() < n) text += " CR";
  return p.left ? LeftJustified(text) : text;
}

// Each placeholder takes the value's next character, or a blank once the value runs out. Without
// @R, a literal in the template also uses up one value character. For value "1234" and template
// "99-99", this gives "12-4 "; with @R it gives "12-34".
std::string TransformText(const std::string& value, const Picture& p) {
  if (p.mask.empty()) return p.upper ? Upper(value) : value;
  std::string out;
  out.reserve(p.mask.size());
  std::size_t next = 0;
  for (char c : p.mask) {
    switch (c) {
      case 'A': case 'N': case 'X': case '9': case '#': case 'L': case 'Y': case '!': {
        const char taken = next < value.size() ? value[next] : ' ';
        ++next;
        out += (c == '!' || p.upper) ? UpperChar(taken) : taken;
        break;
      }
      default:
        out += c;
        if (!p.insert) ++next;
    }
  }
  return out;
}

// The template is ignored for dates. @E writes day/month/year, with four year digits when they are
// requested or when Century() is on. Otherwise, four requested digits use the file date text, and
// anything else uses the plain date text.
void AppendTransformedDate(std::string& out, Date d, const Picture& p, YearDigits years) {
  const bool fourDigits = years == YearDigits::Four;
  if (p.european) {
    out.append(DateToText(d, fourDigits || Century() ? "dd/mm/yyyy" : "dd/mm/yy"));
  } else if (fourDigits) {
    AppendFileDateText(out, d);
  } else {
    AppendDateText(out, d);
  }
}

std::string TransformLogical(bool value, const Picture& p) {
  // Only a template starting with 'Y' gives Y/N; anything else, including no template, gives T/F.
  if (!p.mask.empty() && p.mask.front() == 'Y') return value ? "Y" : "N";
  return value ? "T" : "F";
}
}  // namespace

std::string Transform(const Value& value, std::string_view picture) {
  const Picture p = ParsePicture(picture);
  switch (value.kind()) {
    case Kind::Number: return TransformNumber(value.AsNumber(), p);
    case Kind::Text: return TransformText(value.AsText(), p);
    case Kind::Date: {
      std::string text;
      AppendTransformedDate(text, value.AsDate(), p, YearDigits::Setting);
      return text;
    }
    case Kind::Logical: return TransformLogical(value.AsLogical(), p);
    // Kinds other than these four format as empty text.
    default: return "";
  }
}

// Unlike Transform, which uses YearDigits::Setting, this honours the caller's `years` for dates.
void AppendTransform(std::string& out, const Value& value, std::string_view picture, YearDigits years) {
  if (value.IsDate()) {
    AppendTransformedDate(out, value.AsDate(), ParsePicture(picture), years);
    return;
  }
  if (picture.empty()) {
    // The default texts, written straight into `out`.
    switch (value.kind()) {
      case Kind::Number: AppendStr(out, value.AsNumber()); return;
      case Kind::Text: out.append(value.AsText()); return;
      default: break;
    }
  }
  out.append(Transform(value, picture));
}

}  // namespace kestrel
