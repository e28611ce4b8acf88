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

Handle MYSQLCONNECT(const Value& cHost = {}, const Value& cUser = {}, const Value& cPassword = {},
                    const Value& nPort = {}, const Value& nFlags = {}, const Value& cDBName = {});
Value MYSQLEMBEDDED(const Value& cDBName = {}, const Value& aOptions = {}, const Value& aGroups = {});
int MYSQLSELECTDB(const Value& hMysql = {}, const Value& cDBName = {});
int MYSQLQUERY(const Value& hMysql = {}, const Value& cQuery = {}, const Value& nLen = {});
int MYSQLCOMMIT(const Value& hMysql = {});
int MYSQLROLLBACK(const Value& hMysql = {});
int MYSQLPING(const Value& hMysql = {});
int MYSQL_NEXT_RESULT(const Value& hMysql = {});
int MYSQLFIELDCOUNT(const Value& hMysql = {});
int MYSQLGETERRNO(const Value& hMysql = {});
std::string MYSQLERROR(const Value& hMysql = {});
std::string MYSERVERINFO(const Value& hMysql = {});
std::string MYCLIENTINFO();
bool _SETMULTISTATEMENT(const Value& hMysql = {}, const Value& nOn = {});

// ---- Stored results and column descriptions ---------------------------------------------

Handle MYSQLSTORERESULT(const Value& hMysql = {});
Handle MYSQLLISTFIELDS(const Value& hMysql = {}, const Value& cTable = {}, const Value& cMask = {});
std::int64_t MYSQLNUMROWS(const Value& hResult = {});
void MYSQLDATASEEK(const Value& hResult = {}, const Value& nRow = {});
// With one argument the row has the result's column count; with two, `nCols` elements.
Array MYSQLFETCHROW(const Value& hResult);
Array MYSQLFETCHROW(const Value& hResult, const Value& nCols);
Array MYSQLLISTDBS(const Value& hMysql = {}, const Value& cMask = {});
Array MYSQLLISTTBLS(const Value& hMysql = {}, const Value& cMask = {});
Array MYSQLRESULTSTRUCTURE(const Value& hResult = {}, const Value& lCaseSensitive = {}, const Value& lLogical = {});

// ---- Escaping, flag test and whole-file reading -----------------------------------------

std::string VAL2ESCAPE(const Value& cText = {});
std::string MYSQLESCAPE(const Value& cText = {}, const Value& hMysql = {});
std::int64_t MYAND(const Value& nValue = {}, const Value& nMask = {});
std::string K_READFILE(const Value& cFileName = {});

// ---- Row search over a stored result -----------------------------------------------------

std::int64_t MYSEEK2(const Value& hResult = {}, const Value& nColumn = {}, const Value& cKey = {},
                     const Value& nStart = {}, const Value& nEnd = {}, const Value& lSoft = {},
                     const Value& lDescending = {});
std::int64_t MYLOCATE(const Value& hResult = {}, const Value& aFields = {}, const Value& aKeys = {},
                      const Value& nStart = {}, const Value& nEnd = {}, const Value& lNoCase = {});
std::int64_t MYFIND(const Value& hResult = {}, const Value& aFields = {}, const Value& aKeys = {},
                    const Value& nStart = {}, const Value& nEnd = {}, const Value& lNoCase = {});

}  // namespace kestrel
