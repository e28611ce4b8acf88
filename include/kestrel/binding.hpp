// The client binding: native functions over the MySQL client library.
//
// Every function takes positional, dynamically typed arguments (a missing argument reads
// as nil) and returns one value; results whose kind never varies come back as that C++
// type. The binding keeps no state of its own and reports nothing: a failed client call
// shows only in the result, and the caller reads the error number and text afterwards
// from the connection (MYSQLGETERRNO, MYSQLERROR).
//
// Arguments are read by kind, never converted between kinds:
//   text    - the bytes of a text (NUL bytes included); any other value is no text. Where
//             the client library takes a C string (a host, user, password or database of
//             a connect, a database to select, the table and pattern of a field list, an
//             embedded server's options and groups, a file name), a text holding a NUL
//             byte is refused: the function gives its failure or neutral result, as said
//             at each, and never acts on the text's part before the NUL;
//   number  - the integer part of a number, cut toward zero, in the whole signed 64-bit
//             range (saturated beyond it); any other value reads as 0. Only the flag
//             words (MYSQLCONNECT's nFlags, MYAND) are read as signed 32-bit integers (the
//             low 32 bits of a wider value);
//   logical - true only for the logical true;
//   connection / result handle - a handle of that kind that holds its object; anything
//             else (nil, the empty handle, the other kind of handle) is none, and the
//             function returns its neutral result without calling the client library:
//             status calls 1, counts and error numbers 0, texts "", _SETMULTISTATEMENT
//             true, the result and field-list calls the empty handle, the lists {}, a
//             fetch its array of nils, a seek nothing, the searches 0; MYSQLESCAPE then
//             escapes as VAL2ESCAPE does.
// A length or count that the client call's size type cannot hold is refused as a failure
// (the call's failure result), never cut to its low bits.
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

// True when `value` is a connection handle that holds its connection: what every function
// here that expects a connection accepts.
bool IsConnectionHandle(const Value& value);


// Status results (MYSQLSELECTDB, MYSQLQUERY, MYSQLCOMMIT, MYSQLROLLBACK, MYSQLPING) are 0 for
// success and 1 for every failure, also where the client library says -1, and 1 without a
// connection.
//
// MYSQLCONNECT: a connection handle whether the connect succeeded or not (read the failure
// with MYSQLGETERRNO/MYSQLERROR); the empty handle when no client object could be made, and
// without any connect attempt when a text argument holds a NUL byte or the port lies
// outside 0 to 65535. A port that is no number is 3306; flags that are no number are 0.
// The connect waits at most 10 seconds for the TCP connection and as long again for the
// server's greeting, in both flavours: a server that takes the connection but does not
// answer (stopped, hung) fails it with 2013. Statements sent later are not bounded.
Handle MYSQLCONNECT(const Value& cHost = {}, const Value& cUser = {}, const Value& cPassword = {},
                    const Value& nPort = {}, const Value& nFlags = {}, const Value& cDBName = {});
// MYSQLEMBEDDED: starts the embedded server once per process with the argument vector
// {"kestrel", the texts of aOptions...} and the groups of aGroups (elements that are no
// text are left out), then connects to it in database cDBName. Later calls reuse the
// running server and ignore their options. Returns a connection handle; the number 0 when
// the connect fails or cDBName holds a NUL byte (the server keeps running); the empty
// handle when the server did not start (in the `kestrel` flavour always; also, without a
// start, when an option or group text holds a NUL byte) or no client object could be made.
Value MYSQLEMBEDDED(const Value& cDBName = {}, const Value& aOptions = {}, const Value& aGroups = {});
// MYSQLSELECTDB: makes cDBName (the empty name when it is no text) the default database;
// 1 without a client call when cDBName holds a NUL byte.
int MYSQLSELECTDB(const Value& hMysql = {}, const Value& cDBName = {});
// MYSQLQUERY: sends the first nLen bytes of cQuery (NUL bytes included; at most the whole
// text, however long; a cQuery that is no text is the empty text). A count of 0 or less, or
// one that is no number, sends the empty statement, which the server refuses with "Query
// was empty". A length the client call cannot take gives 1 and sends nothing.
int MYSQLQUERY(const Value& hMysql = {}, const Value& cQuery = {}, const Value& nLen = {});
int MYSQLCOMMIT(const Value& hMysql = {});
int MYSQLROLLBACK(const Value& hMysql = {});
int MYSQLPING(const Value& hMysql = {});
// MYSQL_NEXT_RESULT: 0 a further result is ready, -1 no further result, 1 failure (and
// without a connection).
int MYSQL_NEXT_RESULT(const Value& hMysql = {});
// MYSQLFIELDCOUNT: the column count of the connection's last statement (0 for a statement
// without a result set, and without a connection).
int MYSQLFIELDCOUNT(const Value& hMysql = {});
// MYSQLGETERRNO / MYSQLERROR: the error number / text of the connection's last client call;
// 0 / "" when it succeeded, and without a connection. Reading them clears nothing.
int MYSQLGETERRNO(const Value& hMysql = {});
std::string MYSQLERROR(const Value& hMysql = {});
// MYSERVERINFO: the connected server's version text; "" when the connect of this handle
// failed, and without a connection.
std::string MYSERVERINFO(const Value& hMysql = {});
// MYCLIENTINFO: the client library's version text.
std::string MYCLIENTINFO();
// _SETMULTISTATEMENT: a number whose integer part is not zero switches multi-statement
// execution on, anything else off. True when the client call failed (or without a connection), false on success.
bool _SETMULTISTATEMENT(const Value& hMysql = {}, const Value& nOn = {});

