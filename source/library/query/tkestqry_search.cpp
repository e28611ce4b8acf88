// The query's search unit: key texts, Find, Locate, Seek and IsEqual.
#include "query/tkestqry_search.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"

namespace kestrel::detail {

namespace {

constexpr std::int64_t kMaxFixedDecimals = 30;  // a description's 31 means "not fixed" (FLOAT, DOUBLE)
constexpr std::size_t kMaxBitBytes = 8;
constexpr std::string_view kNullKey = "NULL";  // the key text of nil for most letters

bool TrueUnlessFalse(const Value& flag) { return !flag.IsLogical() || flag.AsLogical(); }

// The raw big-endian bytes of `number` as a BIT column sends them: the column's byte
// count, or more when the number needs more (such a key matches no value of the column).
std::string BitBytes(const ColumnPlan& column, std::uint64_t number) {
  const auto columnBytes = static_cast<std::size_t>(std::max<std::int64_t>(column.width, 1) + 7) / 8;
  std::size_t length = std::min(columnBytes, kMaxBitBytes);
  while (length < kMaxBitBytes && (number >> (8 * length)) != 0) ++length;
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[length - 1 - i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return bytes;
}

// The unsigned number that `n` stands for in a BIT column: the exact digits of a number
// past the signed 64-bit range (18446744073709551615), else the number cut toward zero.
std::uint64_t BitNumberOf(const Number& n) {
  const std::string_view exact = n.ExactText();
  std::uint64_t value = 0;
  if (!exact.empty() && std::from_chars(exact.data(), exact.data() + exact.size(), value).ec == std::errc()) return value;
  return static_cast<std::uint64_t>(n.AsInt());
}

// "1" or "0" for a logical column: a text by its numeric value, as the query reads one.
std::string LogicalKey(const Value& value) {
  if (value.IsText()) return Val(value.AsText()) == Number() ? "0" : "1";
  return CLIPVALUE2SQL(value, "L", false);
}

// The text a number column sends for `n` when its description fixes `decimals` digits
// after the point (2.5 is "2.50" in a DECIMAL(10,2) column); the number's own text when
// the column fixes none or those digits do not hold the number exactly.
std::string FixedDecimalsKey(const Number& n, std::int64_t decimals) {
  std::string plain = CLIPVALUE2SQL(Value(n), "N", false);
  if (decimals < 1 || decimals > kMaxFixedDecimals || n.Decimals() == decimals) return plain;
  std::string fixed = CLIPVALUE2SQL(Value(n.WithFormat(static_cast<int>(decimals), 0)), "N", false);
  return Val(fixed) == n ? fixed : plain;
}

// The text a server sends for `value` in a FLOAT or DOUBLE column: the double's shortest
// round-trip digits, written plainly while its first digit stands at most 15 places after
// the point ("0.000000000000012345") and its point at most 15 digits after the first digit
// or inside its digits ("999999999999999", "1234567890123456.8"); else a mantissa and an
// exponent without "+" or leading zeros ("1e15", "1.5e-16", "2.2250738585072014e-308").
// "" for an infinity or NaN, which no column holds.
std::string ServerDoubleText(double value) {
  constexpr long kLeastPlainPoint = -14;  // the point's place counted from the first digit
  constexpr long kMostPlainPoint = 15;
  if (!std::isfinite(value)) return std::string();
  char text[48];
  const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  const std::string_view scientific(text, static_cast<std::size_t>(end - text));
  const std::size_t e = scientific.find('e');
  const std::string_view mantissa = scientific.substr(0, e);
  const auto digits = static_cast<long>(std::count_if(mantissa.begin(), mantissa.end(), IsDigit));
  const char* exponentStart = text + e + 1;
  if (*exponentStart == '+') ++exponentStart;
  long exponent = 0;
  std::from_chars(exponentStart, end, exponent);
  const long point = exponent + 1;  // digits before the point; 0 or below: zeros after it
  if (point >= kLeastPlainPoint && (point <= kMostPlainPoint || digits > point)) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return std::string(static_cast<const char*>(text), end);
  }
  return std::string(mantissa) + "e" + std::to_string(exponent);
}

// The key text of the number `n` for a number column: as the server writes it for a FLOAT
// or DOUBLE column, else its decimal text, with the column's fixed decimals when `whole`
// and they hold it exactly.
std::string NumberKey(const ColumnPlan& column, const Number& n, std::int64_t decimals, bool whole) {
  if (column.floating) return ServerDoubleText(n.AsDouble());
  return whole ? FixedDecimalsKey(n, decimals) : CLIPVALUE2SQL(Value(n), "N", false);
}

// The position of every element of `fields` in place: a name becomes its column's
// position (FieldPos reports 9012 and gives 0 for one that no column has), a number stays.
// True when every element is then a column of the result.
bool ResolveColumns(QueryState& state, Array fields) {
  for (Value& field : fields) {
    if (field.IsText()) field = state.FieldToNum(field);
  }
  return std::all_of(fields.begin(), fields.end(),
                     [&state](const Value& field) { return state.Column(state.FieldToNum(field)) != nullptr; });
}

// Reads row `found` when a row was found and `lRefresh` asks for it; returns `found`.
std::int64_t MoveToFound(QueryState& state, std::int64_t found, const Value& lRefresh) {
  if (found > 0 && TrueUnlessFalse(lRefresh)) state.Query().GetRow(found);
  return found;
}

using ColumnsSearch = std::int64_t (*)(const Value& hResult, const Value& aFields, const Value& aKeys,
                                       const Value& nStart, const Value& nEnd, const Value& lNoCase);

// Find and Locate: the caller's arrays become positions and key texts, then `search` runs
// on them.
std::int64_t SearchColumns(QueryState& state, ColumnsSearch search, const Value& aValues, const Value& aFields,
                           const Value& nStart, const Value& nEnd, const Value& lRefresh, const Value& lNoCase) {
  TKestrelQry& query = state.Query();
  if (query.nRecCount == 0 || !aFields.IsArray() || !aValues.IsArray()) return 0;
  const Array fields = aFields.AsArray();
  if (!ResolveColumns(state, fields)) return 0;
  Array values = aValues.AsArray();
  const std::size_t keyed = std::min(values.Len(), fields.Len());
  for (std::size_t i = 1; i <= keyed; ++i) {
    const ColumnPlan* column = state.Column(state.FieldToNum(fields[i]));
    if (column) values[i] = KeyText(*column, values[i]);
  }
  return MoveToFound(state, search(query.hResult, fields, values, nStart, nEnd, lNoCase), lRefresh);
}

}  // namespace

std::string KeyText(const ColumnPlan& column, const Value& value) {
  if (value.IsText() && value.AsText() == kNullKey) return value.AsText();  // a key text already
  if (column.bit && (value.IsNumber() || value.IsLogical())) {
    return BitBytes(column, value.IsLogical() ? value.AsLogical() : BitNumberOf(value.AsNumber()));
  }
  if (column.bit && value.IsText()) return value.AsText();
  if (column.floating && column.letter == 'N' && (value.IsNumber() || (value.IsText() && !IsBlank(value.AsText())))) {
    return NumberKey(column, value.IsNumber() ? value.AsNumber() : Val(value.AsText()), 0, false);
  }
  switch (column.letter) {
    case 'M':
      return value.AsText();
    case 'L':
      return LogicalKey(value);
    default:
      return CLIPVALUE2SQL(value, std::string(1, column.letter), false);
  }
}

std::int64_t Find(QueryState& state, const Value& aValues, const Value& aFields, const Value& nStart,
                  const Value& nEnd, const Value& lRefresh, const Value& lNoCase) {
  return SearchColumns(state, &MYFIND, aValues, aFields, nStart, nEnd, lRefresh, lNoCase);
}

std::int64_t Locate(QueryState& state, const Value& aValues, const Value& aFields, const Value& nStart,
                    const Value& nEnd, const Value& lRefresh, const Value& lNoCase) {
  return SearchColumns(state, &MYLOCATE, aValues, aFields, nStart, nEnd, lRefresh, lNoCase);
}

std::int64_t Seek(QueryState& state, const Value& uValue, const Value& uField, const Value& nStart,
                  const Value& nEnd, const Value& lSoft, const Value& lRefresh) {
  TKestrelQry& query = state.Query();
  if (query.nRecCount == 0) return 0;
  const std::int64_t position = state.FieldToNum(uField);
  const ColumnPlan* column = state.Column(position);
  if (!column || column->letter == 'D') return 0;
  const bool soft = lSoft.AsLogical();
  std::string key;
  if (column->letter == 'N' && !column->bit) {
    const Number number = uValue.IsNumber() ? uValue.AsNumber() : Val(uValue.AsText());
    key = NumberKey(*column, number, query.FieldDec(position), !soft);
  } else {
    key = KeyText(*column, uValue);
  }
  const std::int64_t found = MYSEEK2(query.hResult, position, key, nStart, nEnd, soft, query.lInverted);
  return MoveToFound(state, found, lRefresh);
}

bool IsEqual(QueryState& state, const Value& cName) {
  if (!cName.IsText() || state.ColumnPosition(cName.AsText()) == 0) {
    state.Report(kErrNoSuchColumn);
    return false;
  }
  TKestrelQry& query = state.Query();
  const std::string key = "_" + cName.AsText();
  const Value* current = query.hRow.Find(key);
  const Value* loaded = query.hOldRow.Find(key);
  return current && loaded && *current == *loaded;
}

}  // namespace kestrel::detail

namespace kestrel {

std::int64_t TKestrelQry::Find(const Value& aValues, const Value& aFields, const Value& nStart, const Value& nEnd,
                               const Value& lRefresh, const Value& lNoCase) {
  return detail::Find(State(), aValues, aFields, nStart, nEnd, lRefresh, lNoCase);
}

std::int64_t TKestrelQry::Locate(const Value& aValues, const Value& aFields, const Value& nStart,
                                 const Value& nEnd, const Value& lRefresh, const Value& lNoCase) {
  return detail::Locate(State(), aValues, aFields, nStart, nEnd, lRefresh, lNoCase);
}

std::int64_t TKestrelQry::Seek(const Value& uValue, const Value& uField, const Value& nStart, const Value& nEnd,
                               const Value& lSoft, const Value& lRefresh) {
  return detail::Seek(State(), uValue, uField, nStart, nEnd, lSoft, lRefresh);
}

bool TKestrelQry::IsEqual(const Value& cName) { return detail::IsEqual(State(), cName); }

}  // namespace kestrel
