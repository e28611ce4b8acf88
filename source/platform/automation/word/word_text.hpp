// The WordprocessingML of a cell's text: how the bytes that a caller inserted become the
// runs of the cell's paragraph, so that every character is kept and the file always opens.
//
//   TAB                     the format's tab (<w:tab/>)
//   CR LF, a lone CR or LF  one line break (<w:br/>); a reader gives "\n" for it
//   & < >                   escaped (&amp; &lt; &gt;)
//   valid UTF-8             kept as it is
//   bytes that are not valid UTF-8 (a stray continuation byte, an overlong form, a
//   surrogate, a code point above U+10FFFF), other control characters (NUL included) and
//   U+FFFE, U+FFFF, which XML cannot hold
//                           U+FFFD, one per invalid byte or per character
// Leading and trailing blanks are kept (xml:space="preserve").
#pragma once

#include <string>
#include <string_view>

namespace kestrel::automation::word {

// Appends the paragraph of one cell holding `text` to `xml`: "<w:p/>" for an empty text,
// else "<w:p><w:r>...</w:r></w:p>" as above.
void AppendCellParagraph(std::string& xml, std::string_view text);

}  // namespace kestrel::automation::word
