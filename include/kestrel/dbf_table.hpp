// DBF tables: creating dBase tables and writing their records through numbered work areas.
//
// A table is a dBase III file (".dbf": a 32-byte header, one 32-byte descriptor a field, a
// 0x0D terminator, fixed-length records each led by a deletion flag, 0x1A at the end) that
// other programs open. Memo fields keep their texts in a memo file beside the table, of
// the kind the table's driver names:
//   "DBFNTX"  dBase III memo file ".dbt" (version byte 0x83 with memos, 0x03 without):
//             512-byte blocks, each memo ended by 0x1A 0x1A;
//   "DBFCDX"  FoxPro memo file ".fpt" (version byte 0xF5 with memos, 0x03 without):
//             64-byte blocks, each memo led by its type and length, so it holds any byte.
// The memo file's name is the table's with its last extension replaced (or added):
// "Sales.dbf" and "Sales.dbt", "old.dbf.bak" and "old.dbf.fpt".
//
// Texts are stored as the bytes they are, meant as UTF-8: every table gets a ".cpg" file
// holding "UTF-8" beside it, and language byte 0 (no DOS or Windows code page), since the
// dBase language drivers have no UTF-8 of their own.
//
// The field each type letter becomes (letters in either case; `width` and `decimals` as
// given, numbers cut toward zero):
//   "C", "T"  character field of `width` bytes (1 when below 1); a width above 254 makes a
//             memo field instead. Texts are written as bytes, blank-padded; trailing blanks
//             beyond the width are dropped (the format pads with blanks and readers strip
//             them); any other byte beyond it makes the value one that does not fit.
//   "M"       memo field (10 bytes, the memo's block number).
//   "N"       numeric field of `width` bytes (1 to 254) and `decimals` (0 to 15, and at most
//             `width` - 2). Floating-point columns (decimals 31 and above: FLOAT, DOUBLE)
//             get width 24 or more and 0 decimals: wide enough for the shortest
//             round-trip text of any double. Other decimals above 15 take 15; a width
//             too small for its decimals grows to hold them (3 decimals: width 5).
//   "D"       date field of 8 bytes ("YYYYMMDD"; the empty date is blank).
//   "L"       logical field of 1 byte ("T" or "F").
//   "U"       character field of `width` bytes, 1 to 254 (its values are nil: blank).
// Any other letter makes the field list refused. Field names keep their letter case and
// are unique without regard to it. A name of one to ten bytes (NUL bytes read as "_")
// is kept as it is, unless an earlier such name is the same; then the other names: a name
// longer than ten bytes is cut to ten (at a UTF-8 character's start), an empty name
// becomes "F", and one that is taken by then gets its end replaced by "_1", "_2", ...
// until it is unique. So no field ever carries the name of another column of the list
// ("customer_name" never takes "CUSTOMER_N" from the column of that name), and fields
// written by position keep their values.
//
// Values written into fields (nil writes the field blank in every field kind):
//   character  a text; its bytes as they are (NUL bytes included);
//   memo       a text; the empty text leaves the field blank; under "DBFNTX" a text holding
//              0x1A (the .dbt's end mark) does not suit the field, since the memo file
//              could not give it back; under "DBFCDX" every byte is kept, the memo typed
//              as text when it is valid UTF-8 and as binary otherwise;
//   numeric    a number, right-aligned: with the field's decimals when that keeps every
//              digit (trailing zeros added), else in its own shortest exact form (plain
//              digits, or the exponent form that reads back as the same double) when that
//              fits; a negative zero as "-0.0" where it fits (readers take "-0" for the
//              whole number 0); a number with an exact text (Number::ExactText) is written from it;
//              never rounded or cut: a number that fits no way, an infinity or NaN does
//              not suit the field;
//   date       a date of the years 1 to 9999;
//   logical    a logical value.
// A value of another kind does not suit the field (kDbfDataType), one that does not fit
// it neither (kDbfDataWidth); the field then keeps what it held.
//
// Work areas are numbered 1 to kDbfAreas; area 1 is current at the start. An area holds at
// most one open table, under an alias that no other area uses (aliases compare without
// regard to letter case). A table is opened exclusively (an advisory lock, and no second
// area of this process on the same file), for reading and writing. The current record is
// kept in memory while fields are written; every append writes it out, writes the new
// blank record, and sets the header's record count and date, so a reader that opens the
// file while the table is open sees every record appended, each but the current one with
// its fields. CommitArea writes out the current record too; closing an area does, and
// writes the header; every area still open is closed so when the process ends normally.
//
// Failures are reported to the runtime's current error handler (kestrel/error.hpp) as an
// Error of subsystem "DBF", its subcode one of the kDbf codes below, a description of the
// cause (the system's reason for a file failure) and the operation with the file or alias.
// When the handler returns, the operation returns its failure result and changes nothing
// more. Not thread-safe: tables are written on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/value.hpp"

