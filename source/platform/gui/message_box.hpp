// Message boxes of the window kit: the information box, the warning box and WQOUT, the box
// of an array's values.
//
// Each box is modal: the call returns when the user has closed it. The kit's texts break
// lines with CR LF; a box shows each of them as a line of its own. In the terminal backend
// a box is printed and waits for Enter (see terminal_backend.hpp).
#pragma once

#include <string>
#include <string_view>

#include "kestrel/array.hpp"

namespace kestrel::gui {

// Shows `text` in an information box with the caption `caption` and an OK button.
void MSGINFO(std::string_view text, std::string_view caption = "Information");

// Shows `text` in a warning box with the caption `caption` and an OK button.
void NMSGBOX(std::string_view text, std::string_view caption = "Alert");

// The text WQOUT shows for `values`: for each value in order, CR LF followed by the value
// as CVALTOCHAR gives it; "" for an empty array.
std::string WqoutText(const Array& values);

// Shows the values of `values` in a warning box captioned "Alert" (NMSGBOX with
// WqoutText(values)); the text begins with an empty line and shows one value a line.
void WQOUT(const Array& values);

}  // namespace kestrel::gui
