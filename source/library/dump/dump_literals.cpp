/*
 * Sorts column types into dump forms and writes one value's literal. A plain number passes through
 * unchanged and a binary value becomes a hex literal. A text is quoted with its quotes doubled,
 * unless one of its bytes forces a hex literal of the whole text with the connection's introducer.
 * A 256-entry table, built at compile time, says which bytes need which treatment.
 */
#include "dump/dump_literals.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "sql/literal_forms.hpp"

namespace kestrel::detail {
namespace {

// The type name of a SHOW COLUMNS type text: up to its first "(" or blank.
std::string_view TypeName(std::string_view columnType) { return columnType.substr(0, columnType.find_first_of("( ")); }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What a byte of a text needs inside a quoted literal.
enum class ByteNeed : unsigned char { Nothing, DoubledQuote, HexLiteral };

constexpr std::array<ByteNeed, 256> MakeByteNeeds() {
  std::array<ByteNeed, 256> needs{};
  needs['\''] = ByteNeed::DoubledQuote;
  for (unsigned char c : {'\\', '\r', '\n', '\0', '\x1a'}) needs[c] = ByteNeed::HexLiteral;
  return needs;
}
constexpr std::array<ByteNeed, 256> kByteNeeds = MakeByteNeeds();

void AppendText(std::string& out, std::string_view text, std::string_view textIntroducer) {
  // The output size is remembered so that a byte needing the hex form can discard the quoted text
  // written so far.
  const std::size_t start = out.size();
  out += '\'';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const ByteNeed need = kByteNeeds[static_cast<unsigned char>(text[i])];
    if (need == ByteNeed::Nothing) continue;
    if (need == ByteNeed::HexLiteral) {
      out.resize(start);
      out += textIntroducer;
      AppendHexLiteral(out, text);
      return;
    }
    // Copies the pending run up to and including this quote, then adds a second quote: it's
    // becomes 'it''s'.
    out.append(text, run, i + 1 - run);
    out += '\'';
    run = i + 1;
  }
  out.append(text, run);
  out += '\'';
}

}  // namespace

DumpForm DumpFormOf(std::string_view columnType) {
  // The name is cut at the first "(" or blank, so "int(11) unsigned" matches "int".
  const std::string_view name = TypeName(columnType);
  if (IsOneOf(name, {"tinyint", "smallint", "mediumint", "int", "bigint", "decimal", "float", "double"}))
    return DumpForm::Number;
  if (IsOneOf(name, {"binary", "varbinary", "tinyblob", "blob", "mediumblob", "longblob", "bit", "geometry", "point",
                     "linestring", "polygon", "multipoint", "multilinestring", "multipolygon", "geometrycollection"}))
    return DumpForm::Binary;
  return DumpForm::Text;
}

bool ReadsAsDouble(std::string_view columnType) { return TypeName(columnType) == "float"; }

void AppendDumpValue(std::string& out, std::string_view value, DumpForm form, std::string_view textIntroducer) {
  switch (form) {
    case DumpForm::Number:
      if (IsPlainNumberText(value)) {
        out += value;
        return;
      }
      // A number text that is not plain falls through and is written as a quoted text.
      break;
    case DumpForm::Binary:
      AppendHexLiteral(out, value);
      return;
    case DumpForm::Text:
      break;
  }
  AppendText(out, value, textIntroducer);
}

}  // namespace kestrel::detail
