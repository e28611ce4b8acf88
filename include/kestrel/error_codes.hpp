// Internal error codes: the numbers 9000 to 9041 that name the library's own failures.
//
// No text belongs to a code: a report carries the code and, for a few codes, an extra
// text. A code reaches the report in one of three ways:
//   stored - the operation stores it in its server's `nInternalError` and calls that
//            server's `CheckError()` without a code; it is reported once, with the
//            internal flag true (subsystem "TKESTREL", description "Internal Error ...");
//   passed - the operation passes it to `CheckError(code)`; it is reported like a server
//            error (subsystem "MYSQL", the connection's error text);
//   direct - `KESTREL_DEFERROR` is called without a server, with the internal flag true.
// The comment of each constant names the operation and condition; "passed" and "direct"
// mark the codes that are not stored. Every code from 9000 to 9041 is used.
#pragma once

namespace kestrel {

// SelectDB: the database name is empty.
inline constexpr int kErrNoDatabaseName = 9000;
// CreateTable: a structure row has fewer than six entries (passed).
inline constexpr int kErrStructureTooShort = 9001;
// CreateTable: a row's not-null entry is neither nil nor logical (passed).
inline constexpr int kErrStructureNotNull = 9002;
// CreateTable: the primary-key column is not in the structure.
inline constexpr int kErrPrimaryKeyColumn = 9003;
// CreateTable: the unique-key column is not in the structure.
inline constexpr int kErrUniqueKeyColumn = 9004;
// CreateTable: the auto-increment column is not in the structure.
inline constexpr int kErrAutoIncrementColumn = 9005;
// SqlQuery, Execute: the statement text is empty.
inline constexpr int kErrEmptyStatement = 9006;
// Insert, Update: the field list or the value list is empty.
inline constexpr int kErrEmptyFieldsOrValues = 9007;
// Insert, Update: the table name is empty.
inline constexpr int kErrEmptyTableName = 9008;
// Insert, Update: the field list and the value list differ in length.
inline constexpr int kErrFieldValueCount = 9009;
// ChangeEngine, ChangeEngineAll, DBCreate: an engine, character set or collation name
// is not a plain word of A-Z, a-z, 0-9 and "_"; nothing is sent. Extra text: the name.
inline constexpr int kErrNotAPlainName = 9010;
// TKestrelQry::FieldName: the column number is outside 1 to the column count.
inline constexpr int kErrColumnNumber = 9011;
// TKestrelQry::FieldPos (and every access by column name), Update: no column of
// that name (for FieldPos also an empty name).
inline constexpr int kErrNoSuchColumn = 9012;
// TKestrelQry::FieldGet by name: the current-row buffer has no entry for the name.
inline constexpr int kErrNoRowEntry = 9013;
// TKestrelQry::GetRow: the query holds no result.
inline constexpr int kErrNoResult = 9014;
// TKestrelQry::GetBlankRow: the query is not over exactly one table (a JOIN or a derived
// table counts as one).
inline constexpr int kErrBlankRowTables = 9015;
// TKestrelQry::Save: the query is not over exactly one table, or its one FROM entry names
// no single table (a JOIN, a derived table); nothing is sent.
inline constexpr int kErrSaveTables = 9016;
// TKestrelQry::Save, Delete: nothing identifies the loaded row: the result holds no whole
// primary or NOT NULL unique key of the table, nor every column of the table; nothing is
// sent.
inline constexpr int kErrNoRowIdentity = 9017;
// Backup, GetAutoIncrement: there is no current database (cDBName empty).
inline constexpr int kErrNoCurrentDatabase = 9018;
// GetRowsFromQry: the argument is nil or not a query object.
inline constexpr int kErrNotAQuery = 9019;
// Backup: the dump file exists and overwriting is off; ExecuteScript, Restore: the
// file does not exist; Restore: the dump is cut short (extra text: where it ends and how
// many statements ran).
inline constexpr int kErrFile = 9020;
// Backup: the table list is missing or empty, or a name in it holds CR or LF.
inline constexpr int kErrEmptyTableList = 9021;
// TKestrelQry::Delete, Zap: the query is not over exactly one table, or its one FROM entry
// names no single table (a JOIN, a derived table); nothing is sent.
inline constexpr int kErrDeleteTables = 9022;
// TKestrelQry::Save, Delete: the statement ran but matched no row: the loaded row was
// deleted, or its key or values changed, by another connection; the edits stay in the
// buffers.
inline constexpr int kErrRowNotFound = 9023;
// MultiQuery: the statement list is empty.
inline constexpr int kErrEmptyStatementList = 9024;
// MultiQuery: the run of the list failed and was rolled back. Extra text: the
// statement being run, as it stood in the list.
inline constexpr int kErrStatementListFailed = 9025;
// TKestrelQry::FieldPut: the value's kind differs from that of the value held for
// the column, and that value is not nil.
inline constexpr int kErrValueKind = 9026;
// TKestrelExport::New: the file name is empty (the export object is made all the
// same).
inline constexpr int kErrExportFileName = 9027;
// Spreadsheet exporter New: the application can be neither attached nor started.
// Extra text: the automation layer's last error text.
inline constexpr int kErrSpreadsheetStart = 9028;
// Spreadsheet exporter Export: any error during the export. Extra text: the
// automation layer's last error text.
inline constexpr int kErrSpreadsheetExport = 9029;
// HTML exporter New: the file name's extension is not htm or html.
inline constexpr int kErrHtmlExtension = 9030;
// Word-processor exporter New: the application can be neither attached nor started.
// Extra text: the automation layer's last error text.
inline constexpr int kErrWordStart = 9031;
// Word-processor exporter Export: any error during the export. Extra text: the
// automation layer's last error text.
inline constexpr int kErrWordExport = 9032;
// SQL script exporter New, Export: the query is not over exactly one table, or its one
// FROM entry names no single table (a JOIN, a derived table).
inline constexpr int kErrSqlExportTables = 9033;
// SQL script exporter Export: an existing output file cannot be erased. Extra text: the
// file's name and the system's reason.
inline constexpr int kErrSqlExportErase = 9034;
// TKestrelQry::New: no server (none given and no default, a name not in the
// registry, a value that is neither object nor text) (direct).
inline constexpr int kErrNoServer = 9035;
// _SELECTHOST, _CLOSEHOSTS: a name not in the registry; _SELECTHOST also an object
// that is neither a server nor a query; a command-style wrapper: no server to run on
// (direct).
inline constexpr int kErrUnknownHost = 9036;
// Backup: the existing dump file cannot be erased before it is overwritten.
inline constexpr int kErrDumpErase = 9037;
// Backup: the dump file cannot be created, or a write or its close fails (extra text:
// the file and the failure); a given header or footer, or the database name, holds CR or
// LF.
inline constexpr int kErrDumpOpen = 9038;
// CheckError: the server holds no connection handle; replaces every other code and
// is reported as a server error, with the caller's extra text. Also stored by
// RunStatement (every statement) and CommitTransaction while the transaction is lost:
// a reconnect replaced the connection it was open on.
inline constexpr int kErrNoConnection = 9039;
// TableInitValues: the table does not exist.
inline constexpr int kErrNoSuchTable = 9040;
// Text, HTML and SQL script exporters Export: the output file cannot be created, opened,
// written or closed (reported once per file). Extra text: the file's name and the
// system's reason.
inline constexpr int kErrExportFile = 9041;

}  // namespace kestrel
