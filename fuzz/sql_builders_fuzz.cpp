// Fuzz target: BUILDINSERT and BUILDQUERY over random names, values and clause parts.
//
// Properties:
//   - BUILDINSERT, with texts escaped by the builder or beforehand (lNoEscape, as the
//     server's Insert escapes with its connection): the statement reads back, by the
//     server's rules, as INSERT INTO the table (quoted part by part at each ".") with the
//     trimmed column names and, row by row, one literal a value that gives the value back
//     (texts trimmed, blank texts NULL; numbers the same number; dates 'YYYY-MM-DD'; logical
//     values 1 and 0; nil and other kinds '');
//   - BUILDQUERY: with the case-sensitive setting on, the statement is its clauses as its
//     header lays them out; with it off, the same statement but for the case of letters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "random_values.hpp"
#include "sql_reading.hpp"

namespace {

using namespace kestrel;
using fuzz::Check;
using fuzz::CheckEqual;

// A list of up to `most` values (or a text for a list of one, or another value).
Value AnyList(FuzzedDataProvider& in, int most) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) return fuzz::AnyValue(in, 1);
  Array list;
  const int count = in.ConsumeIntegralInRange(0, most);
  for (int i = 0; i < count; ++i) list.Append(Value(in.ConsumeRandomLengthString(40)));
  return Value(list);
}

Array ListOf(const Value& value) {
  if (value.IsArray()) return value.AsArray();
  if (value.IsText()) return Array{value};
  return Array();
}

std::vector<std::string> PartsAtDots(const std::string& name) {
  std::vector<std::string> parts(1);
  for (const char c : name) {
    if (c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

void ReadNamesList(const std::string& sql, std::size_t& pos, const std::vector<std::string>& names,
                   std::string_view separator) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) Check(fuzz::ReadText(sql, pos, separator), "names separated", sql.substr(pos));
    const auto name = fuzz::ReadBackquotedName(sql, pos);
    Check(name.has_value(), "a well-formed backquoted name", sql.substr(pos));
    CheckEqual(*name, names[i], "a name read back");
  }
}

// Reads at `pos` the literal that stands for `original` (a value before any escape).
void ReadValue(const std::string& sql, std::size_t& pos, const Value& original) {
  const std::string_view rest = std::string_view(sql).substr(pos);
  switch (original.kind()) {
    case Kind::Text: {
      const std::string& text = original.AsText();
      const std::size_t first = text.find_first_not_of(" \t");
      if (first == std::string::npos) {
        Check(fuzz::ReadText(sql, pos, "NULL"), "a blank text as NULL", rest);
        return;
      }
      const auto value = fuzz::ReadQuotedLiteral(sql, pos);
      Check(value.has_value(), "a well-formed text literal", rest);
      CheckEqual(*value, text.substr(first, text.find_last_not_of(' ') - first + 1), "a text value read back");
      return;
    }
    case Kind::Number: {
      const std::size_t end = sql.find_first_of(",)", pos);
      const std::string literal = sql.substr(pos, end - pos);
      pos = end;
      const Number& n = original.AsNumber();
      if (n.ExactText().empty() && !n.IsInteger() && !std::isfinite(n.AsDouble())) {
        CheckEqual(literal, "NULL", "an infinity or NaN as NULL");
      } else {
        Check(Val(literal) == n, "a number value read back", literal, RoundTripText(n));
      }
      return;
    }
    case Kind::Date: {
      if (original.AsDate().IsEmpty()) {
        Check(fuzz::ReadText(sql, pos, "NULL"), "the empty date as NULL", rest);
        return;
      }
      const auto value = fuzz::ReadQuotedLiteral(sql, pos);
      Check(value.has_value() && *value == DateToIso(original.AsDate()), "a date value read back", rest);
      return;
    }
    case Kind::Logical:
      Check(fuzz::ReadText(sql, pos, original.AsLogical() ? "1" : "0"), "a logical value", rest);
      return;
    default:
      Check(fuzz::ReadText(sql, pos, "''"), "a value without a literal as ''", rest);
  }
}

void ReadRow(const std::string& sql, std::size_t& pos, const Array& row, std::size_t count) {
  for (std::size_t i = 1; i <= count; ++i) {
    if (i > 1) Check(fuzz::ReadText(sql, pos, ","), "values separated by commas", sql.substr(pos));
    ReadValue(sql, pos, row[i]);
  }
  Check(fuzz::ReadText(sql, pos, ")"), "a row ends with )", sql.substr(pos));
}

// Each text of `values` (rows of values when `multi`) escaped beforehand, as the server's
// Insert escapes with its connection.
Value Escaped(const Array& values, bool multi) {
  Array escaped;
  for (const Value& value : values) {
    if (multi && value.IsArray()) {
      escaped.Append(Escaped(value.AsArray(), false));
    } else {
      escaped.Append(value.IsText() ? Value(VAL2ESCAPE(value)) : value);
    }
  }
  return Value(escaped);
}

