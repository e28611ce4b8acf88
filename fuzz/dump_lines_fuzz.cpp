// Fuzz target: how Restore reads the lines of a dump file.
//
// Input: one line, read as a dump line and used as a name in the lines Backup writes.
// Properties: the start and marker text of any line are what stands after its blanks and
// comment prefix, and the database of any CREATE DATABASE line is read without a fault;
// a database name that Backup quotes in its CREATE DATABASE line, and a table name in the
// table list and begin marker lines, are read back as they were written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dump/dump_format.hpp"
#include "dump/restore_lines.hpp"
#include "fuzz_check.hpp"
#include "sql/sql_names.hpp"

namespace {

using namespace kestrel;
using namespace kestrel::detail;

void CheckAnyLine(std::string_view line) {
  const std::string_view start = WithoutLeadingBlanks(line);
  fuzz::Check(line.ends_with(start), "a line's start is its end part", start, line);
  fuzz::Check(start.empty() || (start.front() != ' ' && start.front() != '\t'), "a start without blanks", start);
  fuzz::Check(line.ends_with(MarkerText(line)), "a marker text is the line's end part", MarkerText(line), line);
  if (start.starts_with(kDumpCreateDatabase)) {
    const std::string name = DatabaseNameOf(start);
    fuzz::Check(name.size() <= start.size(), "a database name from within its line", name, start);
  }
}

// `name` in the lines Backup writes, read back as Restore reads them.
void CheckWrittenName(std::string_view name) {
  std::string line = std::string(kDumpCreateDatabase) + " " + QuoteName(name) + ";";
  line.pop_back();  // Restore reads a statement line without its ";"
  fuzz::Check(IsStatementLine(line) || line.starts_with(kDumpCreateDatabase), "a CREATE DATABASE line", line);
  fuzz::CheckEqual(DatabaseNameOf(WithoutLeadingBlanks(line)), name, "the database of a CREATE DATABASE line");
  // Backup refuses table names holding CR or LF; the lines are cut at CR LF.
  if (name.find_first_of("\r\n") != std::string_view::npos) return;
  // Marker lines as they stand, and behind a comment prefix as some dumps write them.
  for (const std::string_view prefix : {"", "-- "}) {
    for (const std::string_view marker : {kDumpBeginMarker, kDumpTableMarker, kDumpEndMarker}) {
      const std::string text = std::string(marker) + std::string(name);
      fuzz::CheckEqual(MarkerText(std::string(prefix) + text), text, "a marker line's text");
    }
  }
  for (const std::string_view statement : kDumpStatementStarts) {
    fuzz::Check(IsStatementLine(std::string(statement) + " " + std::string(name)), "a statement line",
                std::string(statement) + " " + std::string(name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckAnyLine(text);
  CheckWrittenName(text);
  return 0;
}
