/*
 * Splits a header or footer text into left, centre and right parts and each part into lines, after
 * putting the page number in for every "%d". parse finds at most two "|" separators and hands each
 * slice to splitLines. isEmpty and lineCount only read the parts that parse filled.
 */
#include "platform/printdoc/HeaderFooter.h"
#include <algorithm>

namespace printdoc {

namespace {

QStringList splitLines(const QString &part)
{
    // An empty part gives no lines, and any other part gives at least one, possibly empty: "a\r"
    // gives "a" and "".
    if (part.isEmpty())
        return {};
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar ch = part.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            // A carriage return followed by a line feed is a single break, so "a\r\nb" gives "a"
            // and "b" with no empty line between them.
            if (ch == QLatin1Char('\r') && i + 1 < part.size() && part.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        line += ch;
    }
    lines << line;
    return lines;
}

}  // namespace

bool HeaderFooterParts::isEmpty() const
{
    for (const QStringList &p : parts)
        for (const QString &l : p)
            if (!l.trimmed().isEmpty())
                return false;
    return true;
}

int HeaderFooterParts::lineCount() const
{
    int n = 0;
    for (const QStringList &p : parts)
        n = std::max(n, int(p.size()));
    return n;
}

HeaderFooterParts HeaderFooter::parse(const QString &text, int pageNumber)
{
    HeaderFooterParts out;
    QString t = text;
    // The substitution happens before the split, so a "%d" in any of the three parts is replaced.
    t.replace(QStringLiteral("%d"), QString::number(pageNumber));
    const qsizetype first = t.indexOf(QLatin1Char('|'));
    if (first < 0) {
        out.parts[0] = splitLines(t);
        return out;
    }
    const qsizetype second = t.indexOf(QLatin1Char('|'), first + 1);
    out.parts[0] = splitLines(t.left(first));
    if (second < 0) {
        out.parts[1] = splitLines(t.mid(first + 1));
        return out;
    }
    out.parts[1] = splitLines(t.mid(first + 1, second - first - 1));
    out.parts[2] = splitLines(t.mid(second + 1));
    return out;
}

}  // namespace printdoc
