#include "query/tkestqry_columns.hpp"

#include <algorithm>
#include <cstdint>

#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"

namespace kestrel::detail {

namespace {

constexpr std::int64_t kMaxPadWidth = 65535;
constexpr std::int64_t kBitTypeCode = 16;
constexpr std::int64_t kFloatTypeCode = 4;
constexpr std::int64_t kDoubleTypeCode = 5;
constexpr std::int64_t kNotFixedDecimals = 31;
constexpr std::int64_t kVarStringTypeCode = 253;
constexpr std::int64_t kStringTypeCode = 254;

// The number that the raw bytes of a BIT value hold, read as the server's text of it would
// be: shown as its digits as an integer column's value is, and one past the signed 64-bit
// range with its exact digits, as a BIGINT UNSIGNED value.
Number BitNumber(std::string_view bytes) { return ServerNumber(std::to_string(BitValue(bytes))); }

// The length of `text` in characters: its code points when it is UTF-8, else its bytes.
std::size_t CharacterLength(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  std::size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

// Copies `text` into `out`, reusing the storage of a text `out` already holds, and pads it
// with blanks to `width` characters.
void AssignPadded(std::string_view text, std::size_t width, bool utf8, Value& out) {
  std::string& target = out.TextToOverwrite();
  const std::size_t length = width > 0 ? CharacterLength(text, utf8) : 0;
  const std::size_t blanks = length < width ? width - length : 0;
  target.clear();
  target.reserve(text.size() + blanks);
  target.append(text);
  target.append(blanks, ' ');
}

// A byte length of a description (a signed 32-bit number) in characters of
// `bytesPerCharacter` bytes, as a signed 32-bit number again.
std::int64_t CharacterWidth(const Value& bytes, unsigned bytesPerCharacter) {
  const auto length = static_cast<std::uint32_t>(bytes.AsNumber().AsInt());
  return static_cast<std::int32_t>(length / std::max(1u, bytesPerCharacter));
}

Number NumericValue(const ColumnPlan& column, std::string_view bytes) {
  return column.bit ? BitNumber(bytes) : ServerNumber(bytes);
}

// ---- Fetched bytes, one converter per type letter ----------------------------------------

void LogicalFromBytes(const ColumnPlan& column, std::string_view bytes, bool, Value& out) {
  out = NumericValue(column, bytes) != Number();
}

void NumberFromBytes(const ColumnPlan& column, std::string_view bytes, bool, Value& out) {
  out.AssignNumber(NumericValue(column, bytes));
}

void DateFromBytes(const ColumnPlan& column, std::string_view bytes, bool, Value& out) {
  // A date the server sends begins with a digit; only SQL NULL ("") and the like are blank.
  const bool blank = bytes.empty() || (!IsDigit(bytes.front()) && IsBlank(bytes));
  out.AssignDate(blank ? column.defaultDate : IsoToDate(bytes));
}

void MemoFromBytes(const ColumnPlan&, std::string_view bytes, bool, Value& out) { out.AssignText(bytes); }

void TextFromBytes(const ColumnPlan& column, std::string_view bytes, bool pad, Value& out) {
  AssignPadded(bytes, pad ? column.padWidth : 0, column.utf8, out);
}

void NilFromBytes(const ColumnPlan&, std::string_view, bool, Value& out) { out = Value(); }

BytesConverter ConverterFor(char letter) {
  switch (letter) {
    case 'L': return LogicalFromBytes;
    case 'N': return NumberFromBytes;
    case 'D': return DateFromBytes;
    case 'M': return MemoFromBytes;
    case 'C':
    case 'T': return TextFromBytes;
    default: return NilFromBytes;
  }
}

}  // namespace

std::uint64_t BitValue(std::string_view bytes) {
  std::uint64_t value = 0;
  for (unsigned char byte : bytes) value = (value << 8) | byte;
  return value;
}

std::vector<ColumnPlan> PlanColumns(const Array& aStructure,
                                    const std::vector<result_access::ColumnCharset>& charsets) {
  std::vector<ColumnPlan> columns;
  columns.reserve(aStructure.Len());
  for (const Value& description : aStructure) {
    const Array& element = description.AsArray();
    const result_access::ColumnCharset charset =
        columns.size() < charsets.size() ? charsets[columns.size()] : result_access::ColumnCharset();
    ColumnPlan column;
    column.name = element[1].AsText();
    column.key = "_" + column.name;
    column.defaultValue = element[3];
    column.typeCode = element[4].AsNumber().AsInt();
    column.bit = column.typeCode == kBitTypeCode;
    column.floating = (column.typeCode == kFloatTypeCode || column.typeCode == kDoubleTypeCode) &&
                      element[8].AsNumber().AsInt() >= kNotFixedDecimals;
    column.utf8 = charset.utf8;
    column.binary = charset.binary;
    column.width = CharacterWidth(element[5], charset.bytesPerCharacter);
    const std::int64_t widest = CharacterWidth(element[6], charset.bytesPerCharacter);
    column.padWidth = static_cast<std::size_t>(std::clamp<std::int64_t>(std::max(column.width, widest), 0, kMaxPadWidth));
    const std::string& letter = element[9].AsText();
    column.letter = letter.empty() ? 'U' : letter.front();
    column.exact = column.letter == 'M' ||
                   (column.binary && (column.typeCode == kVarStringTypeCode || column.typeCode == kStringTypeCode));
    column.blankName = IsBlank(column.name);
    column.defaultNumber = Val(column.defaultValue.AsText());
    column.defaultDate = SQLDATE2CLIP(column.defaultValue);
    column.fromBytes = ConverterFor(column.letter);
    columns.push_back(std::move(column));
  }
  return columns;
}

void ConvertInto(const ColumnPlan& column, const Value& value, bool pad, Value& out) {
  switch (column.letter) {
    case 'L':
      if (value.IsNil()) {
        out = column.defaultNumber != Number();
      } else {
        out = value.IsLogical() ? value.AsLogical() : (value.IsText() && NumericValue(column, value.AsText()) != Number());
      }
      break;
    case 'N':
      if (value.IsNil()) {
        out = column.defaultNumber;
      } else {
        out = value.IsNumber() ? value.AsNumber() : (value.IsText() ? NumericValue(column, value.AsText()) : Number());
      }
      break;
    case 'D':
      if (IsEmpty(value)) {
        out = column.defaultDate;
      } else {
        out = value.IsDate() ? value.AsDate() : IsoToDate(value.AsText());
      }
      break;
    case 'M': out = value.IsNil() ? Value("") : value; break;
    case 'C':
    case 'T': {
      const Value& source = value.IsNil() ? column.defaultValue : value;
      if (source.IsText()) {
        AssignPadded(source.AsText(), pad ? column.padWidth : 0, column.utf8, out);
      } else {
        out = source;
      }
      break;
    }
    default: out = Value(); break;
  }
}

void Unshare(Hash& buffer) {
  if (buffer.UseCount() > 1) buffer = buffer.DeepCopy();
}

}  // namespace kestrel::detail
