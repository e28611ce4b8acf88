/*
 * Text helpers that return new strings built from string views, plus IsEmpty, which defines
 * emptiness for each value kind. Case mapping goes through Mapped, which applies a
 * single-character function to a copy of the text.
 */
#include "kestrel/text.hpp"

#include <algorithm>

namespace kestrel {

namespace {
std::string Mapped(std::string_view text, char (*map)(char)) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), map);
  return out;
}
}  // namespace

// Empty text counts as blank, since all_of is true over no characters.
bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsBlankChar); }

// Logical false, numeric zero, an empty date, blank text and empty arrays or hashes are all empty.
// Kinds not listed are never empty.
bool IsEmpty(const Value& value) {
  switch (value.kind()) {
    case Kind::Nil: return true;
    case Kind::Logical: return !value.AsLogical();
    case Kind::Number: return value.AsNumber() == Number();
    case Kind::Date: return value.AsDate().IsEmpty();
    case Kind::Text: return IsBlank(value.AsText());
    case Kind::Array: return value.AsArray().Empty();
    case Kind::Hash: return value.AsHash().Empty();
    default: return false;
  }
}

// This strips every character that IsBlankChar accepts, whereas RTrim strips only spaces.
std::string LTrim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlankChar(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string RTrim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string AllTrim(std::string_view text) { return LTrim(RTrim(text)); }

std::string Upper(std::string_view text) { return Mapped(text, UpperChar); }
std::string Lower(std::string_view text) { return Mapped(text, LowerChar); }

// Cuts the text to `length` and then pads it on the right, so the result always has exactly
// `length` characters.
std::string PadR(std::string_view text, std::size_t length, char fill) {
  std::string out(text.substr(0, length));
  out.resize(length, fill);
  return out;
}

std::string PadL(std::string_view text, std::size_t length, char fill) {
  if (text.size() >= length) return std::string(text.substr(0, length));
  return std::string(length - text.size(), fill) + std::string(text);
}

std::string PadC(std::string_view text, std::size_t length, char fill) {
  if (text.size() >= length) return std::string(text.substr(0, length));
  // An odd amount of padding puts the extra fill on the right. For "ab" at length 5, left is 1,
  // giving " ab  ".
  const std::size_t left = (length - text.size()) / 2;
  std::string out(left, fill);
  out += text;
  out.resize(length, fill);
  return out;
}

// Unlike PadR, this pads with blanks but never cuts a longer text.
std::string PadRightTo(std::string_view text, std::size_t length) {
  std::string out(text);
  if (out.size() < length) out.resize(length, ' ');
  return out;
}

}  // namespace kestrel
