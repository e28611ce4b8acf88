// SQL values: a value's literal in generated SQL, a server date text read back as a date,
// and a value's display text for the exports.
//
// One-letter value types select the literal: "C" text, "M" memo (long text), "N" number
// ("I" too), "D" date, "L" logical, "T" a TIMESTAMP column's value, "U" and every other
// letter a value that has no literal. Without a letter the value's own kind supplies it:
// "N" number, "D" date, "C" text, "L" logical, "U" nil; arrays, hashes, closures, objects
// and handles carry letters that no rule names.
//
// Escaping contract: `CLIPVALUE2SQL` never escapes a "C" text: its caller hands it a text
// escaped exactly once, with the escape of the connection the statement is sent on
// (MYSQLESCAPE), and that is safe whatever the connection's character set and SQL mode.
// It escapes an "M" text itself with the connectionless escape (VAL2ESCAPE), so memo text
// is handed over unescaped; that form is correct ONLY for a connection that uses backslash
// escapes (no NO_BACKSLASH_ESCAPES in its sql_mode) and an ASCII-compatible character set
// (utf8mb4, utf8mb3, latin1, ascii). Under NO_BACKSLASH_ESCAPES the backslash before a quote
// is an ordinary character, and under a set such as GBK, Big5 or SJIS an escaping backslash
// can become the second byte of a character (0xBF 0x5C); either way the quote then ends the
// literal and the rest of the text is SQL. A statement for any other connection takes "C"
// with a text escaped by MYSQLESCAPE, never "M".
//
// Numbers are written so that the server reads back the same value (RoundTripText): an
// integer or a number with an exact text in its plain digits, a double in its shortest
// round-trip form (in exponent form where the plain one would pass 65 digits or 30
// decimals); an infinity or NaN, which no literal holds, as NULL.
//
// Pure functions; they use no connection, send nothing and report no error.
#pragma once

#include <string>

#include "kestrel/date.hpp"
#include "kestrel/picture.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

// The SQL literal of `uValue` by the one-letter type `cType` (nil: the value's own letter;
// matched whole and with its case, so "n" is no "N"). Q below is a single quote when
// `lQuote` is not false (nil: quoted) and nothing when it is false; `lNotNull` true (nil:
// false) says that the target column takes no NULL. "NULL" is never quoted.
//
//   "N", "I"  a number: RoundTripText, with at least the decimals the value carries, never
//             quoted ("-12", "3.50", "18446744073709551615", "1e+300"); an infinity or NaN:
//             "NULL" (whatever `lNotNull` says); nil: "NULL", or "0" when `lNotNull`;
//             a text: read as a number (Val), a blank text counting as nil;
//             a logical value: "1" or "0"; any other value counts as nil.
//   "D"       a date: Q YYYY-MM-DD Q; nil or the empty date: "NULL", or Q0000-00-00Q (the
//             server's zero date) when `lNotNull`; a text: read as a server date text
//             (SQLDATE2CLIP, so "YYYY-MM-DD" texts are dates and others the empty date);
//             any other value counts as nil.
//   "C"       a text: Q, the trimmed text, Q, not escaped here; a blank text or nil:
//             "NULL", or Q Q when `lNotNull`; a number, date or logical value: the literal
//             of its own letter; any other value Q Q.
//   "M"       a text that is not blank: Q, the text escaped by VAL2ESCAPE, Q (not trimmed);
//             anything else, nil and blank texts included: Q Q, never "NULL".
//   "L"       true: "1", false: "0", never quoted; a number: "0" for zero, else "1";
//             anything else, nil included: "NULL", or "0" when `lNotNull`.
//   "T"       a number: "NULL" below 0, else as "N"; a text: "NULL" when blank, else as "C";
//             a date: as "D" ("NULL" for the empty date); anything else, nil included:
//             "NULL" (whatever `lNotNull` says: the server fills a NULL TIMESTAMP).
//   others    ("U", lower-case letters, "", a type that is no text): Q Q.
std::string CLIPVALUE2SQL(const Value& uValue = {}, const Value& cType = {}, const Value& lQuote = {},
                          const Value& lNotNull = {});

// The date of a server date text: its first four, its sixth and seventh and its last two
// characters read as year, month and day. The empty date when those are not eight digits of
// a valid date ("", "0000-00-00") or `cDate` is no text. A longer text takes its day from
// its last two characters.
Date SQLDATE2CLIP(const Value& cDate = {});

// The display text of `uValue`: ".T." or ".F." for a logical value (no picture used); a
// number, date or text formatted through the picture `cPicture` (Transform). Without a
// picture (nil or blank): a number's standard display text (NumberText), a date's text in
// the process's date format, a text unchanged. nil and every other kind give "".
std::string CLIP2STR(const Value& uValue = {}, const Value& cPicture = {});

// Appends CLIP2STR(uValue, cPicture) to `out`, without a text of its own in between for a
// number, date or text shown without a picture. With YearDigits::Four a date's year shows
// four digits whatever the century setting says (the exporters' text of a date in a file).
void AppendCLIP2STR(std::string& out, const Value& uValue, const Value& cPicture = {},
                    YearDigits years = YearDigits::Setting);

}  // namespace kestrel
