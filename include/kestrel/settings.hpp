// Settings: the process-wide table settings that a program makes at start.
//
// These settings are held here and read back; nothing in the runtime acts on them. A layer
// that opens or searches tables (the DBF table writing of the platform layer) reads them
// when it needs them. Each setter stores its argument and returns the previous value.
//
// As the program starts: deleted records shown (Deleted off), tables opened exclusively
// (Exclusive on), exact key searches (SoftSeek off), menus without wrap (Wrap off) and the
// default table driver "DBFNTX".
//
// The settings are process-wide and not synchronised: set them at start, on one thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// On: table navigation skips records marked as deleted.
bool SetDeleted(bool on);
bool Deleted();

// On: tables are opened for exclusive use unless an open asks otherwise.
bool SetExclusive(bool on);
bool Exclusive();

// On: a key search that finds no exact match stops at the next greater key.
bool SetSoftSeek(bool on);
bool SoftSeek();

// On: a menu selection moves from the last item to the first and back.
bool SetWrap(bool on);
bool Wrap();

// The driver that opens and creates tables when none is named ("DBFNTX", "DBFCDX", ...).
std::string SetDefaultDriver(std::string_view driver);
const std::string& DefaultDriver();

}  // namespace kestrel
