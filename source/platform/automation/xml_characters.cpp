/*
 * Checks UTF-8 byte sequences against the well-formed ranges, so callers can decide which
 * multi-byte characters they may copy into XML as they are. Utf8CharacterLength checks the lead
 * byte, a narrowed range for the second byte, and the continuation bytes. IsXmlNonCharacter
 * matches the exact three-byte forms of U+FFFE and U+FFFF. Both only read `text`.
 */
#include "xml_characters.hpp"

namespace kestrel::automation {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8CharacterLength(std::string_view text, std::size_t at) {
  // A position past the end reads as 0, which is no continuation byte, so a sequence cut short
  // yields 0 instead of reading beyond `text`.
  const auto byte = [&](std::size_t i) -> unsigned char {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
  };
  const unsigned char lead = byte(0);
  // Lead bytes 0xC0 and 0xC1 are excluded because they could only encode ASCII in an overlong
  // form.
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char second = byte(1);
    // Example: ED A0 80 would be U+D800. Its second byte lies outside 0x80..0x9F, so the result is
    // 0.
    const bool inRange = lead == 0xE0 ? second >= 0xA0 && second <= 0xBF   // no overlong form
                         : lead == 0xED ? second >= 0x80 && second <= 0x9F  // no surrogate
                                        : IsContinuation(second);
    return inRange && IsContinuation(byte(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char second = byte(1);
    // Example: F4 90 80 80 would be U+110000, so the second byte of an F4 lead is capped at 0x8F.
    const bool inRange = lead == 0xF0 ? second >= 0x90 && second <= 0xBF   // no overlong form
                         : lead == 0xF4 ? second >= 0x80 && second <= 0x8F  // at most U+10FFFF
                                        : IsContinuation(second);
    return inRange && IsContinuation(byte(2)) && IsContinuation(byte(3)) ? 4 : 0;
  }
  return 0;
}

bool IsXmlNonCharacter(std::string_view text, std::size_t at) {
  // substr stops at the end of `text`, so a tail shorter than three bytes never matches.
  return text.substr(at, 3) == "\xEF\xBF\xBE" || text.substr(at, 3) == "\xEF\xBF\xBF";
}

}  // namespace kestrel::automation
