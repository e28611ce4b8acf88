// The work areas of the process, its default driver, and the layer's reports.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dbf_file.hpp"
#include "dbf_layout.hpp"
#include "kestrel/dbf_table.hpp"
#include "kestrel/error.hpp"
#include "kestrel/text.hpp"

namespace kestrel::dbf {

namespace {

// Owns the open table of one work area. The alias is cleared whenever the table leaves the area.
struct Area {
  std::unique_ptr<detail::TableFile> table;
  std::string alias;
};

// Every work area; the tables still open are closed, with all they hold written, when the
// process ends.
struct Areas {
  // Area numbers index the array directly, so the array has kDbfAreas + 1 slots.
  std::array<Area, kDbfAreas + 1> areas;  // [0] unused: areas count from 1
  int current = 1;
  std::string defaultDriver = "DBFNTX";

  ~Areas() {
    for (Area& area : areas) area.table.reset();
  }
};

// A function-local static, built on first use and destroyed at process exit; its destructor then
// closes the tables.
Areas& State() {
  static Areas state;
  return state;
}

// Always returns false, so callers can write `return Report(...)` or `ok || Report(...)`.
bool Report(const detail::Failure& failure, const std::string& operation) {
  RaiseError(Error("DBF", failure.code, failure.text, operation));
  return false;
}

// The table open in `area`; nullptr (after reporting kDbfNoTable for `operation`) when none.
detail::TableFile* TableOf(int area, const char* operation) {
  if (area >= 1 && area <= kDbfAreas && State().areas[static_cast<std::size_t>(area)].table) {
    return State().areas[static_cast<std::size_t>(area)].table.get();
  }
  Report({kDbfNoTable, "work area " + std::to_string(area) + " holds no table"}, operation);
  return nullptr;
}

// The device and inode of each open table, so that create and erase can refuse a file that a work
// area holds, whatever path names it.
std::vector<detail::FileIdentity> OpenFiles() {
  std::vector<detail::FileIdentity> files;
  for (const Area& area : State().areas) {
    if (area.table) files.push_back(area.table->Identity());
  }
  return files;
}

}  // namespace

const std::string& DefaultDriver() { return State().defaultDriver; }

bool SetDefaultDriver(std::string_view driver) {
  const detail::Driver* known = detail::FindDriver(driver);
  if (!known) return Report({kDbfDriver, "no driver \"" + std::string(driver) + "\""}, "set default driver");
  State().defaultDriver = std::string(known->name);
  return true;
}

bool CreateTable(const std::string& fileName, const std::vector<FieldSpec>& fields, std::string_view driver) {
  const std::string operation = "create \"" + fileName + "\"";
  // An empty `driver` means the current default driver.
  const std::string_view named = driver.empty() ? std::string_view(State().defaultDriver) : driver;
  const detail::Driver* known = detail::FindDriver(named);
  if (!known) return Report({kDbfDriver, "no driver \"" + std::string(named) + "\""}, operation);
  std::vector<detail::FieldLayout> layout;
  std::string reason;
  if (!detail::LayoutFields(fields, layout, reason)) return Report({kDbfStructure, reason}, operation);
  detail::Failure failure;
  if (!detail::CreateTableFiles(fileName, layout, *known, OpenFiles(), failure)) return Report(failure, operation);
  return true;
}

bool EraseTable(const std::string& fileName) {
  detail::Failure failure;
  // Report runs only when the erase failed, and its false becomes the result.
  return detail::EraseTableFiles(fileName, OpenFiles(), failure) || Report(failure, "erase \"" + fileName + "\"");
}

int CurrentArea() { return State().current; }

// Only the range is checked. The selected area may hold no table.
bool SelectArea(int area) {
  if (area < 1 || area > kDbfAreas) {
    return Report({kDbfNoTable, "no work area " + std::to_string(area)}, "select area");
  }
  State().current = area;
  return true;
}

int AreaOf(std::string_view alias) {
  for (int area = 1; area <= kDbfAreas; ++area) {
    const Area& held = State().areas[static_cast<std::size_t>(area)];
    // Matches without regard to case and only in areas that hold a table. 0 means no area uses the
    // alias.
    if (held.table && EqualsNoCase(held.alias, alias)) return area;
  }
  return 0;
}

// Returns the lowest empty area, or 0 when every area holds a table.
int FreeArea() {
  for (int area = 1; area <= kDbfAreas; ++area) {
    if (!State().areas[static_cast<std::size_t>(area)].table) return area;
  }
  return 0;
}

bool UseTable(const std::string& fileName, const std::string& alias) {
  const std::string operation = "use \"" + fileName + "\" as \"" + alias + "\"";
  const int current = State().current;
  if (IsBlank(alias) || alias.find('\0') != std::string::npos) {
    return Report({kDbfAliasInUse, "\"" + alias + "\" is no alias"}, operation);
  }
  const int holder = AreaOf(alias);
  // The current area may reopen under its own alias, since that area is closed first.
  if (holder != 0 && holder != current) {
    return Report({kDbfAliasInUse, "the alias is in use in work area " + std::to_string(holder)}, operation);
  }
  Area& area = State().areas[static_cast<std::size_t>(current)];
  // The area is emptied before the open. If the open fails, the area stays empty. A close failure
  // is reported, but the open still goes ahead.
  CloseArea(current);
  detail::Failure failure;
  area.table = detail::TableFile::Open(fileName, failure);
  if (!area.table) return Report(failure, operation);
  // The alias is set only after a successful open, so an area never keeps an alias without a
  // table.
  area.alias = alias;
  return true;
}

bool AppendBlank(int area) {
  detail::TableFile* table = TableOf(area, "append blank");
  if (!table) return false;
  detail::Failure failure;
  return table->AppendBlank(failure) || Report(failure, "append blank");
}

bool PutField(int area, std::int64_t position, const Value& value) {
  detail::TableFile* table = TableOf(area, "put field");
  if (!table) return false;
  detail::Failure failure;
  return table->Put(position, value, failure) || Report(failure, "put field " + std::to_string(position));
}

bool CommitArea(int area) {
  detail::TableFile* table = TableOf(area, "commit");
  if (!table) return false;
  detail::Failure failure;
  return table->Commit(failure) || Report(failure, "commit area " + std::to_string(area));
}

std::int64_t RecordCount(int area) {
  // An area out of range or without a table gives 0, with no report.
  if (area < 1 || area > kDbfAreas) return 0;
  const Area& held = State().areas[static_cast<std::size_t>(area)];
  return held.table ? held.table->RecordCount() : 0;
}

bool CloseArea(int area) {
  if (area < 1 || area > kDbfAreas) return false;
  Area& held = State().areas[static_cast<std::size_t>(area)];
  if (!held.table) return false;
  // The table is moved out first, so the area is empty even when closing fails.
  const std::unique_ptr<detail::TableFile> table = std::move(held.table);
  held.alias.clear();
  detail::Failure failure;
  return table->Close(failure) || Report(failure, "close area " + std::to_string(area));
}

void CloseAllAreas() {
  // Every area is closed, each failure reported separately, and area 1 becomes current again.
  for (int area = 1; area <= kDbfAreas; ++area) CloseArea(area);
  State().current = 1;
}

}  // namespace kestrel::dbf
