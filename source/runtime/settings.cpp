/*
 * Keeps the process-wide table settings in one function-local static that is created on first use.
 * Each Set function stores the new value and returns the previous one, so a caller can restore it
 * afterwards; the getters read the current value.
 */
#include "kestrel/settings.hpp"

#include <utility>

namespace kestrel {

namespace {
struct TableSettings {
  bool deleted = false;
  bool exclusive = true;
  bool softSeek = false;
  bool wrap = false;
  std::string defaultDriver = "DBFNTX";
};

TableSettings& Settings() {
  static TableSettings settings;
  return settings;
}

// Moves the old value out before building the new one from `value`, so the string_view driver name
// becomes an owned std::string.
template <class T, class U>
T Replace(T& slot, U value) {
  T previous = std::move(slot);
  slot = T(std::move(value));
  return previous;
}
}  // namespace

bool SetDeleted(bool on) { return Replace(Settings().deleted, on); }
bool Deleted() { return Settings().deleted; }

bool SetExclusive(bool on) { return Replace(Settings().exclusive, on); }
bool Exclusive() { return Settings().exclusive; }

bool SetSoftSeek(bool on) { return Replace(Settings().softSeek, on); }
bool SoftSeek() { return Settings().softSeek; }

bool SetWrap(bool on) { return Replace(Settings().wrap, on); }
bool Wrap() { return Settings().wrap; }

std::string SetDefaultDriver(std::string_view driver) { return Replace(Settings().defaultDriver, driver); }
const std::string& DefaultDriver() { return Settings().defaultDriver; }

}  // namespace kestrel
