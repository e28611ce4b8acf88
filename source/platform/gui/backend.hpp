// Backend: how the window kit shows its boxes and its main window.
//
// Every box and window of the kit goes through the one backend of the process, chosen at
// its first use: the window backend (FLTK) when the X display named by DISPLAY can be
// opened, the terminal backend otherwise. Internal to the kit.
//
// Not thread-safe: the kit runs on the program's one thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::gui::detail {

// What a modal box looks like: its icon, caption, lines and its one button.
enum class BoxKind { Information, Warning, Error };

struct Box {
  BoxKind kind;
  std::string_view caption;
  std::string_view text;    // lines separated by LF
  std::string_view button;  // "OK", "Quit"
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows `box` and returns when the user has closed it.
  virtual void ShowBox(const Box& box) = 0;

  // Shows an empty main window of the kit's default position and size with the title
  // `caption` ("" for none) and runs the message loop until the user closes it.
  virtual void RunMainWindow(std::string_view caption) = 0;
};

// The backend of the process; the first call chooses it.
Backend& CurrentBackend();

// `text` with every CR LF pair turned into a single LF: the kit's texts break lines with
// CR LF, its backends with LF.
std::string DisplayText(std::string_view text);

}  // namespace kestrel::gui::detail
