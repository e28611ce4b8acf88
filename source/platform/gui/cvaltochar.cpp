/*
 * Renders a value as text: numbers with their padding trimmed, logicals as ".T."/".F.", nil as
 * "NIL".
 */
#include "cvaltochar.hpp"

#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/text.hpp"

namespace kestrel::gui {

std::string CVALTOCHAR(const Value& value) {
  switch (value.kind()) {
    case Kind::Text:
      return value.AsText();
    case Kind::Number:
      return AllTrim(NumberText(value.AsNumber()));
    case Kind::Date:
      return DateToText(value.AsDate());
    case Kind::Logical:
      return value.AsLogical() ? ".T." : ".F.";
    case Kind::Nil:
      return "NIL";
    // Any other kind gives "".
    default:
      return "";
  }
}

}  // namespace kestrel::gui
