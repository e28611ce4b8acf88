#include "kestrel/handle.hpp"

namespace kestrel {

Handle::Handle(std::string_view kind, void* object, Release release) {
  if (object) holder_ = std::make_shared<Holder>(kind, object, release);
}

Handle::Holder::~Holder() {
  if (object && release) release(object);
}

}  // namespace kestrel
