#include "window_backend.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel::gui::detail {
namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

bool DisplayOpens() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

// The autoclose delay in seconds, 0 when the setting is absent or not a positive number.
double AutoCloseSeconds() {
  const char* text = std::getenv("KESTREL_GUI_AUTOCLOSE_MS");
  if (!text) return 0;
  const std::string_view digits(text);
  long milliseconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
  if (error != std::errc() || end != digits.data() + digits.size() || milliseconds <= 0) return 0;
  return static_cast<double>(milliseconds) / 1000.0;
}

// Closes the modal box that is showing, if any.
void CloseModal(void*) {
  if (Fl_Window* modal = Fl::modal()) modal->hide();
}

void CloseWindow(void* window) { static_cast<Fl_Window*>(window)->hide(); }

// Arms the autoclose timer for the lifetime of the object.
class AutoClose {
 public:
  AutoClose(Fl_Timeout_Handler close, void* data) : close_(close), data_(data) {
    if (const double seconds = AutoCloseSeconds(); seconds > 0) Fl::add_timeout(seconds, close_, data_);
  }
  ~AutoClose() { Fl::remove_timeout(close_, data_); }
  AutoClose(const AutoClose&) = delete;
  AutoClose& operator=(const AutoClose&) = delete;

 private:
  Fl_Timeout_Handler close_;
  void* data_;
};

class WindowBackend final : public Backend {
 public:
  // Closes FLTK's display connection when one was opened, which frees the fonts drawn on
  // it. FLTK keeps a few font patterns of its own until the process ends.
  ~WindowBackend() override {
    if (fl_display) fl_close_display();
  }

  void ShowBox(const Box& box) override {
    const std::string caption(box.caption);
    const std::string text(box.text);
    const std::string button(box.button);
    fl_message_title(caption.c_str());
    const char* previousButton = std::exchange(fl_close, button.c_str());
    AutoClose autoClose(CloseModal, nullptr);
    if (box.kind == BoxKind::Information) {
      fl_message("%s", text.c_str());
    } else {
      fl_alert("%s", text.c_str());
    }
    fl_close = previousButton;
  }

  void RunMainWindow(std::string_view caption) override {
    const std::string title(caption);
    Fl_Window window(kWindowWidth, kWindowHeight, title.c_str());
    window.end();
    window.show();
    AutoClose autoClose(CloseWindow, &window);
    while (window.shown()) Fl::wait();
  }
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend() {
  if (!DisplayOpens()) return nullptr;
  return std::make_unique<WindowBackend>();
}

}  // namespace kestrel::gui::detail
