// The SELECT splitter: cuts a SELECT text into the clause members of a query (column list,
// table list, WHERE, GROUP BY, HAVING, ORDER BY and LIMIT texts), from which the query
// later rebuilds its statement with BUILDQUERY.
//
// Lexing rules. Words are separated by any run of blanks, tabs, carriage returns, line
// feeds and comments (/* ... */, and "#" or "-- " to the end of the line). Quoted literals
// ('...', "..." with backslash and doubled-quote escapes; `...` with doubled backquotes)
// and everything between balanced parentheses are opaque: they belong to the word they
// stand in. Nothing inside a literal, a comment or parentheses is a keyword, a word break
// or a list separator, so a value there never becomes a clause of the rebuilt text. A
// comment at the end of a clause is left out of the clause text (a line comment could not
// end its line once the clauses are joined again); one between words stays with its text.
//
// Internal to the library; pure functions, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "kestrel/value.hpp"

namespace kestrel::detail {

// The clause members a split fills, bound to the members of a query.
struct SelectClauses {
  Array& aColumns;
  Array& aTables;
  Value& cWhere;
  Value& cGroup;
  Value& cHaving;
  Value& cOrder;
  Value& cLimit;
};

// A piece [begin, end) of a text.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The words of `text`, in order (see the lexing rules above).
std::vector<TextSpan> SplitWords(std::string_view text);

// `list` cut at every comma that stands outside literals, comments and parentheses. The
// pieces keep their blanks; n such commas give n + 1 pieces, "" gives one empty piece.
Array SplitTopLevelList(std::string_view list);

// Splits `text` into `clauses`. Each clause keyword (SELECT, FROM, WHERE, GROUP, HAVING,
// ORDER, LIMIT, DESC, ASC, in any letter case) counts only as a whole word outside opaque
// parts; the text up to the next keyword word is its clause, with the word after GROUP and
// ORDER (their BY) skipped. Effects, in text order:
//   SELECT  aColumns becomes the clause's top-level list (always);
//   FROM    aTables becomes the clause's top-level list, while aTables is empty;
//   WHERE, GROUP, HAVING, ORDER, LIMIT  the member gets the clause text, while it is empty;
//   DESC, ASC  when an ORDER clause of this same split filled cOrder and it is not empty,
//           " DESC" (" ASC") and then any text that follows the word before the next
//           keyword are appended to it.
// After LIMIT, DESC and ASC: when `pagination` is false and the numeric value of cLimit is
// at most 1, cLimit becomes "". Members whose clause the text lacks, or that are already
// filled, keep their values. Text before the first keyword is ignored.
void SplitSelect(std::string_view text, bool pagination, SelectClauses& clauses);

}  // namespace kestrel::detail
