// The dump file's fixed texts, shared by the backup that writes them and the restore that
// reads them. Internal to the library.
//
// Lines end with CR LF. The table list, the database part's title and the begin and end
// markers are SQL comments ("-- ** BEGIN t"), and every statement line ends with ";", so
// the server's command-line client replays a dump as it stands (`mariadb db < dump`);
// `Restore` cuts the ";" and also reads markers written without the comment prefix.
#pragma once

#include <array>
#include <string_view>

namespace kestrel::detail {

inline constexpr std::string_view kDumpLineEnd = "\r\n";
inline constexpr std::string_view kDumpCommentPrefix = "-- ";
inline constexpr std::string_view kDumpTableMarker = "** Table: ";
inline constexpr std::string_view kDumpDatabaseMarker = "** Create database **";
inline constexpr std::string_view kDumpBeginMarker = "** BEGIN ";
inline constexpr std::string_view kDumpEndMarker = "** END ";

// The statement that creates the dump's database; the database is then selected.
inline constexpr std::string_view kDumpCreateDatabase = "CREATE DATABASE IF NOT EXISTS";

// The beginnings of the other statement lines that a restore runs.
inline constexpr std::array<std::string_view, 5> kDumpStatementStarts = {"DROP TABLE", "CREATE TABLE", "LOCK TABLES",
                                                                         "INSERT INTO", "UNLOCK TABLES"};

}  // namespace kestrel::detail
