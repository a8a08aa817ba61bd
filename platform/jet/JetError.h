#pragma once
// Errors of the database layer. Every failure is raised as a vb::Error with one
// of the numbers below and a Chinese description that names the file, table or
// column concerned. The numbers are stable: callers and tests may rely on them.
// No description ever holds a password or a connection string.
#include "platform/vb/Error.h"
#include <QString>

struct sqlite3;

namespace jet {

namespace err {
constexpr int Engine = 3000;             // any other engine failure; the engine's own text follows
constexpr int InvalidArgument = 3001;    // a bad argument to the layer itself
constexpr int NoCurrentRecord = 3021;    // no current row (empty result, past the end)
constexpr int DuplicateValue = 3022;     // a unique column got a value it already holds
constexpr int FileNotFound = 3024;       // the database file does not exist
constexpr int WorkgroupNotFound = 3028;  // the workgroup file does not exist
constexpr int LoginFailed = 3029;        // user unknown or password wrong
constexpr int DiskIO = 3043;             // reading or writing the file failed
constexpr int DamagedBeyondRepair = 3049;// a damaged file that repair cannot salvage
constexpr int SyntaxError = 3075;        // the statement cannot be read
constexpr int TableNotFound = 3078;      // no such table
constexpr int ColumnNotFound = 3127;     // no such column (in a statement or a column copy)
constexpr int DatabaseExists = 3204;     // the target of a compaction already exists
constexpr int NotUpdatable = 3251;       // fields of this result cannot be written
constexpr int FileInUse = 3260;          // the file is locked by another user
constexpr int FieldNotFound = 3265;      // no field of that name or position in a result
constexpr int NotNullable = 3314;        // a column that must hold a value got none
constexpr int NotADatabase = 3343;       // the file is not a database
constexpr int ReadOnlyFile = 3051;       // the file cannot be written
constexpr int BadConnectionString = 3706;// the connection string lacks a key or names an unknown provider
constexpr int ObjectClosed = 3704;       // the connection or result is closed
constexpr int OneStatementOnly = 3709;   // more than one statement in one call
constexpr int BadWorkgroupFile = 3031;   // the workgroup file cannot be read as one
constexpr int DatabaseDamaged = 3340;    // the file is a database, but parts of it cannot be read
constexpr int UnfinishedWrite = 3197;    // a write was cut short; a read-only open cannot finish it
constexpr int StatementTooLong = 3035;   // a statement ran past its step budget and was stopped
constexpr int ValueTooLarge = 3163;      // a value longer than the layer reads or writes (kMaxValueBytes)
constexpr int NameTooLong = 3055;        // a file name (or its journal's) longer than the file system takes
}  // namespace err

// Builds the error of a number; the arguments fill %1, %2 ... of its description.
vb::Error error(int number, const QString &a1 = QString(), const QString &a2 = QString());
[[noreturn]] void raise(int number, const QString &a1 = QString(), const QString &a2 = QString());

// Raises the error that an engine result code stands for, with a Chinese
// description for every code a user meets (a file that cannot be opened, is
// locked, read-only, damaged or no database, a full disk). `file` names the
// database the failing call worked on (shown for file-level failures); `sql`,
// when given, is the failing statement, from which a missing column's table
// is named when the engine's text does not name it.
[[noreturn]] void raiseEngine(sqlite3 *db, int rc, const QString &file, const QString &sql = QString());
// The same for a result code and the engine's text (open failures).
[[noreturn]] void raiseEngineCode(int rc, const QString &message, const QString &file, const QString &sql = QString());

}  // namespace jet
