/*
 * Turns each column description of a result structure into a ColumnPlan once per load, then
 * converts fetched or caller values column by column according to the plan's type letter.
 * PlanColumns builds the plans, and ConvertInto writes into an existing Value so that text storage
 * already held there is reused. BufferSlot remembers where a key sits in a Hash's entries and only
 * falls back to a lookup when that index no longer holds the key. QueryRows::Plan must run before
 * any slot is used, because it sizes both slot vectors to the column count.
 */
#include "tkestqry_columns.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"

namespace kestrel::detail {

namespace {

// Upper bound on padWidth, so a huge declared width in a description cannot force a huge padded
// text.
constexpr std::int64_t kMaxPadWidth = 65535;
constexpr std::int64_t kBitTypeCode = 16;

// The unsigned big-endian number that the raw bytes of a BIT value hold.
Number BitNumber(std::string_view bytes) {
  std::uint64_t value = 0;
  // Each byte shifts the earlier ones up eight bits, so the bytes 0x01 0x02 give 258; with more
  // than eight bytes only the last eight remain.
  for (unsigned char byte : bytes) value = (value << 8) | byte;
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return Number::Integer(static_cast<std::int64_t>(value));
  }
  // Values above the int64 maximum become a real with zero decimals.
  return Number::Real(static_cast<double>(value), 0);
}

// Copies `text` into `out`, reusing the storage of a text `out` already holds, and pads it
// with blanks to `width`.
void AssignPadded(std::string_view text, std::size_t width, Value& out) {
  if (!out.IsText()) out = std::string();
  std::string& target = out.Text();
  // Reserving the larger of the two sizes lets the assign and the padding resize share a single
  // allocation.
  target.reserve(std::max(width, text.size()));
  target.assign(text);
  if (target.size() < width) target.resize(width, ' ');
}

Number NumericValue(const ColumnPlan& column, const Value& text) {
  return column.bit ? BitNumber(text.AsText()) : Val(text.AsText());
}

Number DefaultNumber(const ColumnPlan& column) { return Val(column.defaultValue.AsText()); }

}  // namespace

std::vector<ColumnPlan> PlanColumns(const Array& aStructure) {
  std::vector<ColumnPlan> columns;
  columns.reserve(aStructure.Len());
  for (const Value& description : aStructure) {
    const Array& element = description.AsArray();
    ColumnPlan column;
    column.name = element[1].AsText();
    column.key = "_" + column.name;
    column.defaultValue = element[3];
    column.bit = element[4].AsNumber().AsInt() == kBitTypeCode;
    // A negative width clamps to 0, which means no padding.
    const std::int64_t width = std::max(element[5].AsNumber().AsInt(), element[6].AsNumber().AsInt());
    column.padWidth = static_cast<std::size_t>(std::clamp<std::int64_t>(width, 0, kMaxPadWidth));
    const std::string& letter = element[9].AsText();
    // An empty type letter becomes 'U', and ConvertInto turns that into nil.
    column.letter = letter.empty() ? 'U' : letter.front();
    columns.push_back(std::move(column));
  }
  return columns;
}

void ConvertInto(const ColumnPlan& column, const Value& value, bool pad, Value& out) {
  switch (column.letter) {
    case 'L':
      if (value.IsNil()) {
        out = DefaultNumber(column) != Number();
      } else {
        out = value.IsLogical() ? value.AsLogical() : (value.IsText() && NumericValue(column, value) != Number());
      }
      break;
    case 'N':
      if (value.IsNil()) {
        out = DefaultNumber(column);
      } else {
        out = value.IsNumber() ? value.AsNumber() : (value.IsText() ? NumericValue(column, value) : Number());
      }
      break;
    case 'D':
      // IsEmpty, not IsNil, so an empty value also takes the column default, converted from SQL
      // date form.
      if (IsEmpty(value)) {
        out = SQLDATE2CLIP(column.defaultValue);
      } else {
        out = value.IsDate() ? value.AsDate() : IsoToDate(value.AsText());
      }
      break;
    case 'M': out = value.IsNil() ? Value("") : value; break;
    case 'C':
    case 'T': {
      // Nil takes the column default, and a non-text source is stored unchanged and never padded.
      const Value& source = value.IsNil() ? column.defaultValue : value;
      if (source.IsText()) {
        AssignPadded(source.AsText(), pad ? column.padWidth : 0, out);
      } else {
        out = source;
      }
      break;
    }
    default: out = Value(); break;
  }
}

namespace {

bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

Value* BufferSlot::Find(Hash& buffer, const std::string& key) {
  const Hash::Entries& entries = buffer.entries();
  // The remembered index is trusted only while the entry there still holds the same key; otherwise
  // a hash lookup finds the value and a linear walk recovers its position for next time.
  if (index_ >= entries.size() || !SameKey(entries[index_].first, key)) {
    const Value* slot = buffer.Find(key);
    if (!slot) return nullptr;
    for (index_ = 0; &entries[index_].second != slot; ++index_) {
    }
  }
  // The buffer itself is not const: only its entries are reached through a const view.
  return const_cast<Value*>(&entries[index_].second);
}

Value& BufferSlot::In(Hash& buffer, const std::string& key) {
  if (Value* held = Find(buffer, key)) return *held;
  // Find runs again after Set, because adding the key can move the entries and invalidate earlier
  // addresses.
  buffer.Set(key, Value());
  return *Find(buffer, key);
}

void QueryRows::Plan(const Array& aStructure) {
  columns = PlanColumns(aStructure);
  rowSlots.assign(columns.size(), BufferSlot());
  oldRowSlots.assign(columns.size(), BufferSlot());
}

}  // namespace kestrel::detail
