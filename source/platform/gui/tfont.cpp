/*
 * Objects are made only through New, because the constructor is private; the class gets a method
 * table named "TFONT" chained to Object's table.
 */
#include "tfont.hpp"

#include <utility>

namespace kestrel::gui {

std::shared_ptr<TFont> TFont::New(std::string faceName, int width, int height, bool bold) {
  std::shared_ptr<TFont> font(new TFont());
  font->cFaceName = std::move(faceName);
  font->nWidth = width;
  font->nHeight = height;
  font->lBold = bold;
  return font;
}

const MethodTable& TFont::Methods() const {
  // The table is built on the first call, and every TFont then returns this same table.
  static const MethodTable table("TFONT", &Object::Methods());
  return table;
}

}  // namespace kestrel::gui
