/*
 * Chooses the process's one backend once, falling back to the terminal, and normalises line breaks
 * for display.
 */
#include "backend.hpp"

#include <memory>

#include "terminal_backend.hpp"
#include "window_backend.hpp"

namespace kestrel::gui::detail {

Backend& CurrentBackend() {
  // The lambda runs only at the first call; a null window backend selects the terminal one.
  static const std::unique_ptr<Backend> backend = [] {
    std::unique_ptr<Backend> window = MakeWindowBackend();
    return window ? std::move(window) : MakeTerminalBackend();
  }();
  return *backend;
}

std::string DisplayText(std::string_view text) {
  std::string display;
  display.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    display += text[i];
  }
  return display;
}

}  // namespace kestrel::gui::detail
