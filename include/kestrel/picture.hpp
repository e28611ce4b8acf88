// Picture: formatting a value for display through a picture text, in the manner of the
// PICTURE clauses of long-standing report and form tools.
//
// A picture is an optional function part followed by a template. The function part is "@"
// and function letters (either case), ended by one blank or the end of the picture; the
// template is everything after that blank. A picture that does not start with "@" is all
// template. Function letters that a value's kind does not use are ignored.
//
// Functions:
//   B  numbers: left-justified (leading blanks moved to the end).
//   C  numbers: " CR" after a number above zero.
//   X  numbers: " DB" after a negative number, which then shows without its minus sign.
//   E  numbers: European separators (the point shows as a comma and each thousands comma
//      as a point); dates: day first, "dd/mm/yy" ("dd/mm/yyyy" while Century() is on).
//   Z  numbers: a zero shows as blanks only (as many as its text would have had).
//   R  texts: the template's other characters are inserted between the value's characters.
//   !  texts: letters a to z taken from the value are upper-cased.
//
// Numbers with a template. "9", "#", "$" and "*" are digit positions, the first "." is the
// point and the digit positions after it give the decimals. The number is rounded half away
// from zero to those decimals and right-aligned over the digit positions, its minus sign
// taking one of them; when it does not fit, every digit, point and comma position shows "*".
// A leading blank at a "$" or "*" position shows that character. A "," shows as a comma
// after a digit; elsewhere it shows the character before it when that is "$" or "*", else a
// blank; right after the minus sign it takes the sign, whose own place then shows a blank (or
// its "$" or "*"), so the sign always stands right before the first digit (-259.17 through
// "999,999.99" is "   -259.17"). Every other template character is copied as it stands. The
// result is as long as the template (plus " CR" or " DB").
//
// Texts with a template. Each template character gives one result character: "A", "N",
// "X", "9", "#", "L" and "Y" take the value's next character, "!" takes it upper-cased; once
// the value is used up they give blanks, and characters of the value beyond the template
// are dropped. Any other template character is copied into the result: under "@R" it is
// inserted, and the value's characters move on past it; without "@R" it stands in place of
// the value's character at that position, which is skipped ("@R 99-99" of "1234" is "12-34",
// "99-99" of "1234" is "12-4 ").
//
// Logicals: "T" or "F"; "Y" or "N" when the template starts with "Y". Dates: the template is
// not used. Without a template a number gives NumberText(), a date DateToText() and a text
// itself, each changed by the functions above. Values of other kinds (nil, arrays, hashes,
// closures, objects, handles) give "".
#pragma once

#include <string>
#include <string_view>

#include "kestrel/value.hpp"

namespace kestrel {

// `value` formatted through `picture` by the rules above; an empty picture gives the
// value's default text (numbers NumberText(), dates DateToText(), logicals "T" or "F",
// texts unchanged). Reads the date format and century settings for dates. Never fails.
std::string Transform(const Value& value, std::string_view picture);

// How many digits a date's year shows: as the century setting says, or always four (the
// text of a date written into a file, which must not lose its century).
enum class YearDigits { Setting, Four };

// Appends Transform(value, picture) to `out`; with an empty picture a number, date or text
// goes into `out` without a text of its own in between. With YearDigits::Four a date's year
// shows four digits whatever Century() says (AppendFileDateText; "dd/mm/yyyy" under "@E").
void AppendTransform(std::string& out, const Value& value, std::string_view picture,
                     YearDigits years = YearDigits::Setting);

}  // namespace kestrel
