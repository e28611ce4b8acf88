// The one-letter value type of a result column, from the client library's type code:
// "N" number, "L" logical, "T" timestamp, "D" date, "C" character, "M" memo, "U" unknown
// (values of a "U" column read as nil).
#pragma once

namespace kestrel::detail {

// The letter for `typeCode` (0..255) of a column of display width `displayWidth` (the
// client's MYSQL_FIELD.length). `logical` makes the columns that hold a truth value read as
// logical values ("L" instead of "N"): one-byte integers (TINY, 1) and BIT (16) of display
// width 1, that is TINYINT(1), BOOL and BIT(1); every other TINYINT and wider BIT stays a
// number. Every code without a letter of its own gives 'U', TINY_BLOB (249), VARCHAR (15),
// NEWDATE (14), ENUM (247) and SET (248) included.
constexpr char FieldTypeLetter(int typeCode, unsigned long displayWidth, bool logical) {
  switch (typeCode) {
    case 1:    // TINY
    case 16:   // BIT
      return logical && displayWidth == 1 ? 'L' : 'N';
    case 0:    // DECIMAL
    case 2:    // SHORT
    case 3:    // LONG
    case 4:    // FLOAT
    case 5:    // DOUBLE
    case 8:    // LONGLONG
    case 9:    // INT24
    case 13:   // YEAR
    case 246:  // NEWDECIMAL
      return 'N';
    case 7:    // TIMESTAMP
      return 'T';
    case 10:   // DATE
      return 'D';
    case 11:   // TIME
    case 12:   // DATETIME
    case 253:  // VAR_STRING
    case 254:  // STRING
      return 'C';
    case 250:  // MEDIUM_BLOB
    case 251:  // LONG_BLOB
    case 252:  // BLOB
      return 'M';
    default:
      return 'U';
  }
}

}  // namespace kestrel::detail
