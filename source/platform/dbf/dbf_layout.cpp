// The fields of a table: the type-letter mapping, the names, the offsets.
#include "dbf_layout.hpp"

#include <algorithm>
#include <array>

#include "dbf_format.hpp"
#include "kestrel/text.hpp"

namespace kestrel::dbf::detail {

namespace {

constexpr std::size_t kMaxRecordLength = 65535;
constexpr std::size_t kMaxFields = (65535 - 33) / 32;  // the header length is 16 bits
constexpr std::size_t kMaxNumericDecimals = 15;
constexpr std::size_t kFloatWidth = 24;  // "-2.2250738585072014e-308": the longest shortest double
constexpr std::int64_t kFloatingDecimals = 31;
constexpr std::size_t kMemoWidth = 10;

constexpr std::array<Driver, 2> kDrivers = {{
    {"DBFNTX", MemoKind::Dbt, ".dbt", kVersionDbtMemo},
    {"DBFCDX", MemoKind::Fpt, ".fpt", kVersionFptMemo},
}};

std::size_t Clamp(std::int64_t value, std::size_t low, std::size_t high) {
  if (value < static_cast<std::int64_t>(low)) return low;
  return static_cast<std::size_t>(value) > high ? high : static_cast<std::size_t>(value);
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `name` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string CutName(std::string_view name, std::size_t bytes) {
  if (name.size() <= bytes) return std::string(name);
  while (bytes > 0 && IsUtf8Continuation(name[bytes])) --bytes;
  return std::string(name.substr(0, bytes));
}

bool NameTaken(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualsNoCase(n, name); });
}

// `given` as a field name may hold it: NUL bytes as "_".
std::string Sanitized(std::string given) {
  std::replace(given.begin(), given.end(), '\0', '_');
  return given;
}

// The field names of `specs`, unique without regard to case. A name that fits ten bytes
// keeps it, unless an earlier one already has it, so that a column is never found under
// another's name; the others are cut to ten bytes (an empty one is "F") and, where that
// is taken, get their end replaced by "_1", "_2", ... until it is unique.
std::vector<std::string> FieldNames(const std::vector<FieldSpec>& specs) {
  std::vector<std::string> names(specs.size());
  std::vector<std::string> taken;
  std::vector<bool> kept(specs.size(), false);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const std::string name = Sanitized(specs[i].name);
    if (name.empty() || name.size() > kMaxNameBytes || NameTaken(taken, name)) continue;
    names[i] = name;
    kept[i] = true;
    taken.push_back(name);
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (kept[i]) continue;
    const std::string given = Sanitized(specs[i].name);
    std::string name = CutName(given, kMaxNameBytes);
    if (name.empty()) name = "F";
    for (std::size_t n = 1; NameTaken(taken, name); ++n) {
      const std::string suffix = "_" + std::to_string(n);
      name = CutName(given, kMaxNameBytes - suffix.size()) + suffix;
    }
    names[i] = name;
    taken.push_back(name);
  }
  return names;
}

void SetNumeric(FieldLayout& field, std::int64_t width, std::int64_t decimals) {
  field.type = 'N';
  if (decimals >= kFloatingDecimals) {
    field.width = Clamp(std::max<std::int64_t>(width, kFloatWidth), 1, kMaxCharacterWidth);
    field.decimals = 0;
    return;
  }
  field.decimals = Clamp(decimals, 0, kMaxNumericDecimals);
  const std::int64_t least = field.decimals > 0 ? static_cast<std::int64_t>(field.decimals) + 2 : 1;
  field.width = Clamp(std::max(width, least), 1, kMaxCharacterWidth);
}

// The field of `spec` (name aside); false for an unknown type letter.
bool SetType(FieldLayout& field, const FieldSpec& spec) {
  const char letter = spec.type.empty() ? '\0' : UpperChar(spec.type.front());
  switch (letter) {
    case 'C':
    case 'T':
      if (spec.width > static_cast<std::int64_t>(kMaxCharacterWidth)) {
        field.type = 'M';
        field.width = kMemoWidth;
      } else {
        field.type = 'C';
        field.width = Clamp(spec.width, 1, kMaxCharacterWidth);
      }
      return true;
    case 'U':
      field.type = 'C';
      field.width = Clamp(spec.width, 1, kMaxCharacterWidth);
      return true;
    case 'M':
      field.type = 'M';
      field.width = kMemoWidth;
      return true;
    case 'N':
      SetNumeric(field, spec.width, spec.decimals);
      return true;
    case 'D':
      field.type = 'D';
      field.width = 8;
      return true;
    case 'L':
      field.type = 'L';
      field.width = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

const Driver* FindDriver(std::string_view name) {
  for (const Driver& driver : kDrivers) {
    if (EqualsNoCase(driver.name, name)) return &driver;
  }
  return nullptr;
}

bool LayoutFields(const std::vector<FieldSpec>& specs, std::vector<FieldLayout>& fields, std::string& reason) {
  fields.clear();
  if (specs.empty()) {
    reason = "the field list is empty";
    return false;
  }
  if (specs.size() > kMaxFields) {
    reason = "more than " + std::to_string(kMaxFields) + " fields";
    return false;
  }
  const std::vector<std::string> names = FieldNames(specs);
  std::size_t offset = 1;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const FieldSpec& spec = specs[i];
    FieldLayout field;
    if (!SetType(field, spec)) {
      reason = "field \"" + spec.name + "\" has the unknown type \"" + spec.type + "\"";
      return false;
    }
    field.name = names[i];
    field.offset = offset;
    offset += field.width;
    fields.push_back(std::move(field));
  }
  if (offset > kMaxRecordLength) {
    reason = "a record would take " + std::to_string(offset) + " bytes, more than 65535";
    return false;
  }
  return true;
}

std::size_t RecordLength(const std::vector<FieldLayout>& fields) {
  return fields.empty() ? 1 : fields.back().offset + fields.back().width;
}

}  // namespace kestrel::dbf::detail
