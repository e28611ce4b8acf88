/*
 * Each box passes its text through DisplayText and hands the current backend a Box of its kind,
 * caption and single button. WQOUT builds its text with WqoutText and shows it as a warning box.
 */
#include "message_box.hpp"

#include "kestrel/value.hpp"
#include "backend.hpp"
#include "cvaltochar.hpp"

namespace kestrel::gui {

void MSGINFO(std::string_view text, std::string_view caption) {
  const std::string lines = detail::DisplayText(text);
  detail::CurrentBackend().ShowBox({detail::BoxKind::Information, caption, lines, "OK"});
}

void NMSGBOX(std::string_view text, std::string_view caption) {
  const std::string lines = detail::DisplayText(text);
  detail::CurrentBackend().ShowBox({detail::BoxKind::Warning, caption, lines, "OK"});
}

std::string WqoutText(const Array& values) {
  std::string text;
  for (const Value& value : values) {
    // The separator comes before each value, so the text starts with a line break: {1, "a"} gives
    // "\r\n1\r\na".
    text += "\r\n";
    text += CVALTOCHAR(value);
  }
  return text;
}

void WQOUT(const Array& values) { NMSGBOX(WqoutText(values)); }

}  // namespace kestrel::gui