void CheckInsert(FuzzedDataProvider& in) {
  const std::string table = in.ConsumeRandomLengthString(40);
  const Value fields = AnyList(in, 4);
  const bool multi = in.ConsumeBool();
  const bool noEscape = in.ConsumeBool();
  Array values;
  const int count = in.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < count; ++i) values.Append(multi && in.ConsumeBool() ? fuzz::AnyValue(in) : fuzz::AnyValue(in, 1));
  const Value passed = noEscape ? Escaped(values, multi) : Value(values);
  const std::string sql = BUILDINSERT(Value(table), fields, passed, Value(noEscape), Value(multi));

  std::size_t pos = 0;
  Check(fuzz::ReadText(sql, pos, "INSERT INTO "), "INSERT INTO", sql);
  ReadNamesList(sql, pos, PartsAtDots(K_LOWERCASE(Value(table))), ".");
  Check(fuzz::ReadText(sql, pos, " ( "), "the column list opens", sql.substr(pos));
  std::vector<std::string> names;
  for (const Value& field : ListOf(fields)) names.push_back(field.IsText() ? AllTrim(field.AsText()) : "");
  ReadNamesList(sql, pos, names, ",");
  Check(fuzz::ReadText(sql, pos, ") VALUES"), ") VALUES", sql.substr(pos));
  if (!multi) {
    Check(fuzz::ReadText(sql, pos, " ( "), "the row opens", sql.substr(pos));
    ReadRow(sql, pos, values, std::min(names.size(), values.Len()));
  } else {
    for (std::size_t r = 1; r <= values.Len(); ++r) {
      if (r > 1) Check(fuzz::ReadText(sql, pos, ","), "rows separated by commas", sql.substr(pos));
      Check(fuzz::ReadText(sql, pos, "("), "a row opens", sql.substr(pos));
      const Array row = values[r].IsArray() ? values[r].AsArray() : Array();
      ReadRow(sql, pos, row, row.Len());
    }
  }
  Check(pos == sql.size(), "nothing after the last row", sql.substr(pos));
}

// A clause part: a text (blank at times), a number, nil or another value.
Value AnyPart(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: return Value();
    case 1: return Value(fuzz::AnyNumber(in));
    case 2: return fuzz::AnyValue(in, 1);
    default: return Value(in.ConsumeRandomLengthString(60));
  }
}

// What BUILDQUERY writes for a clause part, by its header; "" when the clause is left out.
std::string PartText(const Value& part) {
  if (part.IsNumber()) return RoundTripText(part.AsNumber());
  if (part.IsText() && !IsBlank(part.AsText())) return part.AsText();
  return "";
}

std::string Entries(const Value& list) {
  std::string out;
  const Array entries = ListOf(list);
  for (std::size_t i = 1; i <= entries.Len(); ++i) {
    if (i > 1) out += ", ";
    out += entries[i].IsText() ? AllTrim(entries[i].AsText()) : "";
  }
  return out;
}

void CheckQuery(FuzzedDataProvider& in) {
  const Value columns = AnyList(in, 3), tables = AnyList(in, 2);
  Value parts[5];
  for (Value& part : parts) part = AnyPart(in);
  const Value rollUp(in.ConsumeBool());
  const Value& limit = parts[4];
  K_SETCASESENSITIVE(true);
  const std::string sensitive = BUILDQUERY(columns, tables, parts[0], parts[1], parts[2], parts[3], limit, rollUp);
  K_SETCASESENSITIVE(false);
  const std::string lowered = BUILDQUERY(columns, tables, parts[0], parts[1], parts[2], parts[3], limit, rollUp);

  std::string expected = "SELECT ";
  const std::string entries = Entries(columns);
  expected += IsBlank(entries) ? "*" : entries;
  if (!ListOf(tables).Empty()) expected += " FROM " + Entries(tables);
  static const char* const kKeywords[] = {" WHERE ", " GROUP BY ", " HAVING ", " ORDER BY ", " LIMIT "};
  for (int i = 0; i < 5; ++i) {
    const std::string text = PartText(parts[i]);
    if (text.empty()) continue;
    expected += kKeywords[i] + text;
    if (i == 1 && rollUp.AsLogical()) expected += " WITH ROLLUP";
  }
  CheckEqual(sensitive, expected, "a SELECT as its clauses lay it out");
  Check(lowered.size() == sensitive.size(), "lower-casing keeps the length", lowered, sensitive);
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    Check(lowered[i] == sensitive[i] || lowered[i] == LowerChar(sensitive[i]), "lower-casing changes only letters",
          lowered, sensitive);
  }
  const std::string limitText = PartText(limit);
  Check(lowered.ends_with(limitText), "the LIMIT text as it was", lowered, limitText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    CheckInsert(in);
  } else {
    CheckQuery(in);
  }
  return 0;
}
