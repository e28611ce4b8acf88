/*
 * Builds SELECT and INSERT text from lists and clause parts, and converts between a name list and
 * its comma-joined text. Lists come through AsList. Names go through trimming and CaseOfNames, or
 * through the backquoting helpers. Insert values go through CLIPVALUE2SQL, after VAL2ESCAPE for
 * text unless escaping is turned off. Nothing is sent from here; the caller runs the returned
 * text.
 */
#include "kestrel/sql_builders.hpp"

#include <algorithm>

#include "kestrel/binding.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "sql/sql_literals.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

// `value` as a list: the array itself, a text as a list of one, anything else empty.
Array AsList(const Value& value) {
  if (value.IsArray()) return value.AsArray();
  if (value.IsText()) return Array{value};
  return Array();
}

// `sql` lower-cased outside literals, backquoted names and comments, while the
// case-sensitive setting is off; unchanged while it is on.
std::string CaseOfNames(std::string sql) {
  if (!K_SETCASESENSITIVE()) detail::LowerSqlOutsideQuotes(sql);
  return sql;
}

// A clause part as it goes into the statement; "" when the clause is left out.
std::string ClausePart(const Value& part) {
  // Numbers go in through RoundTripText. Blank text and any other kind yield "", which drops the
  // clause.
  if (part.IsNumber()) return RoundTripText(part.AsNumber());
  if (part.IsText() && !IsBlank(part.AsText())) return part.AsText();
  return "";
}

void AddClause(std::string& sql, std::string_view keyword, const std::string& text) {
  if (!text.empty()) sql.append(keyword).append(text);
}

std::string InsertValue(const Value& value, bool noEscape) {
  // Text is escaped first unless noEscape is set; every value is then converted by its own type
  // through CLIPVALUE2SQL.
  if (value.IsText() && !noEscape) return CLIPVALUE2SQL(Value(VAL2ESCAPE(value)));
  return CLIPVALUE2SQL(value);
}

// The values of `row`, at most `count` of them, each converted and followed by ",", the
// last comma replaced by ")"; ")" alone for no values.
void AppendRowValues(std::string& sql, const Array& row, std::size_t count, bool noEscape) {
  // Arrays are indexed from 1. Values beyond count are left out; for example, a row of three
  // values with count 2 writes the first two and then ")".
  const std::size_t taken = std::min(count, row.Len());
  for (std::size_t i = 1; i <= taken; ++i) {
    sql += InsertValue(row[i], noEscape);
    sql += ',';
  }
  if (taken > 0) sql.pop_back();
  sql += ')';
}

std::string InsertHead(const Value& cTable, const Value& aFields) {
  std::string sql = "INSERT INTO ";
  // The table is trimmed, case-adjusted and quoted part by part, so "Shop.Orders" becomes
  // `shop`.`orders` while the case-sensitive setting is off.
  sql += detail::QuoteQualifiedName(K_LOWERCASE(cTable));
  sql += " ( ";
  const Array fields = AsList(aFields);
  for (const Value& field : fields) {
    // Field names are only trimmed and backquoted, with no case change, unlike the table name.
    sql += detail::QuoteName(AllTrim(field.AsText()));
    sql += ',';
  }
  if (!fields.Empty()) sql.pop_back();
  sql += ") VALUES";
  return sql;
}

}  // namespace

std::string SQLSTRINGFROMARRAY(const Value& aNames) {
  std::string out;
  const Array names = AsList(aNames);
  for (std::size_t i = 1; i <= names.Len(); ++i) {
    if (i > 1) out += ", ";
    // These names are not backquoted: each is only trimmed and case-adjusted. Text such as
    // "COUNT(*) AS n" therefore goes in as written, lower-cased outside quotes.
    out += CaseOfNames(AllTrim(names[i].AsText()));
  }
  return out;
}

// Splits at every comma with no trimming and no quote handling. An empty text yields one empty
// piece, and "a,,b" yields three pieces.
Array ARRAYFROMSQLSTRING(const Value& cList) {
  const std::string_view text = cList.AsText();
  Array pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.Append(Value(text.substr(start)));
      return pieces;
    }
    pieces.Append(Value(text.substr(start, comma - start)));
    start = comma + 1;
  }
}

std::string BUILDQUERY(const Value& aColumns, const Value& aTables, const Value& cWhere, const Value& cGroup,
                       const Value& cHaving, const Value& cOrder, const Value& cLimit,
                       const Value& lWithRollUp) {
  const std::string columns = SQLSTRINGFROMARRAY(aColumns);
  std::string sql = "SELECT ";
  // An empty or blank column list selects *.
  sql += IsBlank(columns) ? "*" : columns;
  // FROM is written only when aTables is an array or text. The tables are joined raw, like the
  // columns.
  if (!AsList(aTables).Empty()) sql.append(" FROM ").append(SQLSTRINGFROMARRAY(aTables));
  // WHERE, GROUP BY, HAVING and ORDER BY texts are case-adjusted like names; the LIMIT text is
  // not.
  AddClause(sql, " WHERE ", CaseOfNames(ClausePart(cWhere)));
  const std::string group = CaseOfNames(ClausePart(cGroup));
  if (!group.empty()) {
    sql.append(" GROUP BY ").append(group);
    // WITH ROLLUP is written only after a GROUP BY, whatever lWithRollUp says.
    if (lWithRollUp.AsLogical()) sql += " WITH ROLLUP";
  }
  AddClause(sql, " HAVING ", CaseOfNames(ClausePart(cHaving)));
  AddClause(sql, " ORDER BY ", CaseOfNames(ClausePart(cOrder)));
  AddClause(sql, " LIMIT ", ClausePart(cLimit));
  return sql;
}

std::string BUILDINSERT(const Value& cTable, const Value& aFields, const Value& aValues,
                        const Value& lNoEscape, const Value& lMulti) {
  const bool noEscape = lNoEscape.AsLogical();
  std::string sql = InsertHead(cTable, aFields);
  const Array values = aValues.IsArray() ? aValues.AsArray() : Array();
  // In the single-row form, the values are cut to the number of fields; for example, two fields
  // and three values give VALUES ( v1,v2).
  if (!lMulti.AsLogical()) {
    sql += " ( ";
    AppendRowValues(sql, values, AsList(aFields).Len(), noEscape);
    return sql;
  }
  // In the multi-row form, each element is a row array written in full, and rows are joined by
  // ",". A non-array row gives "()".
  for (const Value& row : values) {
    sql += '(';
    const Array cells = row.IsArray() ? row.AsArray() : Array();
    AppendRowValues(sql, cells, cells.Len(), noEscape);
    sql += ',';
  }
  // Drops the comma after the last row. With no rows, the text ends at VALUES.
  if (!values.Empty()) sql.pop_back();
  return sql;
}

}  // namespace kestrel
