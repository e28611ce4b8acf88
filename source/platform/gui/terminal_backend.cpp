#include "terminal_backend.hpp"

#include <iostream>
#include <string>

namespace kestrel::gui::detail {
namespace {

class TerminalBackend final : public Backend {
 public:
  void ShowBox(const Box& box) override {
    Show(box.caption, box.text, box.button);
  }

  void RunMainWindow(std::string_view caption) override {
    Show(caption.empty() ? "Main window" : caption, "", "Close");
  }

 private:
  // Prints the frame around `text` and waits for Enter (or the end of input).
  static void Show(std::string_view caption, std::string_view text, std::string_view button) {
    std::cout << '[' << caption << "]\n";
    if (!text.empty()) std::cout << text << '\n';
    std::cout << "[ " << button << " ]\n" << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
  }
};

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace kestrel::gui::detail
