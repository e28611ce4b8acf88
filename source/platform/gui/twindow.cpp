/*
 * Activate hands the window's title to the current backend's main-window loop; the class's method
 * table is named "TWINDOW" and chained to Object's table.
 */
#include "twindow.hpp"

#include "backend.hpp"

namespace kestrel::gui {

std::shared_ptr<TWindow> TWindow::New() { return std::shared_ptr<TWindow>(new TWindow()); }

void TWindow::Activate() { detail::CurrentBackend().RunMainWindow(cTitle); }

const MethodTable& TWindow::Methods() const {
  static const MethodTable table("TWINDOW", &Object::Methods());
  return table;
}

}  // namespace kestrel::gui
