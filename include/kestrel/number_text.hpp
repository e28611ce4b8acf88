// Number text: reading the numeric value of a text and writing a number as text.
//
// `Val` is the one way the library reads a number out of a text (server values, defaults,
// LIMIT texts); `Str` and `NumberText` are the ways it writes one for display, and
// `RoundTripText` the way it writes one for a reader that must get the same value back
// (SQL). A number read by `Val` carries the decimals and width of the text it came from, so
// writing it back with `NumberText` gives that text's digits without leading blanks.
//
// Nothing a server sends loses digits on the way through: integers in the 64-bit range are
// read and written without going through a double; a plain decimal text that neither a
// 64-bit integer nor a double holds exactly (a BIGINT UNSIGNED above 2^63 - 1, a DECIMAL
// with more significant digits than a double keeps, or with more than 31 decimals) keeps
// its exact text beside the nearest double (Number::ExactText), and Str, NumberText and
// RoundTripText write from that text. Arithmetic on AsDouble gives an ordinary double
// again. Numbers in exponent form are read as doubles (servers send DOUBLE and FLOAT values
// so, and a double holds them); a caller's exponent text with more digits than a double
// keeps is read as the nearest double.
//
// All functions are pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "kestrel/number.hpp"

namespace kestrel {

// The numeric value of `text`: the number that the text begins with after leading blanks,
// tabs, carriage returns and line feeds, with an optional sign ("+" or "-") and an optional
// decimal point (".5" and "5." are numbers); 0 (an integer of default width) when the text
// begins with no digit ("", "-", ".", "abc"). Reading stops at the first byte that cannot
// continue the number ("12abc" is 12, "1,234" is 1).
//
// The result carries the count of digits after the point as its decimals and, as its
// width, the length of the numeric text read in its plain form: minus sign, integer digits
// (leading zeros included), point and decimals. For the texts servers send ("42", "-1.50",
// "0042" of a ZEROFILL column) that is the text's own length; ".5" carries the width of
// "0.5", "+5" and "5." that of "5". A text without a point whose value fits a signed 64-bit
// integer gives an exact integer; any other number is a double, which keeps the text read
// (without a "+") as its exact text when the double's own digits differ from the text's
// ("18446744073709551615", "12345678901234567890.0123456789") or the text has more than 31
// decimals; such a number carries all of the text's decimals.
//
// A number in exponent form, as servers send large and small DOUBLE values ("1e20",
// "1.5e-7"), is read whole; it carries the decimals of its shortest round-trip text and the
// width of its plain-digit text ("1.5e-7": 8 decimals, width 10). One whose shortest digits
// need more than 31 decimals ("2.2250738585072014e-308"; it carries 31, which then mean "as
// many as it needs") or whose whole part passes 65 digits ("1e300") carries the width of
// its shortest round-trip text, the form Str writes it in. An "e" that no digit follows
// ends the number ("5e" is 5).
//
// Allocates nothing, except the exact text of a number that keeps one.
Number Val(std::string_view text);

// The numeric value of a number text as a server writes it in its text protocol: an
// integer ("-42", "0042"), a DECIMAL ("-1234.50"), a FLOAT or DOUBLE ("0.1", "1.5e-7").
// Gives exactly what Val gives for the same text, for any text; it reads the plain forms of
// up to 18 digits (15 with a point) in one pass and leaves every other text to Val.
//
// Allocates nothing, except the exact text of a number that keeps one.
Number ServerNumber(std::string_view text);

// `n` as text right-aligned in `width` bytes with `decimals` digits after the point; `width`
// below 0 takes the number's DisplayWidth(), `decimals` below 0 its Decimals(). Rounds half
// away from zero (Str(2.5, 1, 0) is "3", Str(-2.5, 2, 0) is "-3"); a double is rounded on its
// shortest round-trip digits (1.005 rounds to "1.01"), and digits beyond a double's
// precision show as zeros. A double (no exact text) is written in its shortest round-trip
// form instead, with an exponent (RoundTripText: "2.2250738585072014e-308", "-1e-40",
// "1e+300"), when it is written with 31 decimals or more and its shortest digits need still
// more (never as zeros), and when it is written with its own decimals (`decimals` below 0)
// and its whole part passes 65 digits.
// A result that rounds to zero carries no minus sign. When the
// text does not fit in `width` (and for infinities and NaN) the result is `width`
// asterisks. A number with an exact text is written and rounded from that text.
std::string Str(const Number& n, int width = -1, int decimals = -1);

// Appends Str(n, width, decimals) to `out`, byte for byte; where that text needs no
// rounding (an integer, or a double shown with decimals that hold it), without building a
// text of its own. AppendStr(out, n) appends NumberText(n).
void AppendStr(std::string& out, const Number& n, int width = -1, int decimals = -1);

// The standard display text of `n`: its digits and decimals right-aligned in the width it
// carries, i.e. Str(n). A number read from a text comes back without leading blanks; a whole
// number that the program computes comes right-aligned in 10 bytes.
std::string NumberText(const Number& n);

// A text of `n` that Val, and a MariaDB or MySQL server reading it as a numeric literal,
// read back as the same value, without blanks:
//   an integer, or a number with an exact text: its plain digits with the decimals it
//     carries ("-12", "3.50", "18446744073709551615", "12345678901234567890.0123456789");
//   a double: its shortest round-trip digits in plain form with at least the decimals it
//     carries ("3.50", "0.1", "100000000000000000000") while that form has at most 65
//     digits and 30 decimals, else in exponent form ("1e+300", "-1.5e-300",
//     "1.2345678901234567e-20"), which servers read as a DOUBLE;
//   an infinity or NaN: "" (no such literal exists; SQL writers write NULL).
std::string RoundTripText(const Number& n);

}  // namespace kestrel
