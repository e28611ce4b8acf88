// The window backend of the window kit: real X11 windows drawn with FLTK 1.3.
//
// FLTK (Debian's libfltk1.3-dev) because it is small (one library over Xlib, no service
// daemons or theme engines), has been maintained for decades with a stable API, and
// gives modal message boxes and a plain top-level window with a message loop, which is all
// the kit needs.
//
// Boxes are FLTK's modal message boxes with the box's one button: the information box with
// the "i" icon, the warning and error boxes with the "!" icon. The main
// window is an empty 640x480 window placed by the window manager.
//
// Test-only setting: when the environment variable KESTREL_GUI_AUTOCLOSE_MS holds a
// positive number, every box and the main window close by themselves after that many
// milliseconds, as if the user had closed them.
#pragma once

#include <memory>

#include "backend.hpp"

namespace kestrel::gui::detail {

// The window backend, or nullptr when DISPLAY is unset or empty or its display cannot be
// opened (FLTK itself would end the process on such a display).
std::unique_ptr<Backend> MakeWindowBackend();

}  // namespace kestrel::gui::detail
