/*
 * Implements the language's string functions on QString. Each function checks its arguments first
 * and raises InvalidCall through invalidCall when they are bad, then turns 1-based positions into
 * QString's 0-based indexes and hands the work to QString's searching and slicing. caseOf turns a
 * CompareMethod into Qt's case flag for InStr, InStrRev, Replace, Split and StrComp. Replace uses
 * Mid to drop the text before start, Trim chains RTrim and LTrim, and Space and the text overload
 * of String pass on to String(int, QChar).
 */
#include "platform/vb/Strings.h"
#include "platform/vb/Error.h"

namespace vb {

namespace {

// Marked noreturn so each check can be a one-line guard with no return after it.
[[noreturn]] void invalidCall() { throw Error(err::InvalidCall); }

Qt::CaseSensitivity caseOf(CompareMethod m)
{
    return m == CompareMethod::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

}  // namespace

int Len(const QString &s) { return int(s.size()); }

QString Left(const QString &s, int n)
{
    if (n < 0) invalidCall();
    return s.left(n);
}

QString Right(const QString &s, int n)
{
    if (n < 0) invalidCall();
    return s.right(n);
}

QString Mid(const QString &s, int start)
{
    if (start < 1) invalidCall();
    // Turns the 1-based start into an index, so Mid("abc", 2) is s.mid(1), which gives "bc". A
    // start past the end gives "", so Mid("abc", 4) is empty.
    return start > s.size() ? QString() : s.mid(start - 1);
}

QString Mid(const QString &s, int start, int length)
{
    if (start < 1 || length < 0) invalidCall();
    return start > s.size() ? QString() : s.mid(start - 1, length);
}

int InStr(const QString &s1, const QString &s2, CompareMethod method) { return InStr(1, s1, s2, method); }

int InStr(int start, const QString &s1, const QString &s2, CompareMethod method)
{
    if (start < 1) invalidCall();
    // The empty-s1 test comes before the empty-s2 test, so InStr("", "") is 0, while InStr(2,
    // "abc", "") is 2.
    if (s1.isEmpty() || start > s1.size()) return 0;
    if (s2.isEmpty()) return start;
    // indexOf gives -1 when s2 is absent, and the +1 turns that into 0. InStr("abcabc", "c") finds
    // index 2 and returns 3.
    return int(s1.indexOf(s2, start - 1, caseOf(method))) + 1;
}

int InStrRev(const QString &s1, const QString &s2, int start, CompareMethod method)
{
    if (start == 0 || start < -1) invalidCall();
    if (s1.isEmpty()) return 0;
    if (start == -1) start = int(s1.size());
    if (start > s1.size()) return 0;
    if (s2.isEmpty()) return start;
    // from is the last index at which a match that ends at start can begin. For s1 "abcabc", s2
    // "bc" and start 6, from is 4, the match is found at 4, and the result is 5.
    qsizetype from = start - s2.size();
    // lastIndexOf counts a negative from back from the end, so a negative from must give 0 here
    // rather than be passed on.
    if (from < 0) return 0;
    return int(s1.lastIndexOf(s2, from, caseOf(method))) + 1;
}

QString Replace(const QString &expr, const QString &find, const QString &with, int start, int count,
                CompareMethod method)
{
    if (start < 1 || count < -1) invalidCall();
    // start is already known to be at least 1, so Mid cannot raise here; a start past the end
    // makes s empty.
    QString s = Mid(expr, start);
    if (find.isEmpty() || count == 0) return s;
    QString out;
    qsizetype pos = 0;
    int done = 0;
    // pos moves past each match, so matches never overlap and the inserted `with` text is never
    // searched again. For "aaa" and find "aa", one match is replaced at 0 and the search then goes
    // on from 2.
    while (count == -1 || done < count) {
        qsizetype hit = s.indexOf(find, pos, caseOf(method));
        if (hit < 0) break;
        out += QStringView(s).mid(pos, hit - pos);
        out += with;
        pos = hit + find.size();
        ++done;
    }
    // Adds the text after the last match, or all of s when nothing matched.
    out += QStringView(s).mid(pos);
    return out;
}

QString LTrim(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.mid(i);
}

QString RTrim(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

QString Trim(const QString &s) { return LTrim(RTrim(s)); }

QString UCase(const QString &s)
{
    QString out(s);
    // QChar::toUpper maps one unit to one unit, so the length and every position stay the same.
    for (QChar &c : out) c = c.toUpper();
    return out;
}

QString LCase(const QString &s)
{
    QString out(s);
    for (QChar &c : out) c = c.toLower();
    return out;
}

QString Space(int n) { return String(n, QChar(u' ')); }

QString String(int n, QChar c)
{
    if (n < 0) invalidCall();
    return QString(n, c);
}

QString String(int n, const QString &firstCharOf)
{
    if (firstCharOf.isEmpty()) invalidCall();
    // Only the first unit of the text is used; the rest is ignored.
    return String(n, firstCharOf[0]);
}

QStringList Split(const QString &expr, const QString &delimiter, int limit, CompareMethod method)
{
    if (limit < -1) invalidCall();
    QStringList out;
    // An empty text or limit 0 gives no pieces, and this is checked before the delimiter is looked
    // at.
    if (expr.isEmpty() || limit == 0) return out;
    if (delimiter.isEmpty()) return {expr};
    qsizetype pos = 0;
    // Stops after limit - 1 pieces so that the tail appended below is piece number limit. "a,b,c"
    // with limit 2 gives "a" and then "b,c".
    while (limit == -1 || out.size() < limit - 1) {
        qsizetype hit = expr.indexOf(delimiter, pos, caseOf(method));
        if (hit < 0) break;
        out.append(expr.mid(pos, hit - pos));
        pos = hit + delimiter.size();
    }
    out.append(expr.mid(pos));
    return out;
}

QString Join(const QStringList &list, const QString &delimiter) { return list.join(delimiter); }

int StrComp(const QString &a, const QString &b, CompareMethod method)
{
    int c = a.compare(b, caseOf(method));
    // QString::compare may return any negative or positive number, so the result is clamped to -1,
    // 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString ChrW(int code)
{
    if (code < -32768 || code > 65535) invalidCall();
    // The mask wraps negative codes, so -1 becomes unit 0xFFFF.
    return QString(QChar(char16_t(code & 0xFFFF)));
}

int16_t AscW(const QString &s)
{
    if (s.isEmpty()) invalidCall();
    // The cast to int16_t makes units above 32767 negative: 0xFFFF gives -1.
    return int16_t(s[0].unicode());
}

}  // namespace vb
