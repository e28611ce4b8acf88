// Clipboard: the process's one text clipboard, with the open, owner and empty rules of a
// desktop clipboard. The desktop's own clipboard is never touched.
//
// The clipboard is opened by one thread at a time, optionally for an owner window (a
// window handle number, which is only recorded); between the open and the close only that
// thread may empty it or place text on it. Opening it again on the thread that holds it
// open succeeds. Emptying drops the text it held and makes the open's window (or none) its
// owner. Placing text keeps every byte, NUL bytes included, with no size limit other than
// memory; the clipboard holds the text and a terminating zero byte, as a plain-text block
// does. Every function reports only through its result; nothing is raised.
//
// Thread-safe: the state is guarded by a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::desktop {

// Opens the clipboard for the calling thread with `window` as the open's window (none:
// no owner window). True when it was opened, also when this thread held it open already
// (the open's window is then `window`); false when another thread holds it open.
bool OpenClipboard(std::optional<std::int64_t> window);

// Empties the clipboard: its text is gone, its owner becomes the open's window. False,
// changing nothing, when the calling thread does not hold it open.
bool EmptyClipboard();

// Places `text` on the clipboard as its plain text, replacing what it held. False,
// changing nothing, when the calling thread does not hold it open; false also when memory
// for the block cannot be had.
bool SetClipboardText(std::string_view text);

// Closes the clipboard. False when the calling thread does not hold it open.
bool CloseClipboard();

// ---- Reading, as another program reads it (the spreadsheet model's paste) and tests -----

// The plain text on the clipboard, every byte of it (without the terminating zero byte);
// nothing when it holds no text (never set, or emptied since).
std::optional<std::string> ClipboardText();

// The clipboard's block as placed: the text followed by its terminating zero byte;
// nothing when it holds no text.
std::optional<std::string> ClipboardBlock();

// The owner window that the last empty recorded (nothing: no owner window).
std::optional<std::int64_t> ClipboardOwner();

// True while some thread holds the clipboard open.
bool ClipboardIsOpen();

}  // namespace kestrel::desktop
