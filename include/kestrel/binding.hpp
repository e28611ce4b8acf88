// The client binding: native functions over the MySQL client library.
//
// Every function takes positional, dynamically typed arguments (a missing argument reads
// as nil) and returns one value; results whose kind never varies come back as that C++
// type. The binding keeps no state of its own and reports nothing: a failed client call
// shows only in the result, and the caller reads the error number and text afterwards
// from the connection (MYSQLGETERRNO, MYSQLERROR).
//
// Arguments are read by kind, never converted between kinds:
//   text    - the bytes of a text (NUL bytes included); any other value is no text;
//   number  - the integer part of a number, cut toward zero, as a signed 32-bit integer
//             (low 32 bits of a wider value); any other value reads as 0;
//   logical - true only for the logical true;
//   connection / result handle - a handle of that kind that holds its object; anything
//             else (nil, the empty handle, the other kind of handle) is none, and the
//             function returns its neutral result without calling the client library.
//
// Connection and result handles close the connection (mysql_close) or free the result
// (mysql_free_result) exactly once, when their last copy goes. There is no other way to
// close or free them.
//
// Two flavours exist: the `kestrel` library links MariaDB Connector/C, where the embedded
// connect gives the empty handle (no embedded server is available); `kestrel_embedded`
// links MariaDB's embedded server, where MYSQLEMBEDDED starts it and MYSQLCONNECT always
// makes a network connection.
//
// Not thread-safe: a connection and its results stay on one thread.
#pragma once

#include <cstdint>
#include <string>

#include "kestrel/value.hpp"