namespace kestrel::dbf {

// The subcodes of the layer's errors.
inline constexpr int kDbfCreate = 1001;       // the table cannot be created (name refused,
                                              // file read-only, open in a work area, system error)
inline constexpr int kDbfOpen = 1002;         // the table cannot be opened (missing, no table,
                                              // locked by another, system error)
inline constexpr int kDbfAliasInUse = 1003;   // another work area uses the alias, or it is no name
inline constexpr int kDbfStructure = 1004;    // the field list is empty or holds an unknown type,
                                              // or its records would pass 65535 bytes
inline constexpr int kDbfDriver = 1005;       // the driver name is none of "DBFNTX", "DBFCDX"
inline constexpr int kDbfNoTable = 1006;      // no table is open in the work area, or no such area
inline constexpr int kDbfFieldNumber = 1007;  // the field position is outside 1 to the field count
                                              // or no record is current
inline constexpr int kDbfDataType = 1008;     // the value's kind does not suit the field
inline constexpr int kDbfDataWidth = 1009;    // the value does not fit the field
inline constexpr int kDbfWrite = 1010;        // a write to the table or its memo file failed

// The number of work areas.
inline constexpr int kDbfAreas = 250;

// One field of a table to create, as its caller describes it (see the mapping above).
struct FieldSpec {
  std::string name;
  std::string type;  // one-letter type; only the first letter counts
  std::int64_t width = 0;
  std::int64_t decimals = 0;
};

// The process's default driver, "DBFNTX" at the start.
const std::string& DefaultDriver();

// Sets the process's default driver to `driver` (letter case aside) and returns true; an
// unknown name reports kDbfDriver and returns false, the default staying as it was.
bool SetDefaultDriver(std::string_view driver);

// Creates the table `fileName` with `fields` for `driver` (empty: the default driver),
// replacing a table of that name: the table file, its ".cpg" file and, with memo fields,
// its memo file are made anew, empty of records; a memo file beside it that the new table
// does not use (of the other driver, or any when it has no memo fields) is erased. Returns true when they are written.
// Reports and returns false, erasing and writing nothing, when: `driver` is unknown
// (kDbfDriver); the field list is empty or unusable (kDbfStructure); the name is empty,
// blank, holds a NUL byte, its last part is no more than ".dbf", or its extension is
// that of a file beside the table (".cpg", ".dbt", ".fpt") (kDbfCreate); one of the files
// exists and is read-only (no write permission, for root too) or is open in a
// work area (kDbfCreate). A failure while writing (kDbfCreate, the system's reason) may
// leave the files partly written. Changes no work area.
bool CreateTable(const std::string& fileName, const std::vector<FieldSpec>& fields, std::string_view driver = {});

// Erases the table `fileName` and the files beside it: its ".cpg" file and the memo files
// of both drivers, for a caller that gives up a table it made. Returns true when none of
// them is left. Reports kDbfWrite and returns false when the table is open in a work area
// (erasing nothing) or a file cannot be erased (the system's reason).
bool EraseTable(const std::string& fileName);

// The current work area (1 to kDbfAreas).
int CurrentArea();

// Makes `area` the current work area; returns false (and reports kDbfNoTable) when it is
// outside 1 to kDbfAreas, the current area staying as it was.
bool SelectArea(int area);

// The work area whose table is open under `alias` (letter case aside); 0 when none is.
int AreaOf(std::string_view alias);

// The lowest work area that holds no table; 0 when every area holds one.
int FreeArea();

// Opens the table `fileName` in the current work area under `alias`, exclusively, for
// reading and writing, with the default driver, closing what that area held before. The
// table's own header says its fields and memo file, so a table of either driver opens. Returns true when it is
// open; the record pointer then stands on no record. Reports and returns false when: the
// alias is blank, holds a NUL byte or is used by another area (kDbfAliasInUse; the area
// keeps what it held); the file cannot be opened, is no table this layer reads, or another
// area or process holds it (kDbfOpen; the area is then empty).
bool UseTable(const std::string& fileName, const std::string& alias);

// Appends a blank record to the table of `area` and makes it the current record (the one
// written before is written out first). Returns true when both are on disk with the
// header's new count; reports kDbfNoTable without a table, kDbfWrite when the file
// cannot be written (the table then keeps its earlier records and count).
bool AppendBlank(int area);

// Writes `value` into field `position` (1-based) of the current record of `area`, in
// memory (the record is written out by the next append and by closing; a memo's text is
// written into the memo file at once). Returns true when written; reports kDbfNoTable,
// kDbfFieldNumber, kDbfDataType, kDbfDataWidth or kDbfWrite (see above) and returns false,
// the field keeping what it held.
bool PutField(int area, std::int64_t position, const Value& value);

// Writes out the current record of the table of `area` and its header, so that a reader
// sees every field written so far. Returns true when written; reports kDbfNoTable without a
// table, kDbfWrite when a write failed.
bool CommitArea(int area);

// The record count of the table of `area`; 0 without a table.
std::int64_t RecordCount(int area);

// Closes the table of `area`, writing out its current record and header first. Returns
// true when a table was closed with everything written; false when the area held none
// (nothing reported) or a write failed (kDbfWrite reported; the table is closed all the
// same).
bool CloseArea(int area);

// Closes every work area's table (as CloseArea) and makes area 1 current.
void CloseAllAreas();

}  // namespace kestrel::dbf
