// The terminal backend of the window kit, used when no X display can be opened.
//
// A box is printed to standard output as its caption in brackets, its text, and a closing
// line naming its button:
//
//     [Information]
//     Conectado...
//     [ OK ]
//
// and the main window as "[Main window]" (or its title in brackets) followed by
// "[ Close ]". After each box and after the main window it waits for the user to press
// Enter; at the end of standard input it goes on at once.
#pragma once

#include <memory>

#include "backend.hpp"

namespace kestrel::gui::detail {

std::unique_ptr<Backend> MakeTerminalBackend();

}  // namespace kestrel::gui::detail