namespace kestrel {

// ---- Connections and server calls -------------------------------------------------------

// Status results (MYSQLSELECTDB, MYSQLQUERY, MYSQLCOMMIT, MYSQLROLLBACK, MYSQLPING) are 0 for
// success and 1 for every failure, also where the client library says -1.
//
// MYSQLCONNECT: a connection handle whether the connect succeeded or not (read the failure
// with MYSQLGETERRNO/MYSQLERROR); the empty handle only when no client object could be
// made. A port that is no number is 3306; flags that are no number are 0.
Handle MYSQLCONNECT(const Value& cHost = {}, const Value& cUser = {}, const Value& cPassword = {},
                    const Value& nPort = {}, const Value& nFlags = {}, const Value& cDBName = {});
// MYSQLEMBEDDED: starts the embedded server once per process with the argument vector
// {"kestrel", the texts of aOptions...} and the groups of aGroups (elements that are no
// text are left out), then connects to it in database cDBName. Later calls reuse the
// running server and ignore their options. Returns a connection handle; the number 0 when
// the connect fails (the server keeps running); the empty handle when the server did not
// start (in the `kestrel` flavour always) or no client object could be made.
Value MYSQLEMBEDDED(const Value& cDBName = {}, const Value& aOptions = {}, const Value& aGroups = {});
int MYSQLSELECTDB(const Value& hMysql = {}, const Value& cDBName = {});
// MYSQLQUERY: sends the first nLen bytes of cQuery (NUL bytes included; at most the whole
// text). A count of 0 or less, or one that is no number, sends the empty statement, which
// the server refuses with "Query was empty".
int MYSQLQUERY(const Value& hMysql = {}, const Value& cQuery = {}, const Value& nLen = {});
int MYSQLCOMMIT(const Value& hMysql = {});
int MYSQLROLLBACK(const Value& hMysql = {});
int MYSQLPING(const Value& hMysql = {});
// MYSQL_NEXT_RESULT: 0 a further result is ready, -1 no further result, 1 failure.
int MYSQL_NEXT_RESULT(const Value& hMysql = {});
int MYSQLFIELDCOUNT(const Value& hMysql = {});
int MYSQLGETERRNO(const Value& hMysql = {});
std::string MYSQLERROR(const Value& hMysql = {});
// MYSERVERINFO: "" when the connect of this handle failed.
std::string MYSERVERINFO(const Value& hMysql = {});
std::string MYCLIENTINFO();
// _SETMULTISTATEMENT: a non-zero number switches multi-statement execution on, anything
// else off. True when the client call failed (or without a connection), false on success.
bool _SETMULTISTATEMENT(const Value& hMysql = {}, const Value& nOn = {});

// ---- Stored results and column descriptions ---------------------------------------------

// Result handles position any row in constant time (an index of the rows is built once,
// when the result is stored).
// MYSQLSTORERESULT: the empty handle when the last statement gave no result set (then
// MYSQLFIELDCOUNT is 0) or storing failed.
Handle MYSQLSTORERESULT(const Value& hMysql = {});
Handle MYSQLLISTFIELDS(const Value& hMysql = {}, const Value& cTable = {}, const Value& cMask = {});
std::int64_t MYSQLNUMROWS(const Value& hResult = {});
// MYSQLDATASEEK: puts the cursor at the 0-based row nRow; a row at or past the row count,
// or a negative one, leaves it past the last row.
void MYSQLDATASEEK(const Value& hResult = {}, const Value& nRow = {});
// MYSQLFETCHROW: the row at the cursor, then the cursor moves on. With one argument the row
// has the result's column count; with two, `nCols` elements (nil or a text count 0; columns
// beyond the result's stay nil). Each value is a text as the server sent it, SQL NULL as "";
// past the last row every element is nil. Without a result no client call is made.
Array MYSQLFETCHROW(const Value& hResult);
Array MYSQLFETCHROW(const Value& hResult, const Value& nCols);
// MYSQLLISTDBS / MYSQLLISTTBLS: the names of the databases / of the current database's
// tables, filtered by the LIKE pattern cMask when it is a text (escaped with the
// connection's escape before it goes into SHOW ... LIKE); {} on failure.
Array MYSQLLISTDBS(const Value& hMysql = {}, const Value& cMask = {});
Array MYSQLLISTTBLS(const Value& hMysql = {}, const Value& cMask = {});
// MYSQLRESULTSTRUCTURE: per column {name (lower case), table (lower case unless
// lCaseSensitive), default ("" when none), type code, defined width, widest value, flags,
// decimals, one-letter type ("L" for TINY and BIT when lLogical)}; elements 4 to 8 are
// signed 32-bit numbers.
Array MYSQLRESULTSTRUCTURE(const Value& hResult = {}, const Value& lCaseSensitive = {}, const Value& lLogical = {});

// ---- Escaping, flag test and whole-file reading -----------------------------------------

// VAL2ESCAPE escapes without a connection; MYSQLESCAPE with the connection's character set
// and SQL mode, or as VAL2ESCAPE without one. "" for an empty text or one that is no text.
std::string VAL2ESCAPE(const Value& cText = {});
std::string MYSQLESCAPE(const Value& cText = {}, const Value& hMysql = {});
std::int64_t MYAND(const Value& nValue = {}, const Value& nMask = {});
// K_READFILE: the whole content of the file, byte for byte; "" on every failure and for an
// empty file.
std::string K_READFILE(const Value& cFileName = {});

// ---- Row search over a stored result -----------------------------------------------------

// Searches give the 1-based record number of the first matching row in records
// nStart..nEnd (clamped to the result), or 0. MYSEEK2 and MYLOCATE halve a range sorted by
// byte order (ascending; MYSEEK2 also descending); MYFIND scans it. A column number that is
// no column of the result gives 0.
std::int64_t MYSEEK2(const Value& hResult = {}, const Value& nColumn = {}, const Value& cKey = {},
                     const Value& nStart = {}, const Value& nEnd = {}, const Value& lSoft = {},
                     const Value& lDescending = {});
std::int64_t MYLOCATE(const Value& hResult = {}, const Value& aFields = {}, const Value& aKeys = {},
                      const Value& nStart = {}, const Value& nEnd = {}, const Value& lNoCase = {});
std::int64_t MYFIND(const Value& hResult = {}, const Value& aFields = {}, const Value& aKeys = {},
                    const Value& nStart = {}, const Value& nEnd = {}, const Value& lNoCase = {});

}  // namespace kestrel
