/*
 * Turns a column's picture into a spreadsheet number format by checking which of the locale's
 * thousands and decimal separators the picture contains.
 */
#include "export/tkestexp_excel_pictures.hpp"

#include <string>

#include "kestrel/binding.hpp"
#include "kestrel/error.hpp"

namespace kestrel {

Value CLP2XLNUMPIC(const Value& cPicture) {
  const std::string decimal = GETDECIMALSEP();
  const std::string thousands = GETTHOUSANDSEP();
  if (cPicture.IsNil()) return Value("0");
  if (!cPicture.IsText()) {
    return RaiseError(Error("BASE", 1108, "Argument error: a number picture that is no text", "CLP2XLNUMPIC"));
  }
  const std::string& picture = cPicture.AsText();
  const auto holds = [&picture](const std::string& separator) {
    return !separator.empty() && picture.find(separator) != std::string::npos;
  };
  std::string format;
  // Only whether each separator occurs matters, not how many digits the picture holds, so
  // 9,999,999.9 and 999,999.99 give the same format.
  if (holds(thousands)) format += "#" + thousands + "##";
  if (holds(decimal)) format += "0" + decimal + "00";
  if (format.empty()) return Value();
  return Value(format);
}

}  // namespace kestrel
