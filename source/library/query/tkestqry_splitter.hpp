// The SELECT splitter: cuts a SELECT text into the clause members of a query (column list,
// table list, WHERE, GROUP BY, HAVING, ORDER BY and LIMIT texts), from which the query
// later rebuilds its statement with BUILDQUERY.
//
// Lexing rules (library/sql_literals.hpp). White space and comments separate words. Quoted
// literals ('...', "..." with backslash and doubled-quote escapes; `...` with doubled
// backquotes), executable comments (/*! ... */, /*M! ... */) and everything between
// balanced parentheses are opaque: nothing inside them is a keyword, a word break or a list
// separator, so a value or a subquery never becomes a clause of the rebuilt text. An opaque
// part also ends a word: in `WHERE(id>2)ORDER BY id` WHERE and ORDER are keywords. A
// keyword is a whole word of letters, digits, "_" and "$" (in any letter case) that does not
// follow "." or "@", so `t.desc` and `@from` are names. A comment at the end of a clause is
// left out of the clause text (a line comment could not end its line once the clauses are
// joined again); one between words stays with its text.
//
// Internal to the library; pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>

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

// `list` cut at every comma that stands outside opaque parts and comments. The pieces keep
// their blanks; n such commas give n + 1 pieces, "" gives one empty piece.
Array SplitTopLevelList(std::string_view list);

// Splits `text` into `clauses` when it is one SELECT that the clauses can hold, so that
// BUILDQUERY gives back a statement of the same meaning. That is a text whose first word is
// SELECT, whose clause keywords (SELECT, FROM, WHERE, GROUP, HAVING, ORDER, LIMIT) stand
// at most once each and in that order, which holds none of the words UNION, INTERSECT,
// EXCEPT, FOR, LOCK, INTO and PROCEDURE outside opaque parts, which holds no ";" but one
// that ends it (only white space and comments after it; that ";" is left out), and none of
// whose clauses ends in two dashes (`a--/**/ FROM t`: no SQL, and "-- FROM" would be a
// comment in the rebuilt text).
// For such a text, returns true and sets, for each clause keyword, the text from the word
// after it (after the BY that follows GROUP and ORDER) to the last word before the next
// keyword:
//   SELECT  aColumns becomes the clause's top-level list (always);
//   FROM    aTables becomes the clause's top-level list, while aTables is empty;
//   WHERE, GROUP, HAVING, ORDER, LIMIT  the member gets the clause text, while it is empty.
// Every LIMIT text is kept ("1", "1, 3", "1 OFFSET 2"); the words DESC and ASC of the ORDER
// text are written in upper case, those of the GROUP text stay as written. Members whose
// clause the text lacks, or that are already filled, keep their values.
// For any other text (a UNION, a WITH, SELECT ... FOR UPDATE, a statement that is no
// SELECT), returns false and changes no member.
bool SplitSelect(std::string_view text, SelectClauses& clauses);

// `text` written to stand as a derived table, "(<body>) AS t": from its first word to its
// last, without a ";" that ends it and without the comments and white space around it (a
// line comment at its end would otherwise take in the closing parenthesis). With
// `keepOrder`, a trailing top-level ORDER BY that no LIMIT follows is given
// "LIMIT 18446744073709551615" (before a FOR UPDATE, LOCK IN SHARE MODE or INTO that
// follows it), since the server drops the ORDER BY of a derived table that has no LIMIT.
// "" for a text without words.
std::string DerivedTableBody(std::string_view text, bool keepOrder);

}  // namespace kestrel::detail
