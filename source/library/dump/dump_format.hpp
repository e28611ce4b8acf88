// The dump file's fixed texts, shared by the backup that writes them and the restore that
// reads them. Internal to the library.
//
// Lines end with CR LF. The table list, the database part's title and the begin and end
// markers are lines of their own ("** BEGIN t"); statement lines carry no ";" but the LOCK
// TABLES line. Views have blocks too, after every table's block. `Restore` also reads the markers of older dumps, written behind a comment
// prefix ("-- ** BEGIN t"), and cuts a ";" that ends any statement line.
#pragma once

#include <array>
#include <string_view>

namespace kestrel::detail {

inline constexpr std::string_view kDumpLineEnd = "\r\n";
inline constexpr std::string_view kDumpTableMarker = "** Table: ";
inline constexpr std::string_view kDumpDatabaseMarker = "** Create database **";
inline constexpr std::string_view kDumpBeginMarker = "** BEGIN ";
inline constexpr std::string_view kDumpEndMarker = "** END ";

// The comment prefix that older dumps wrote before their marker lines.
inline constexpr std::string_view kDumpOldMarkerPrefix = "-- ";

// The statement that creates the dump's database; the database is then selected.
inline constexpr std::string_view kDumpCreateDatabase = "CREATE DATABASE IF NOT EXISTS";

// The beginnings of the statement lines of a block: a table's, and a view's (its definition
// as SHOW CREATE VIEW gives it in the dump's SQL mode begins "CREATE ALGORITHM=").
inline constexpr std::array<std::string_view, 7> kDumpStatementStarts = {
    "DROP TABLE", "CREATE TABLE", "LOCK TABLES", "INSERT INTO", "UNLOCK TABLES", "DROP VIEW", "CREATE ALGORITHM="};

}  // namespace kestrel::detail
