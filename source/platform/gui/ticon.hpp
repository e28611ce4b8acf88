// TIcon: an icon object of the window kit, loaded from the program's resources by name.
//
// Programs on Linux carry no icon resources, so every icon holds no image; the object
// keeps the name it was asked for.
#pragma once

#include <memory>
#include <string>

#include "kestrel/object.hpp"

namespace kestrel::gui {

class TIcon : public Object {
 public:
  std::string cResName;  // the resource name asked for, e.g. "system"

  // The icon of resource `resourceName`; it holds no image (see above).
  static std::shared_ptr<TIcon> New(std::string resourceName);

  const MethodTable& Methods() const override;

 private:
  TIcon() = default;
};

}  // namespace kestrel::gui
