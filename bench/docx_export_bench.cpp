// Word-processor export benchmark: a 20,000-row, 8-column query exported to .docx by the
// word-processor exporter (through the Automation stand-in's word-processor model), side
// by side with the floor of the same work in the same run, libzip writing the finished
// document's XML.
//
//   export  the facade's Start on the loaded query: a table of 20,001 rows made, every
//           value formatted and put into its cell through the Automation calls (Cell,
//           Range, InsertBefore), the table formatted, the document saved as .docx
//   libzip  the parts of the document the export wrote (read back from its file before
//           the rounds, not timed) written into a new .docx with the same libzip calls and
//           compression
//
// The query is loaded once before the rounds (its load is not timed) and moved back to its
// first row before each export. Each side runs three times, alternating; the least wall
// time of each is compared. Both files must hold the same word/document.xml with its
// 20,001 table rows. Prints the times and `ratio docx-export-vs-zip <value> target 3.0
// met|not met`.
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV (scripts/bench.sh);
// the table is built in the database kestrel_docx_bench, which is dropped at the end.
#include <zip.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_report.hpp"
#include "export_bench_session.hpp"
#include "kestrel/tkestexp.hpp"

namespace {

constexpr const char* kDatabase = "kestrel_docx_bench";
constexpr const char* kSelect = "SELECT id, qty, price, born, name, code, amount, flag FROM bench ORDER BY id";
constexpr int kRows = 20000;
constexpr int kRounds = 3;
constexpr double kTarget = 3.0;

// The entries of a zip archive: names and uncompressed contents, in archive order.
using Parts = std::vector<std::pair<std::string, std::string>>;

Parts ReadParts(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("libzip cannot open " + path);
  Parts parts;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      zip_discard(archive);
      throw std::runtime_error("libzip cannot read an entry of " + path);
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(bytes.size())) {
      zip_discard(archive);
      throw std::runtime_error("libzip read a short entry of " + path);
    }
    parts.emplace_back(stat.name, std::move(bytes));
  }
  zip_discard(archive);
  return parts;
}

// The floor: `parts` written as a new archive, each entry from its buffer.
void WriteParts(const Parts& parts, const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("libzip cannot create " + path);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("libzip cannot add " + name);
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("libzip cannot write " + path);
  }
}

// The text of word/document.xml in `parts`; "" when there is none.
const std::string& DocumentXml(const Parts& parts) {
  static const std::string kNone;
  for (const auto& [name, bytes] : parts) {
    if (name == "word/document.xml") return bytes;
  }
  return kNone;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

}  // namespace

int main() {
  try {
    kestrel::bench::ExportBenchSession session(kDatabase, kRows, kSelect, "kestrel_docx_bench", ".docx");
    session.Export(kestrel::TKestrelExport::kWord);  // the finished document, whose parts the floor writes
    const Parts parts = ReadParts(session.ExportedPath());

    const kestrel::bench::BestTimes best = kestrel::bench::BestOfAlternating(
        kRounds, [&] { session.Export(kestrel::TKestrelExport::kWord); },
        [&] { WriteParts(parts, session.DirectPath()); });
    const std::string& xml = DocumentXml(parts);
    session.PrintTimes("docx export", best.first, "libzip", best.second,
                       " (document.xml " + std::to_string(xml.size()) + " bytes)");
    kestrel::bench::PrintTarget("docx-export-vs-zip", best.first / best.second, kTarget,
                                "table rows " + std::to_string(Occurrences(xml, "<w:tr>")));
    const bool same = DocumentXml(ReadParts(session.ExportedPath())) == xml &&
                      DocumentXml(ReadParts(session.DirectPath())) == xml;
    if (!same || Occurrences(xml, "<w:tr>") != static_cast<std::size_t>(kRows) + 1) {
      std::fprintf(stderr, "docx_export_bench: the documents do not hold the same table of %d rows\n", kRows + 1);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "docx_export_bench: %s\n", e.what());
    return 1;
  }
}
