#include "word_text.hpp"

#include <cstddef>
#include <cstdint>

namespace kestrel::automation::word {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kTextOpen = "<w:t xml:space=\"preserve\">";
constexpr std::string_view kTextClose = "</w:t>";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character of two or more bytes that starts at
// `at`, when XML can hold it; 0 otherwise.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) -> unsigned char {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
  };
  const unsigned char lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char second = byte(1);
    const bool inRange = lead == 0xE0 ? second >= 0xA0 && second <= 0xBF   // no overlong form
                         : lead == 0xED ? second >= 0x80 && second <= 0x9F  // no surrogate
                                        : IsContinuation(second);
    if (!inRange || !IsContinuation(byte(2))) return 0;
    if (lead == 0xEF && second == 0xBF && (byte(2) == 0xBE || byte(2) == 0xBF)) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char second = byte(1);
    const bool inRange = lead == 0xF0 ? second >= 0x90 && second <= 0xBF   // no overlong form
                         : lead == 0xF4 ? second >= 0x80 && second <= 0x8F  // at most U+10FFFF
                                        : IsContinuation(second);
    return inRange && IsContinuation(byte(2)) && IsContinuation(byte(3)) ? 4 : 0;
  }
  return 0;
}

// Bytes that go into a text element as they are.
bool IsPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>'; }

class RunWriter {
 public:
  explicit RunWriter(std::string& xml) : xml_(xml) {}

  void Append(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t plain = at;
      while (plain < text.size() && IsPlain(static_cast<unsigned char>(text[plain]))) ++plain;
      if (plain > at) {
        Text().append(text, at, plain - at);
        at = plain;
        continue;
      }
      at = Special(text, at);
    }
    if (inText_) xml_.append(kTextClose);
  }

 private:
  // Writes the character at `at` that is no plain byte; returns the position after it.
  std::size_t Special(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    switch (c) {
      case '\t': Element("<w:tab/>"); return at + 1;
      case '\r': Element("<w:br/>"); return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
      case '\n': Element("<w:br/>"); return at + 1;
      case '&': Text().append("&amp;"); return at + 1;
      case '<': Text().append("&lt;"); return at + 1;
      case '>': Text().append("&gt;"); return at + 1;
      default: break;
    }
    const std::size_t length = c >= 0x80 ? CharacterLength(text, at) : 0;
    if (length == 0) {
      Text().append(kReplacement);
      return at + 1;
    }
    Text().append(text, at, length);
    return at + length;
  }

  std::string& Text() {
    if (!inText_) xml_.append(kTextOpen);
    inText_ = true;
    return xml_;
  }

  void Element(std::string_view element) {
    if (inText_) xml_.append(kTextClose);
    inText_ = false;
    xml_.append(element);
  }

  std::string& xml_;
  bool inText_ = false;
};

}  // namespace

void AppendCellParagraph(std::string& xml, std::string_view text) {
  if (text.empty()) {
    xml.append("<w:p/>");
    return;
  }
  xml.append("<w:p><w:r>");
  RunWriter(xml).Append(text);
  xml.append("</w:r></w:p>");
}

}  // namespace kestrel::automation::word
