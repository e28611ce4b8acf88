#include "excel_workbook_check.hpp"

#include <zip.h>

#include <string_view>

namespace kestrel::automation::excel {

namespace {

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";
constexpr std::string_view kSheetEnd = "</worksheet>";

// The last bytes of the part `name` of the open archive `archive`; false when the part is
// missing or does not read to its end.
bool PartTail(zip_t* archive, const char* name, std::string& tail) {
  zip_file_t* part = zip_fopen(archive, name, 0);
  if (part == nullptr) return false;
  char buffer[1 << 16];
  zip_int64_t got = 0;
  while ((got = zip_fread(part, buffer, sizeof buffer)) > 0) {
    tail.append(buffer, static_cast<std::size_t>(got));
    if (tail.size() > 2 * sizeof buffer) tail.erase(0, tail.size() - sizeof buffer);
  }
  zip_fclose(part);
  return got == 0;
}

}  // namespace

std::string WorkbookFault(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return "the written workbook cannot be read back";
  std::string tail;
  const bool read = PartTail(archive, kSheetPart, tail);
  zip_discard(archive);
  if (!read) return "the written workbook holds no whole sheet";
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  if (!tail.ends_with(kSheetEnd)) return "the sheet was cut short while it was written (no room or a file size limit)";
  return "";
}

}  // namespace kestrel::automation::excel
