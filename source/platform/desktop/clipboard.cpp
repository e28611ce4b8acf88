/*
 * One process-wide clipboard held in a function-local static; every call takes its mutex before
 * reading or changing it. Open records the holding thread's id, empty, set and close check that
 * id, and the readers look at the state whatever thread holds it.
 */
#include "clipboard.hpp"

#include <mutex>
#include <new>
#include <thread>

namespace kestrel::desktop {

namespace {

struct ClipboardState {
  std::mutex lock;
  bool open = false;
  std::thread::id holder;                 // the thread that holds it open
  std::optional<std::int64_t> openWindow;  // the window of that open
  std::optional<std::int64_t> owner;       // set by the last empty
  // Only ever holds a string of at least one byte (the zero), which lets ClipboardText drop the
  // last byte without a size check.
  std::optional<std::string> block;        // the text and its terminating zero byte
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

bool HeldByThisThread(const ClipboardState& state) {
  return state.open && state.holder == std::this_thread::get_id();
}

}  // namespace

bool OpenClipboard(std::optional<std::int64_t> window) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  // Re-opening on the holding thread falls through and replaces openWindow with the new `window`.
  if (state.open && state.holder != std::this_thread::get_id()) return false;
  state.open = true;
  state.holder = std::this_thread::get_id();
  state.openWindow = window;
  return true;
}

bool EmptyClipboard() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  if (!HeldByThisThread(state)) return false;
  state.block.reset();
  state.owner = state.openWindow;
  return true;
}

bool SetClipboardText(std::string_view text) {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  if (!HeldByThisThread(state)) return false;
  try {
    // Builds the block in a local string first, so a bad_alloc leaves the block that was held
    // untouched.
    std::string block;
    block.reserve(text.size() + 1);
    block.append(text).push_back('\0');
    state.block = std::move(block);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CloseClipboard() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  if (!HeldByThisThread(state)) return false;
  // Closing keeps the block and the owner; holder is left stale but is ignored while open is
  // false.
  state.open = false;
  state.openWindow.reset();
  return true;
}

std::optional<std::string> ClipboardText() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  if (!state.block) return std::nullopt;
  return state.block->substr(0, state.block->size() - 1);
}

std::optional<std::string> ClipboardBlock() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  return state.block;
}

std::optional<std::int64_t> ClipboardOwner() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  return state.owner;
}

bool ClipboardIsOpen() {
  ClipboardState& state = State();
  std::lock_guard guard(state.lock);
  return state.open;
}

}  // namespace kestrel::desktop
