// Texts that break naive quoting, for the tests that write values into statements and read
// them back byte for byte. Among them bytes that a GBK connection reads as the first half
// of a character. None starts with blanks or line breaks or ends with a blank, so trimming
// writers keep them whole.
#pragma once

#include <string>
#include <vector>

namespace kestrel::testing {

inline const std::vector<std::string>& HostileTexts() {
  static const std::vector<std::string> texts = {
      "O'Brien",
      "it''s",
      "back\\slash",
      "ends with a backslash\\",
      std::string("nul\0byte", 8),
      "cr\r\nlf",
      "double \"quote\"",
      "'); DROP TABLE sentinel; --",
      "\\'; SELECT 1; --",
      "ctrl\x1az",
      "caf\xc3\xa9",
      "\xbf'); DROP TABLE sentinel; --",
      "\xbf\\'",
      "x\xbf",
      "\x81\\",
  };
  return texts;
}

}  // namespace kestrel::testing
