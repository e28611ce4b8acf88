/*
 * Turns a cell's text bytes into one WordprocessingML paragraph with a single run.
 * AppendCellParagraph supplies the paragraph and run tags, and RunWriter fills the run. RunWriter
 * copies stretches of plain bytes into a <w:t> element that it opens only when text arrives. Tabs
 * and breaks are written as their own elements, which first close any open text element. The
 * inText_ flag is the only state: it tells Text and Element whether a <w:t> is open.
 */
#include "word_text.hpp"

#include <cstddef>
#include <cstdint>

#include "xml_characters.hpp"

namespace kestrel::automation::word {

namespace {

constexpr std::string_view kTextOpen = "<w:t xml:space=\"preserve\">";
constexpr std::string_view kTextClose = "</w:t>";

// Bytes that go into a text element as they are.
bool IsPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>'; }

class RunWriter {
 public:
  explicit RunWriter(std::string& xml) : xml_(xml) {}

  // Example: "a&b" gives <w:t ...>a&amp;b</w:t>. "a" opens the text element, '&' is escaped inside
  // that same element, and "b" joins it.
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
    // Closes only an element still open, so a text ending in "\n" ends with <w:br/> and nothing
    // more.
    if (inText_) xml_.append(kTextClose);
  }

 private:
  // Writes the character at `at` that is no plain byte; returns the position after it.
  std::size_t Special(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    switch (c) {
      case '\t': Element("<w:tab/>"); return at + 1;
      // A CR directly followed by LF consumes both bytes, so "\r\n" yields one <w:br/>, not two.
      case '\r': Element("<w:br/>"); return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
      case '\n': Element("<w:br/>"); return at + 1;
      case '&': Text().append("&amp;"); return at + 1;
      case '<': Text().append("&lt;"); return at + 1;
      case '>': Text().append("&gt;"); return at + 1;
      default: break;
    }
    // Control bytes below 0x20 reach this point with c < 0x80 and get length 0. A lone "\xC3" at
    // the end of the text also gets 0, because its continuation byte is missing. Each gives one
    // U+FFFD and advances a single byte.
    const std::size_t length = c >= 0x80 && !IsXmlNonCharacter(text, at) ? Utf8CharacterLength(text, at) : 0;
    if (length == 0) {
      Text().append(kReplacementCharacter);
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

  // Tabs and breaks are siblings of <w:t> inside the run, so any open text element must be closed
  // before one is written.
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
  // An empty text gets a paragraph with no run at all.
  if (text.empty()) {
    xml.append("<w:p/>");
    return;
  }
  xml.append("<w:p><w:r>");
  RunWriter(xml).Append(text);
  xml.append("</w:r></w:p>");
}

}  // namespace kestrel::automation::word
