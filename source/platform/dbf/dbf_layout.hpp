// The fields of a table as they stand in its file: what each caller's field becomes (the
// mapping of include/kestrel/dbf_table.hpp), the drivers and their memo files, and the
// bytes of a field's value in a record. Internal to the DBF table layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/dbf_table.hpp"
#include "kestrel/value.hpp"

namespace kestrel::dbf::detail {

inline constexpr std::size_t kMaxCharacterWidth = 254;
inline constexpr std::size_t kMaxNameBytes = 10;

// A driver: the memo file its tables keep their memo texts in.
enum class MemoKind { Dbt, Fpt };
struct Driver {
  std::string_view name;
  MemoKind memo;
  std::string_view memoExtension;  // with its point
  std::uint8_t versionWithMemo;    // the table's version byte when it has memo fields
};

// The driver named `name` (letter case aside); nullptr when none is.
const Driver* FindDriver(std::string_view name);

// One field in the file: its descriptor and its place in the record.
struct FieldLayout {
  std::string name;         // at most ten bytes, unique without regard to case
  char type = 'C';          // 'C', 'N', 'D', 'L' or 'M' ('F' read as 'N')
  std::size_t width = 1;    // bytes in the record
  std::size_t decimals = 0;
  std::size_t offset = 0;   // from the record's start (its deletion flag is byte 0)
};

// The fields that `specs` become, with their offsets; false with `reason` set when the list
// is empty, holds an unknown type, or its records would pass 65535 bytes.
bool LayoutFields(const std::vector<FieldSpec>& specs, std::vector<FieldLayout>& fields, std::string& reason);

// The length of a record of `fields` (deletion flag included).
std::size_t RecordLength(const std::vector<FieldLayout>& fields);

// How a value went into a field.
enum class Fit { Written, WrongKind, TooWide };

// Writes `value` into the `field.width` bytes at `out` for a character, numeric, date or
// logical field (nil: blanks). Returns WrongKind or TooWide, leaving `out` as it was, when
// the value does not suit the field.
Fit EncodeValue(const FieldLayout& field, const Value& value, char* out);

}  // namespace kestrel::dbf::detail
