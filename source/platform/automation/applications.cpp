// The application models installed in the process: one line per model, its name and the
// function that starts an instance of it.
#include <vector>

#include "automation_registry.hpp"

namespace kestrel::automation::detail {

std::span<const InstalledModel> BuiltInModels() {
  static const std::vector<InstalledModel> models = {
  };
  return models;
}

}  // namespace kestrel::automation::detail
