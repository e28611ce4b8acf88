// TFont: a font object of the window kit: a face name, a size and a weight.
//
// The kit's backends draw with their own default font; a TFont records what was asked
// for, for the program to hand to kit objects that take one.
#pragma once

#include <memory>
#include <string>

#include "kestrel/object.hpp"

namespace kestrel::gui {

class TFont : public Object {
 public:
  std::string cFaceName;  // as given, e.g. "MS SANS SERIF"
  int nWidth = 0;         // character width; 0 lets the face choose
  int nHeight = 0;        // character height in points
  bool lBold = false;

  // A font of face `faceName`, `width` by `height`, bold when `bold`.
  static std::shared_ptr<TFont> New(std::string faceName, int width, int height, bool bold = false);

  const MethodTable& Methods() const override;

 private:
  TFont() = default;
};

}  // namespace kestrel::gui
