// Date format: the process-wide date settings and the conversions of dates to text and back.
//
// A date format is a text of field letters and separators: a run of "d" is the day, a run
// of "m" the month, a run of "y" the year (letters in either case; every other byte is a
// separator, copied as it stands). The day and the month show two digits; the year shows
// four digits when its run has four letters or more, else its last two digits.
//
// Settings, as the program starts: format "mm/dd/yy" (American, two-digit years: century
// off), epoch 1900. The century setting is not kept apart: it is on exactly when the
// format's year shows four digits, and switching it rewrites the format's year run.
//
// The epoch reads two-digit years: a two-digit year is the year within the hundred years
// that start at the epoch year (epoch 1950: "49" is 2049, "50" is 1950).
//
// The settings are process-wide and not synchronised: set them at start, on one thread.
#pragma once

#include <string>
#include <string_view>

#include "kestrel/date.hpp"

namespace kestrel {

// Makes `format` the date format and returns the previous one. Any text is taken as it is.
std::string SetDateFormat(std::string_view format);

// The date format in force.
const std::string& DateFormat();

// Switches four-digit years on or off by rewriting every year run of the format as "yyyy"
// or "yy" (in the case of the run's first letter); returns whether they were on. A format
// without a year run stays as it is.
bool SetCentury(bool on);

// True when the format's year shows four digits.
bool Century();

// Makes `year` the epoch for two-digit years and returns the previous epoch.
int SetEpoch(int year);

// The epoch in force.
int Epoch();

// `d` as text in the date format ("12/31/99" under "mm/dd/yy"); the empty date gives the
// format with blanks in place of the digits ("  /  /  "). Years show as their last four
// (or two) digits.
std::string DateToText(Date d);

// `d` as text in `format` (a date format as above) instead of the one in force.
std::string DateToText(Date d, std::string_view format);

// Appends DateToText(d) to `out`. The format in force is read into its fields once, when it
// is set, so writing many dates costs no reading of it.
void AppendDateText(std::string& out, Date d);

// Appends `d` in the date format with every year run showing four digits, whatever
// Century() says ("02/29/1924" under "mm/dd/yy"; the empty date "  /  /    "): the text of
// a date written into a file, where a two-digit year would lose its century. The order of
// the fields and the separators are the format's.
void AppendFileDateText(std::string& out, Date d);

// The date of `text` read under the date format and the epoch: the fields are read in the
// format's order, each from the next run of digits after any non-digit bytes (so "1/2/99"
// reads like "01/02/99"); a day or month takes at most two digits, a year at most four
// (at most two when its run is shorter than four letters and another field follows it
// directly, as in "yymmdd"). A year read with one or two digits is placed by the epoch,
// one with three or four is taken as it is (so "12/31/1999" reads as 1999 under "mm/dd/yy"). Bytes after the last field
// are ignored. A blank text, a missing field or a day that does not exist ("02/30/99") gives
// the empty date.
Date TextToDate(std::string_view text);

// `d` as "YYYY-MM-DD", the form servers use; "" for the empty date.
std::string DateToIso(Date d);

// The date of a server date text: its first ten bytes as "YYYY-MM-DD" (so a DATETIME text
// gives its date). A shorter or malformed text, "0000-00-00" and any day that does not
// exist give the empty date.
Date IsoToDate(std::string_view text);

// `d` as "YYYYMMDD"; eight blanks for the empty date.
std::string DToS(Date d);

// The date of a "YYYYMMDD" text (its first eight bytes); a shorter, blank or malformed text
// or a day that does not exist gives the empty date.
Date SToD(std::string_view text);

// Today's date on the local clock.
Date Today();

// The local time of day as "HH:MM:SS".
std::string TimeText();

}  // namespace kestrel
