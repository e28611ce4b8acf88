/*
 * New stores only the resource name; the class gets a method table named "TICON" chained to
 * Object's table.
 */
#include "ticon.hpp"

#include <utility>

namespace kestrel::gui {

std::shared_ptr<TIcon> TIcon::New(std::string resourceName) {
  std::shared_ptr<TIcon> icon(new TIcon());
  icon->cResName = std::move(resourceName);
  return icon;
}

const MethodTable& TIcon::Methods() const {
  static const MethodTable table("TICON", &Object::Methods());
  return table;
}

}  // namespace kestrel::gui
