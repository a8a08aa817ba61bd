#pragma once
// How values move between the language's Variant and the database files.
//
// Storage rules of the accounts and system databases: whole numbers as
// INTEGER, decimal numbers as REAL, texts as TEXT, binary data as BLOB,
// yes/no columns declared BOOLEAN holding -1 (true) and 0 (false), dates in
// columns declared DATE or DATETIME as ISO text ("YYYY-MM-DD", or
// "YYYY-MM-DD HH:MM:SS" with a time of day).
//
// Reading: INTEGER gives Long when it fits 32 bits, else LongLong; a BOOLEAN
// column gives Boolean; a DATE column gives Date; REAL gives Double; TEXT
// String; BLOB ByteArray; NULL Null. A computed column without a declared type
// (Min(D_RQ)) whose text is an ISO date gives Date as well.
#include "platform/vb/Variant.h"
#include <QString>
#include <optional>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace jet {

// Values bound to the "?" parameters of a statement, in order.
using Params = std::vector<vb::Variant>;

enum class ColumnKind { Undeclared, Integer, Real, Text, YesNo, Date, Binary, Other };

// The kind a declared column type stands for ("BOOLEAN" -> YesNo, "DATE" -> Date ...).
ColumnKind kindOfDeclaredType(const QString &declaredType);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when the value has a time of day.
QString isoText(vb::DateValue date);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (also with "T"); nullopt otherwise.
std::optional<vb::DateValue> parseIso(const QString &text);

// A number as the language's CStr shows it: up to 15 significant digits,
// no trailing zeros, "1E-05" / "1E+15" outside the plain range.
QString numberText(double value);

// A text read from a file, bounded for showing in a label or a message:
// at most `maxLength` UTF-16 units, a longer text cut (never inside a
// character) and ended with "…". A file may hold a text of megabytes where
// a name is expected; the window must still paint.
constexpr int kDisplayLength = 256;
QString displayText(const QString &text, int maxLength = kDisplayLength);

// The value of column `index` of the current row, read by the rules above.
vb::Variant columnValue(sqlite3_stmt *stmt, int index);
// The same for an argument of a user function.
vb::Variant argumentValue(sqlite3_value *value);

// Binds a value by its own type: Empty and Null as NULL, Boolean as -1/0,
// Date as ISO text, Currency and Single as REAL. Returns the engine's result
// code (SQLITE_TOOBIG for a value over the connection's length limit).
int bindValue(sqlite3_stmt *stmt, int index, const vb::Variant &value);
// Binds every parameter; a value that cannot be bound raises its error
// (ValueTooLarge naming `file` for one over the length limit).
void bindParams(sqlite3_stmt *stmt, const Params &params, const QString &file = QString());

// Converts a value written to a column into the column's kind, as assigning
// to a field does: True/False and numbers into a yes/no column, date texts
// into a date column, numbers rounded half to even into a whole-number column.
// Raises type mismatch (13) naming the column when the value does not convert.
vb::Variant coerceForColumn(const vb::Variant &value, ColumnKind kind, const QString &column);

}  // namespace jet
