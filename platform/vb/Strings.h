#pragma once
// The language's string functions. Positions and lengths count UTF-16 units,
// as the language's strings do (QString units). Positions are 1-based.
//
// Text compare (CompareMethod::Text) ignores letter case only; binary compare
// orders by UTF-16 unit values.
//
// Chr and Asc of the narrow code page live in platform/text (text::Chr,
// text::Asc); ChrW and AscW here work on UTF-16 units.
#include "platform/vb/Conversions.h"
#include <QChar>
#include <QString>
#include <QStringList>

namespace vb {

int Len(const QString &s);
// n < 0 raises 5.
QString Left(const QString &s, int n);
QString Right(const QString &s, int n);
// start < 1 or length < 0 raises 5; a start beyond the end gives "".
QString Mid(const QString &s, int start);
QString Mid(const QString &s, int start, int length);

// Position of s2 in s1 from `start` (1-based), 0 when absent. An empty s1,
// or a start beyond the end of s1, gives 0; otherwise an empty s2 gives
// start. start < 1 raises 5.
int InStr(const QString &s1, const QString &s2, CompareMethod method = CompareMethod::Binary);
int InStr(int start, const QString &s1, const QString &s2, CompareMethod method = CompareMethod::Binary);
// Last position of s2 that ends at or before `start` (-1: the end of s1).
// start 0 or below -1 raises 5.
int InStrRev(const QString &s1, const QString &s2, int start = -1, CompareMethod method = CompareMethod::Binary);
// Replaces `find` by `with`, at most `count` times (-1: all). As the language
// does, the result begins at `start`: the text before it is dropped.
// start < 1 or count < -1 raises 5.
QString Replace(const QString &expr, const QString &find, const QString &with, int start = 1, int count = -1,
                CompareMethod method = CompareMethod::Binary);

// Blanks only (U+0020); tabs and ideographic spaces stay.
QString Trim(const QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);
// Unit by unit, so the length never changes.
QString UCase(const QString &s);
QString LCase(const QString &s);
// n < 0 raises 5.
QString Space(int n);
QString String(int n, QChar c);
QString String(int n, const QString &firstCharOf);  // "" raises 5

// Splits at each delimiter; a trailing empty piece is kept ("a," -> "a", "")
// and an empty text gives no pieces. An empty delimiter gives the whole text.
// limit -1: all pieces; otherwise at most limit pieces, the last holding the
// rest. limit < -1 raises 5.
QStringList Split(const QString &expr, const QString &delimiter = QStringLiteral(" "), int limit = -1,
                  CompareMethod method = CompareMethod::Binary);
QString Join(const QStringList &list, const QString &delimiter = QStringLiteral(" "));

// -1, 0 or 1.
int StrComp(const QString &a, const QString &b, CompareMethod method = CompareMethod::Binary);

// A UTF-16 unit from its value, -32768..65535 (negative values are taken
// modulo 65536); anything else raises 5.
QString ChrW(int code);
// The first unit as the language's Integer (units above 32767 are negative);
// an empty text raises 5.
int16_t AscW(const QString &s);

}  // namespace vb