// ---- Stored results and column descriptions ---------------------------------------------

// Result handles position any row in constant time (an index of the rows is built once,
// when the result is stored).
// MYSQLSTORERESULT: the last statement's rows, stored on the client; the empty handle when
// the last statement gave no result set (then MYSQLFIELDCOUNT is 0), when storing failed
// (MYSQLFIELDCOUNT above 0), or without a connection.
Handle MYSQLSTORERESULT(const Value& hMysql = {});
// MYSQLLISTFIELDS: a result without rows that describes the columns of table cTable (the
// empty name when it is no text) whose names match the LIKE pattern cMask (every column
// when cMask is no text), defaults included; the empty handle on failure or without a
// connection, and when cTable or cMask holds a NUL byte. cTable and cMask go to the client
// library's field-list command, not into SQL.
Handle MYSQLLISTFIELDS(const Value& hMysql = {}, const Value& cTable = {}, const Value& cMask = {});
// MYSQLNUMROWS: the row count of the stored result, full 64-bit range; 0 without a result.
std::int64_t MYSQLNUMROWS(const Value& hResult = {});
// MYSQLDATASEEK: puts the cursor at the 0-based row nRow (a number, else 0; the whole
// 64-bit range); a row at or past the row count, or a negative one, leaves it past the last
// row. Without a result it does nothing.
void MYSQLDATASEEK(const Value& hResult = {}, const Value& nRow = {});
// MYSQLFETCHROW: the row at the cursor, then the cursor moves on. With one argument the row
// has the result's column count; with two, `nCols` elements (nil or a text count 0; columns
// beyond the result's stay nil). Each value is a text as the server sent it, SQL NULL as "";
// past the last row every element is nil. Without a result no client call is made. A count
// above both the result's column count and 4096 (the most columns a MariaDB table holds)
// asks for a row that no result has: {} (the empty array), nothing fetched, the cursor
// unmoved.
Array MYSQLFETCHROW(const Value& hResult);
Array MYSQLFETCHROW(const Value& hResult, const Value& nCols);
// MYSQLLISTDBS / MYSQLLISTTBLS: the names of the databases / of the current database's
// tables, filtered by the LIKE pattern cMask when it is a text (escaped with the
// connection's escape before it goes into SHOW ... LIKE; every name when it is no text);
// {} on failure and without a connection (the failure is read from the connection).
Array MYSQLLISTDBS(const Value& hMysql = {}, const Value& cMask = {});
Array MYSQLLISTTBLS(const Value& hMysql = {}, const Value& cMask = {});
// MYSQLRESULTSTRUCTURE: per column, in result order, {name (lower case), table (lower case
// unless lCaseSensitive; "" when none), default ("" when none; only a MYSQLLISTFIELDS
// result has defaults), type code, defined width, widest value, flags, decimals,
// one-letter type ("L" for TINY and BIT of defined width 1 when lLogical: TINYINT(1), BOOL,
// BIT(1); every other TINYINT and BIT is "N")}; elements 4 to 8 are signed 32-bit
// numbers (a width of 4294967295 reads as -1). Lower-casing changes A to Z only. {} without
// a result.
Array MYSQLRESULTSTRUCTURE(const Value& hResult = {}, const Value& lCaseSensitive = {}, const Value& lLogical = {});

// ---- Escaping, flag test and whole-file reading -----------------------------------------

// VAL2ESCAPE escapes without a connection (it knows neither a connection's character set
// nor its SQL mode), so its result is correct only for a connection that uses backslash
// escapes (no NO_BACKSLASH_ESCAPES) and an ASCII-compatible character set (utf8mb4,
// latin1); under NO_BACKSLASH_ESCAPES, or a character set such as GBK, Big5 or SJIS where an
// escaping backslash can become the second byte of a character, a quote it escapes ends the
// literal. MYSQLESCAPE escapes with the connection's character set and SQL mode (also after
// SET NAMES or SET sql_mode, which the client library follows), or as VAL2ESCAPE without
// one: with the connection the text goes to, it is the one safe escape. Each turns NUL, line feed, carriage return, backslash, single
// quote, double quote and Ctrl+Z into a backslash sequence (under NO_BACKSLASH_ESCAPES the
// connection's escape only doubles each single quote) and adds no quotes. "" for the text
// "" or one that is no text.
std::string VAL2ESCAPE(const Value& cText = {});
std::string MYSQLESCAPE(const Value& cText = {}, const Value& hMysql = {});
// MYAND: the bitwise AND of the two arguments read as signed 32-bit numbers (anything that
// is no number reads as 0), a signed 32-bit number.
std::int64_t MYAND(const Value& nValue = {}, const Value& nMask = {});
// K_READFILE: the whole content of the file cFileName, byte for byte, however large; ""
// on every failure (a name that is no text, empty or holding a NUL byte, a file that cannot
// be opened or read) and for an empty file. Reports nothing.
std::string K_READFILE(const Value& cFileName = {});

