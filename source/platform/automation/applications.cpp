// The application models installed in the process: one line per model, its name and the
// function that starts an instance of it.
#include <vector>

#include "automation_registry.hpp"
#include "excel/excel_application.hpp"
#include "word/word_application.hpp"

namespace kestrel::automation::detail {

std::span<const InstalledModel> BuiltInModels() {
  static const std::vector<InstalledModel> models = {
      {"Excel.Application", &excel::ExcelApplication::Start},
      {"Word.Application", &word::WordApplication::Start},
  };
  return models;
}

}  // namespace kestrel::automation::detail
