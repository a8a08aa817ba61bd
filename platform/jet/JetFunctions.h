#pragma once
// The functions of the original engine's SQL that our statements use, as user
// functions of every connection this layer opens:
//
//   Len(x)        length of x's text form (a number counts the digits it is
//                 written with: Len(101000001) = 9); Null for Null
//   Val(x)        the leading number of x's text ("12abc" -> 12, "abc" -> 0);
//                 blanks, tabs and line feeds are skipped wherever they are;
//                 "&H"/"&O" numbers are read; Null for Null
//   [Left](x, n)  the first n characters of x's text form; Null for Null.
//                 LEFT is a keyword of the engine's SQL (LEFT JOIN), so the
//                 name is written in brackets: Val([Left](I_PH, 3))
//   Sgn(x)        -1, 0 or 1; Null for Null
//   IIf(c, a, b)  a when c is a non-zero number, else b (Null counts as false)
//   Concat(...)   joins the text forms of its arguments, a Null counting as
//                 empty (the original's "&"); Null only when every argument is Null
//   Date()        today's local date "YYYY-MM-DD" (the engine's own date() is
//                 UTC), from the run time's clock (vb::setClock pins it)
//   Now()         the local date and time "YYYY-MM-DD HH:MM:SS", likewise
//
// Text forms of numbers are those the language shows (5.0 -> "5").
// Everything else the statements need is native to the engine: Sum, Max, Min,
// Count, GROUP BY ... HAVING, joins, IS NULL, NOT IN, UNION, LIMIT (for TOP),
// '||' (when Null needs no special care).
#include <QString>

struct sqlite3;

namespace jet {

// The language's Val on a text.
double val(const QString &text);

// Registers the functions above on a connection.
void registerJetFunctions(sqlite3 *db);

}  // namespace jet
