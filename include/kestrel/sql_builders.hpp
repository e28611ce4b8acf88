// SQL builders: SELECT and INSERT texts built from lists, and comma lists to and from
// arrays.
//
// Lists are arrays (1-based): a list of names is an array of texts, a row of values an array
// of values, a set of rows an array of rows. A text given where a list of names is expected
// counts as a list of that one text; any other value that is no array as an empty list.
//
// Trusted SQL: the column entries, table entries and clause texts of `BUILDQUERY` are SQL
// written by the caller and go into the statement as they stand (entries trimmed, and all
// of them lower-cased outside literals while the case-sensitive setting is off); nothing
// there is quoted or escaped.
//
// `BUILDINSERT` quotes its names and escapes its values without a connection, so what it
// builds is safe only on a connection whose character set is ASCII-compatible (utf8mb4,
// utf8mb3, latin1, ascii: a quote or backtick byte is never part of another character) and,
// for its own escape of text values, that uses backslash escapes (no NO_BACKSLASH_ESCAPES).
// Under NO_BACKSLASH_ESCAPES, or under a character set such as GBK, Big5 or SJIS (where a
// byte such as 0xBF joins the escaping backslash or the doubled backtick into one
// character), a hostile value or name can end its literal and add SQL of its own. On such a
// connection escape the texts with that connection (MYSQLESCAPE) and pass `lNoEscape` true;
// the values are then safe in every SQL mode and character set, but the names still
// require an ASCII-compatible one.
//
// Pure functions; they use no connection, send nothing and report no error. They read the
// case-sensitive setting at each call.
#pragma once

#include <string>

#include "kestrel/array.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

// The SQL entries of `aNames` (column expressions, table entries) joined by ", " ("" for an
// empty list). Each entry is trimmed (leading blanks, tabs, CR and LF, trailing blanks) and,
// while the case-sensitive setting is off, lower-cased (A to Z) outside quoted literals
// ('...', "..."), backquoted names and comments, which keep their bytes; the text of an
// executable comment (/*! ... */, /*M! ... */) is SQL and is lower-cased the same way. An
// element that is no text gives an empty entry.
std::string SQLSTRINGFROMARRAY(const Value& aNames = {});

// The pieces of `cList` between its commas, blanks kept: n commas give n + 1 pieces, "" gives
// one empty piece, and quotes or parentheses are not respected. A value that is no text
// reads as "".
Array ARRAYFROMSQLSTRING(const Value& cList = {});

// A SELECT text, clause by clause, each clause only when its part is not empty:
//   "SELECT " and SQLSTRINGFROMARRAY(aColumns), or "*" when that is blank;
//   " FROM " and SQLSTRINGFROMARRAY(aTables) when `aTables` has an element;
//   " WHERE " cWhere; " GROUP BY " cGroup, then " WITH ROLLUP" when `lWithRollUp` is true;
//   " HAVING " cHaving; " ORDER BY " cOrder; " LIMIT " cLimit.
// The clause texts are trusted SQL placed as passed (not trimmed). While the case-sensitive
// setting is off, the WHERE, GROUP BY, HAVING and ORDER BY texts are lower-cased by the rule
// of the column and table entries, so that an alias or a qualified name (`H.id` with the
// table entry "t H") names the same table in every clause; the LIMIT text is placed
// unchanged. "Outside literals" reads a backslash inside a quoted literal as an escape, as
// a session with backslash escapes does; the query and server objects, which know their
// connection, build with its reading (under NO_BACKSLASH_ESCAPES a backslash is an ordinary
// character there, so '\'' ends where that server ends it and no value inside a literal is
// lower-cased). A clause part that is blank, nil or of another kind is left out, but a number
// is written as its RoundTripText (cLimit 10 gives " LIMIT 10"; an infinity or NaN is left
// out). Without a GROUP BY part the roll-up flag has no effect.
std::string BUILDQUERY(const Value& aColumns = {}, const Value& aTables = {}, const Value& cWhere = {},
                       const Value& cGroup = {}, const Value& cHaving = {}, const Value& cOrder = {},
                       const Value& cLimit = {}, const Value& lWithRollUp = {});

// An INSERT text for one row, or for a set of rows when `lMulti` is true:
//   INSERT INTO `table` ( `a`,`b`) VALUES ( v1,v2)         one row
//   INSERT INTO `table` ( `a`,`b`) VALUES(v1,v2),(v3,v4)   several rows
// Names: the table through K_LOWERCASE, then quoted with backticks (a backtick inside
// doubled; "db.table" quoted part by part at each "."); each column name trimmed (not
// lower-cased) and quoted the same way. A name that is no text is written as the empty
// name ``. Names are plain names, not SQL: a backquoted name is quoted once more.
// Values: a text is escaped with the connectionless escape (VAL2ESCAPE) unless `lNoEscape`
// is true, then every value goes through CLIPVALUE2SQL without a letter: a text gives its
// trimmed quoted form, or NULL when blank; a number its decimal text; a date 'YYYY-MM-DD',
// or NULL when empty; a logical value 1 or 0; nil and other kinds ''.
// One row takes as many values as `aFields` has names (fewer when the row is shorter, which
// the server then refuses as a column count mismatch); each row of a set gives all its
// values, and an element of the set that is no array gives an empty row "()".
// CONNECTIONLESS: neither the escape nor the quoting of names knows the connection's
// character set or NO_BACKSLASH_ESCAPES (see the header comment for when each is safe). A
// caller holding a connection escapes its texts with that connection (MYSQLESCAPE) and
// passes `lNoEscape` true.
std::string BUILDINSERT(const Value& cTable = {}, const Value& aFields = {}, const Value& aValues = {},
                        const Value& lNoEscape = {}, const Value& lMulti = {});

}  // namespace kestrel
