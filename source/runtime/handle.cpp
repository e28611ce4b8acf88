/*
 * Wraps a non-null object and its release function in a shared holder that releases the object
 * when the last copy goes.
 */
#include "kestrel/handle.hpp"

namespace kestrel {

Handle::Handle(const HandleKind& kind, void* object, Release release) {
  if (!object) return;
  try {
    holder_ = std::make_shared<Holder>(&kind, object, release);
  } catch (...) {
    // If allocating the holder fails, the object is released here before the exception is
    // rethrown, so it does not leak.
    if (release) release(object);
    throw;
  }
}

Handle::Holder::~Holder() {
  if (object && release) release(object);
}

}  // namespace kestrel
