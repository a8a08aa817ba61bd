#include "platform/workbook/FileText.h"

namespace workbook {

namespace {

constexpr qsizetype kEscapeLength = 7;  // "_xHHHH_"

int hexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// The unit of the escape at `at` ("_x" four hexadecimal digits "_"), or -1.
int escapeAt(QStringView s, qsizetype at)
{
    if (at + kEscapeLength > s.size() || s[at] != u'_' || s[at + 1] != u'x' || s[at + 6] != u'_') return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int d = hexDigit(s[i].unicode());
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

// Characters XML 1.0 cannot carry, but for surrogates (which it carries in
// pairs); the carriage return it carries, but reads back as a line feed.
bool needsEscape(char16_t u)
{
    return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
}

// A surrogate at `i` without its other half.
bool loneSurrogateAt(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    if (c.isHighSurrogate()) return i + 1 >= s.size() || !s[i + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !s[i - 1].isHighSurrogate();
    return false;
}

void appendEscape(QString &out, char16_t unit)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += QLatin1String("_x");
    for (int shift = 12; shift >= 0; shift -= 4) out += QLatin1Char(kHex[(unit >> shift) & 0xF]);
    out += u'_';
}

}  // namespace

QString encodeFileText(const QString &text)
{
    const QStringView s(text);
    auto plain = [&](qsizetype i) {
        const char16_t u = s[i].unicode();
        if (u == u'_') return escapeAt(s, i) < 0;
        if (needsEscape(u)) return false;
        return !QChar::isSurrogate(u) || !loneSurrogateAt(s, i);
    };
    qsizetype i = 0;
    while (i < s.size() && plain(i)) ++i;
    if (i == s.size()) return text;
    QString out;
    out.reserve(s.size() + 16);
    out += s.left(i);
    for (; i < s.size(); ++i) {
        if (plain(i)) {
            out += s[i];
        } else if (s[i] == u'_') {
            // Only the underscore is escaped; the rest of the sequence stays
            // text, and may start another escape-shaped sequence of its own.
            out += QLatin1String("_x005F_");
        } else {
            appendEscape(out, s[i].unicode());
        }
    }
    return out;
}

QString decodeFileText(const QString &stored)
{
    const QStringView s(stored);
    qsizetype at = s.indexOf(QLatin1String("_x"));
    if (at < 0) return stored;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    for (; at >= 0; at = s.indexOf(QLatin1String("_x"), at)) {
        const int unit = escapeAt(s, at);
        if (unit < 0) {
            at += 1;
            continue;
        }
        out += s.mid(from, at - from);
        out += QChar(char16_t(unit));
        at += kEscapeLength;
        from = at;
    }
    out += s.mid(from);
    return out;
}

QString attributeText(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if ((needsEscape(u) && u != u'\r') || (QChar::isSurrogate(u) && loneSurrogateAt(out, i)))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

}  // namespace workbook