// ---- Row search over a stored result -----------------------------------------------------

// Searches give the 1-based record number of the first matching row in records
// nStart..nEnd (the whole 64-bit range), or 0 (also without a result, for an empty range, and when aFields or aKeys
// is no array). nStart defaults to 1 and nEnd to the row count when they are no numbers;
// the range is clamped to the result's rows. Nothing goes to the server; the searches
// move the result's cursor (seek before the next fetch).
//
// Texts compare byte by byte as unsigned values, each up to its first NUL (a proper
// beginning is the lower text). A beginning comparison takes as many bytes of the value as
// the key has, so a value matches when it begins with the key and the empty key matches
// every value it meets. Keys that are no text are the empty key. Case-insensitive
// comparisons lower A to Z only. A column number that is no column of the result gives 0.
//
// MYSEEK2 halves a range sorted on column nColumn, ascending or (lDescending) descending:
// a NULL or empty value is below every key; otherwise the whole value is compared with
// cKey, or in soft mode (lSoft) its lower-cased beginning with the lower-cased key. The
// first MYSEEK2 on a column of a result reads that column of every row once, into keys
// laid out for the search; every search then probes about log2(rows) of them.
// MYLOCATE halves a range sorted ascending on the columns of aFields in list order; MYFIND
// scans the range. Both compare the beginning of each column's value with the key at the
// same position of aKeys (lower-cased when lNoCase), leave out NULL values, and let the
// first difference decide; a row where no value was compared never matches.
std::int64_t MYSEEK2(const Value& hResult = {}, const Value& nColumn = {}, const Value& cKey = {},
                     const Value& nStart = {}, const Value& nEnd = {}, const Value& lSoft = {},
                     const Value& lDescending = {});
std::int64_t MYLOCATE(const Value& hResult = {}, const Value& aFields = {}, const Value& aKeys = {},
                      const Value& nStart = {}, const Value& nEnd = {}, const Value& lNoCase = {});
std::int64_t MYFIND(const Value& hResult = {}, const Value& aFields = {}, const Value& aKeys = {},
                    const Value& nStart = {}, const Value& nEnd = {}, const Value& lNoCase = {});

// ---- Locale separators and the text clipboard -------------------------------------------
//
// The two desktop facilities the spreadsheet exporter needs besides Automation. They keep
// no state of their own and raise nothing; each reports through its result only.
//
// GETDECIMALSEP / GETTHOUSANDSEP: the decimal and the thousands separator of the calling
// thread's locale, read anew on every call and whole (a separator of several bytes, as
// fr_FR.UTF-8's thousands separator U+202F, comes back complete); "" when the locale gives
// none.
std::string GETDECIMALSEP();
std::string GETTHOUSANDSEP();

// The clipboard is one text clipboard of the process, shared by its threads; the desktop's
// own clipboard is never touched. It is opened by one thread at a time; between the open
// and the close only that thread may empty it or place text on it. A caller that places
// text runs: open, empty, set, close. A failed call changes nothing and is not noticed by
// the calls after it.
//
// __OPENCLIPBOARD: opens the clipboard for the calling thread, with nWindow (a number, cut
// to its whole part) as the open's window; no argument or one that is no number opens it
// without an owner window. True when it was opened, also when this thread held it open
// already; false when another thread holds it open.
bool __OPENCLIPBOARD(const Value& nWindow = {});
// __SETCLIPBOARDDATA: places cText (a value that is no text counts as "") as the
// clipboard's plain text, every byte of it, NUL bytes included, with nothing added but the
// terminating zero byte of the block ("" and nil place a block of one zero byte) and no
// size limit other than memory. The clipboard is neither opened, emptied nor closed: false,
// changing nothing, when the calling thread has not opened it (or memory runs out).
bool __SETCLIPBOARDDATA(const Value& cText = {});
// __EMPTYCLIPBOARD: drops the clipboard's text and makes the open's window (or none) its
// owner. False when the calling thread has not opened it.
bool __EMPTYCLIPBOARD();
// __CLOSECLIPBOARD: closes the clipboard. False when the calling thread has not opened it.
bool __CLOSECLIPBOARD();

}  // namespace kestrel
