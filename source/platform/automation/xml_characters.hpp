// The characters of a caller's text that the models' XML files (the workbook's sheet, the
// document's body) can hold. Texts are bytes meant as UTF-8; XML holds every character
// but the C0 controls other than TAB, LF and CR, and U+FFFE and U+FFFF. Each model decides
// what it writes for the rest (see excel_workbook_file.hpp and word/word_text.hpp).
//
// Thread-safe: pure functions.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrel::automation {

// The Unicode replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length (2 to 4) of the well-formed UTF-8 character of two or more bytes that starts
// at `at` of `text`: no overlong form, surrogate or code point above U+10FFFF. 0 when the
// bytes there are no such character (an ASCII byte, a stray continuation byte, a sequence
// cut short).
std::size_t Utf8CharacterLength(std::string_view text, std::size_t at);

// True when `text` holds U+FFFE or U+FFFF at `at` (well-formed UTF-8, but no XML
// character).
bool IsXmlNonCharacter(std::string_view text, std::size_t at);

}  // namespace kestrel::automation
