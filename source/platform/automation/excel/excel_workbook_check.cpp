#include "excel_workbook_check.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>

namespace kestrel::automation::excel {

namespace {

constexpr std::string_view kSheetPart = "xl/worksheets/sheet1.xml";
constexpr std::string_view kSheetEnd = "</worksheet>";
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;

std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool Holds(const std::string& bytes, std::size_t at, std::size_t size) { return at <= bytes.size() && size <= bytes.size() - at; }

// Where the data of the part `name` starts, its compressed size and its method; false when
// the zip's directory does not list it.
struct Part {
  std::size_t data = 0;
  std::size_t size = 0;
  std::uint32_t method = 0;
};

bool FindPart(const std::string& zip, std::string_view name, Part& part) {
  if (zip.size() < kEndOfDirectorySize) return false;
  std::size_t end = zip.size() - kEndOfDirectorySize;
  while (Little(zip, end, 4) != kEndOfDirectory) {
    if (end == 0 || zip.size() - end > 65535 + kEndOfDirectorySize) return false;
    --end;
  }
  std::size_t entry = Little(zip, end + 16, 4);
  for (std::uint32_t count = Little(zip, end + 10, 2); count > 0; --count) {
    if (!Holds(zip, entry, 46) || Little(zip, entry, 4) != kDirectoryEntry) return false;
    const std::size_t nameLength = Little(zip, entry + 28, 2);
    if (!Holds(zip, entry + 46, nameLength)) return false;
    if (std::string_view(zip).substr(entry + 46, nameLength) == name) {
      const std::size_t local = Little(zip, entry + 42, 4);
      if (!Holds(zip, local, 30) || Little(zip, local, 4) != kLocalHeader) return false;
      part.method = Little(zip, entry + 10, 2);
      part.size = Little(zip, entry + 20, 4);
      part.data = local + 30 + Little(zip, local + 26, 2) + Little(zip, local + 28, 2);
      return Holds(zip, part.data, part.size);
    }
    entry += 46 + nameLength + Little(zip, entry + 30, 2) + Little(zip, entry + 32, 2);
  }
  return false;
}

// The last bytes of the deflated `data`, or of the stored data for method 0; false when it
// does not inflate to its end.
bool Tail(std::string_view data, std::uint32_t method, std::string& tail) {
  if (method == 0) {
    tail = std::string(data.substr(data.size() - std::min(data.size(), kSheetEnd.size() + 64)));
    return true;
  }
  z_stream stream{};
  if (method != Z_DEFLATED || inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  char buffer[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - stream.avail_out;
    tail.append(buffer, produced);
    if (tail.size() > 2 * sizeof buffer) tail.erase(0, tail.size() - sizeof buffer);
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

}  // namespace

std::string WorkbookFault(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string zip((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.eof() && file.fail()) return "the written workbook cannot be read back";
  Part part;
  if (!FindPart(zip, kSheetPart, part)) return "the written workbook holds no whole sheet";
  std::string tail;
  if (!Tail(std::string_view(zip).substr(part.data, part.size), part.method, tail)) {
    return "the written workbook's sheet does not unpack";
  }
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  if (!tail.ends_with(kSheetEnd)) return "the sheet was cut short while it was written (no room or a file size limit)";
  return "";
}

}  // namespace kestrel::automation::excel
