// Fuzz target: CLIPVALUE2SQL, the SQL literal of a value, over random values, type letters
// and flags.
//
// Properties, for the forms that can be checked without a server (the server's own reading
// of the literals is checked by the tests):
//   - a quoted result is one well-formed '...' literal (quotes balanced, escapes whole) as
//     the server reads it under backslash escapes;
//   - "C" of a text escaped first with VAL2ESCAPE (as callers escape it) reads back as the
//     text without its leading blanks and tabs and trailing blanks; "M" of a text that is
//     not blank reads back as the text itself;
//   - a number literal reads back (Val) as the same number; an infinity or NaN is NULL;
//   - a date literal is 'YYYY-MM-DD' of the same date.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "random_values.hpp"
#include "sql_reading.hpp"

namespace {

using namespace kestrel;

Value AnyFlag(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return Value();
    case 1: return Value(true);
    default: return Value(false);
  }
}

Value AnyLetter(FuzzedDataProvider& in) {
  static const char* const kLetters[] = {"N", "I", "D", "C", "M", "L", "T", "U", "", "n", "CC"};
  const int pick = in.ConsumeIntegralInRange(0, 11);
  return pick == 11 ? Value() : Value(kLetters[pick]);
}

// The text `text` escaped and written as "C" gives: its leading blanks and tabs and its
// trailing blanks go (line breaks are escaped before the trim and stay).
std::string TrimmedAfterEscape(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The value of `sql`, which must be one whole quoted literal.
std::string LiteralValue(const std::string& sql) {
  std::size_t pos = 0;
  const auto value = fuzz::ReadQuotedLiteral(sql, pos);
  fuzz::Check(value.has_value() && pos == sql.size(), "one well-formed quoted literal", sql);
  return *value;
}

void CheckNumber(const Number& n, const std::string& sql) {
  const double d = n.AsDouble();
  if (!n.IsInteger() && n.ExactText().empty() && !std::isfinite(d)) {
    fuzz::CheckEqual(sql, "NULL", "an infinity or NaN as NULL");
    return;
  }
  fuzz::Check(Val(sql) == n, "a number literal reads back as the number", sql, RoundTripText(n));
}

void CheckText(const std::string& original, const std::string& letter, bool notNull, const std::string& sql) {
  if (letter == "M") {
    if (IsBlank(original)) return fuzz::CheckEqual(sql, "''", "a blank memo as ''");
    return fuzz::CheckEqual(LiteralValue(sql), original, "a memo literal reads back as the text");
  }
  const std::string expected = TrimmedAfterEscape(original);
  if (expected.empty()) {
    if (letter == "T" || !notNull) return fuzz::CheckEqual(sql, "NULL", "a blank text as NULL");
    return fuzz::CheckEqual(sql, "''", "a blank text for a NOT NULL column as ''");
  }
  fuzz::CheckEqual(LiteralValue(sql), expected, "a text literal reads back as the trimmed text");
}

void CheckDate(Date date, bool notNull, const std::string& sql) {
  if (date.IsEmpty()) {
    fuzz::CheckEqual(sql, notNull ? "'0000-00-00'" : "NULL", "the empty date");
    return;
  }
  const std::string iso = LiteralValue(sql);
  fuzz::Check(iso.size() == 10 && SQLDATE2CLIP(iso) == date, "a date literal reads back as the date", iso,
              DateToIso(date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Value value = fuzz::AnyValue(in);
  const Value letter = AnyLetter(in);
  const Value quote = AnyFlag(in);
  const Value notNullFlag = AnyFlag(in);
  const bool notNull = notNullFlag.AsLogical();
  const std::string type = letter.IsNil() ? std::string(1, value.ValType()) : letter.AsText();
  // Callers hand "C" and "T" texts over escaped with the connection's escape.
  const bool escapedText = value.IsText() && (type == "C" || type == "T");
  const std::string original = value.IsText() ? value.AsText() : "";
  if (escapedText) value = Value(VAL2ESCAPE(value));
  const std::string sql = CLIPVALUE2SQL(value, letter, quote, notNullFlag);
  if (quote.IsLogical() && !quote.AsLogical()) return 0;  // unquoted forms: only no fault
  if (sql.starts_with('\'')) LiteralValue(sql);
  if (value.IsText() && (escapedText || type == "M")) {
    CheckText(original, type, notNull, sql);
  } else if ((type == "N" || type == "I") && value.IsNumber()) {
    CheckNumber(value.AsNumber(), sql);
  } else if (type == "D" && value.IsDate()) {
    CheckDate(value.AsDate(), notNull, sql);
  }
  return 0;
}
