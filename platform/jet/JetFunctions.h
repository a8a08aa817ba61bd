#pragma once
// The functions of Jet SQL that our statements use, as user
// functions of every connection this layer opens. Each is the run time's own
// function (platform/vb), so a statement and the code around it read the same
// value the same way:
//
//   Len(x)        vb::Len of x's text form (a number counts the digits it is
//                 written with: Len(101000001) = 9); Null for Null
//   Val(x)        vb::Val of x's text ("12abc" -> 12, "abc" -> 0, "&HFFFF" -> -1);
//                 Null for Null
//   [Left](x, n)  vb::Left of x's text form, n taken as CLng takes it; Null
//                 for a Null x. LEFT is a keyword of the engine's SQL (LEFT
//                 JOIN), so the name is written in brackets: Val([Left](I_PH, 3))
//   Sgn(x)        vb::Sgn of CDbl(x): -1, 0 or 1; Null for Null
//   IIf(c, a, b)  a when CBool(c) is True, else b (Null counts as false)
//   Concat(...)   joins the text forms of its arguments, a Null counting as
//                 empty (the language's "&"); Null only when every argument is Null
//   Date()        today's local date "YYYY-MM-DD" (the engine's own date() is
//                 UTC), from the run time's clock (vb::setClock pins it)
//   Now()         the local date and time "YYYY-MM-DD HH:MM:SS", likewise
//
// Text forms are CStr's (5.0 -> "5", 1e-5 -> "1E-05"); an engine value the
// language cannot hold (an infinity) overflows. A run-time error (vb::Error)
// fails the statement with the error's description as the engine's message.
//
// Everything else the statements need is native to the engine: Sum, Max, Min,
// Count, GROUP BY ... HAVING, joins, IS NULL, NOT IN, UNION, LIMIT (for TOP),
// '||' (when Null needs no special care).
#include "platform/vb/Error.h"
#include <QString>
#include <optional>

struct sqlite3;

namespace jet {

// Registers the functions above on a connection.
void registerJetFunctions(sqlite3 *db);

class Database;

// Registers on the connection the function name(x), which gives x back as it
// is and adds one to *counter each time a statement calls it: a statement
// notes the rows it passes on the way, by calling it only for the rows of
// interest (CASE WHEN ... THEN name(x) ELSE x END). A null counter removes the
// function; the caller removes it before the counter goes.
void countRowsThrough(Database &database, const QString &name, long long *counter);

// The run-time error behind an engine error message: when one of the functions
// above failed on this thread with exactly that message, its vb::Error (number
// and description); nullopt for any other message.
std::optional<vb::Error> functionError(const QString &engineMessage);

}  // namespace jet
