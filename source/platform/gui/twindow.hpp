// TWindow: the main window of a window-kit program and its message loop.
//
// A window made with the kit's defaults has the kit's default position and size, no
// caption text, a system menu, a title bar, and minimise and maximise boxes. `Activate`
// shows it and runs the message loop on the calling thread until the user closes it; the
// window has no contents and no event handlers. In the terminal backend the window is
// printed and waits for Enter (see terminal_backend.hpp).
#pragma once

#include <memory>
#include <string>

#include "kestrel/object.hpp"

namespace kestrel::gui {

class TWindow : public Object {
 public:
  std::string cTitle;  // caption text; "" for none

  // A main window with the kit's defaults throughout; it is not shown yet.
  static std::shared_ptr<TWindow> New();

  // Shows the window normally and runs the message loop; returns when the user has
  // closed the window.
  void Activate();

  const MethodTable& Methods() const override;

 private:
  TWindow() = default;
};

}  // namespace kestrel::gui
