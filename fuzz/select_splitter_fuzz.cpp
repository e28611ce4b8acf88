// Fuzz target: the SELECT splitter and the rebuild of a split query.
//
// Input: a statement text. Properties:
//   - the top-level list split of the text, joined again with ",", gives the text;
//   - a text that splits is rebuilt with BUILDQUERY as a query rebuilds it; the rebuilt
//     statement splits again, to the same parts (with names as the rebuild wrote them:
//     entries trimmed, lower-cased while the case-sensitive setting is off) and a second
//     rebuild gives the same statement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/text.hpp"
#include "query/tkestqry_splitter.hpp"
#include "sql/sql_literals.hpp"

namespace {

using namespace kestrel;
using fuzz::CheckEqual;

// The clause members of one split, as a query holds them.
struct Parts {
  Array aColumns, aTables;
  Value cWhere, cGroup, cHaving, cOrder, cLimit;

  bool Split(std::string_view text) {
    detail::SelectClauses clauses{aColumns, aTables, cWhere, cGroup, cHaving, cOrder, cLimit};
    return detail::SplitSelect(text, clauses);
  }
  std::string Build() const {
    return BUILDQUERY(Value(aColumns), Value(aTables), cWhere, cGroup, cHaving, cOrder, cLimit);
  }
};

std::string Joined(const Array& pieces, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 1; i <= pieces.Len(); ++i) {
    if (i > 1) joined += separator;
    joined += pieces[i].AsText();
  }
  return joined;
}

// The entries of `list` as the rebuild writes them, one after another.
std::string Entries(const Array& list) { return SQLSTRINGFROMARRAY(Value(list)); }

// A clause member as the rebuild writes it ("" when it leaves the clause out).
std::string Clause(const Value& member, bool lowerCased) {
  if (!member.IsText() || IsBlank(member.AsText())) return "";
  std::string text = member.AsText();
  if (lowerCased) detail::LowerSqlOutsideQuotes(text);
  return text;
}

void CheckSameParts(const Parts& first, const Parts& again, bool lowerCased, std::string_view rebuilt) {
  std::string columns = Entries(first.aColumns);
  if (IsBlank(columns)) columns = "*";
  CheckEqual(Entries(again.aColumns), columns, "the rebuilt statement's columns");
  CheckEqual(Entries(again.aTables), Entries(first.aTables), "the rebuilt statement's tables");
  CheckEqual(Clause(again.cWhere, false), Clause(first.cWhere, lowerCased), "the rebuilt WHERE");
  CheckEqual(Clause(again.cGroup, false), Clause(first.cGroup, lowerCased), "the rebuilt GROUP BY");
  CheckEqual(Clause(again.cHaving, false), Clause(first.cHaving, lowerCased), "the rebuilt HAVING");
  // The split writes DESC and ASC of an ORDER BY in upper case again after the rebuild's
  // lower-casing.
  CheckEqual(Clause(again.cOrder, lowerCased), Clause(first.cOrder, lowerCased), "the rebuilt ORDER BY");
  CheckEqual(Clause(again.cLimit, false), Clause(first.cLimit, false), "the rebuilt LIMIT");
  CheckEqual(again.Build(), rebuilt, "a second rebuild");
}

void CheckRebuild(std::string_view text, bool caseSensitive) {
  K_SETCASESENSITIVE(caseSensitive);
  Parts first;
  if (!first.Split(text)) return;
  const std::string rebuilt = first.Build();
  Parts again;
  fuzz::Check(again.Split(rebuilt), "a rebuilt statement splits again", rebuilt, text);
  CheckSameParts(first, again, !caseSensitive, rebuilt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckEqual(Joined(detail::SplitTopLevelList(text), ","), text, "a top-level list joined again");
  CheckRebuild(text, true);
  CheckRebuild(text, false);
  return 0;
}
