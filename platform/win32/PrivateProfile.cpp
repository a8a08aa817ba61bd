#include "platform/win32/PrivateProfile.h"

#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace win32 {

namespace {

bool isBlank(QChar c)
{
    // Space and tab, plus the stray CR and end-of-file marks of old files.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QChar(0x1A);
}

QString trimBlanks(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString fold(const QString &name)
{
    return trimBlanks(name).toCaseFolded();
}

struct Line {
    enum Kind { Blank, Comment, Section, Entry, Other };
    Kind kind = Other;
    QString text;   // as in the file, without the line end
    QString name;   // section or key name, trimmed
    QString value;  // value of an entry, trimmed
};

Line parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString t = trimBlanks(text);
    if (t.isEmpty()) {
        line.kind = Line::Blank;
    } else if (t.startsWith(QLatin1Char(';'))) {
        line.kind = Line::Comment;
    } else if (t.startsWith(QLatin1Char('[')) && t.lastIndexOf(QLatin1Char(']')) > 0) {
        line.kind = Line::Section;
        line.name = trimBlanks(t.mid(1, t.lastIndexOf(QLatin1Char(']')) - 1));
    } else if (const qsizetype eq = t.indexOf(QLatin1Char('=')); eq >= 0) {
        line.kind = Line::Entry;
        line.name = trimBlanks(t.left(eq));
        line.value = trimBlanks(t.mid(eq + 1));
    }
    return line;
}

struct Document {
    QList<Line> lines;
    bool exists = false;
    bool readable = true;
    bool crlf = true;
    bool bom = false;
};

Document load(const QString &path)
{
    Document doc;
    if (path.isEmpty())
        return doc;
    QFile file(path);
    if (!file.exists())
        return doc;
    doc.exists = true;
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        doc.readable = false;
        return doc;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.bom = true;
        bytes.remove(0, 3);
    }
    const QString text = text::isValidUtf8(bytes) ? QString::fromUtf8(bytes) : text::fromGbk(bytes);
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    if (firstLf >= 0)
        doc.crlf = firstLf > 0 && text.at(firstLf - 1) == QLatin1Char('\r');
    QStringList parts = text.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (QString &part : parts) {
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        doc.lines.append(parseLine(part));
    }
    return doc;
}

bool save(const QString &path, const Document &doc)
{
    const QString eol = doc.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line &line : doc.lines) {
        text += line.text;
        text += eol;
    }
    QByteArray bytes = text.toUtf8();
    if (doc.bom)
        bytes.prepend("\xEF\xBB\xBF");
    QSaveFile file(path);
    // A settings file in a folder the user may not write to is still
    // written in place, as the platform did.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The lines of one section: the header (or -1 for the lines before the first
// header) and the end, exclusive.
struct Range {
    qsizetype header = -1;
    qsizetype end = 0;
};

std::optional<Range> findSection(const Document &doc, const QString &section)
{
    const QString want = fold(section);
    const qsizetype n = doc.lines.size();
    auto nextHeader = [&](qsizetype from) {
        qsizetype i = from;
        while (i < n && doc.lines.at(i).kind != Line::Section)
            ++i;
        return i;
    };
    if (want.isEmpty()) {
        const qsizetype end = nextHeader(0);
        if (end > 0)
            return Range{-1, end};
    }
    for (qsizetype i = 0; i < n; ++i) {
        const Line &line = doc.lines.at(i);
        if (line.kind == Line::Section && line.name.toCaseFolded() == want)
            return Range{i, nextHeader(i + 1)};
    }
    return std::nullopt;
}

// Where the section's own content ends: after its last line that is neither
// blank nor a comment, so that comments and blank lines in front of the next
// header stay with that header.
qsizetype contentEnd(const Document &doc, const Range &r)
{
    qsizetype end = r.header + 1;
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        const Line::Kind k = doc.lines.at(i).kind;
        if (k != Line::Blank && k != Line::Comment)
            end = i + 1;
    }
    return end;
}

qsizetype findKey(const Document &doc, const Range &r, const QString &key)
{
    const QString want = fold(key);
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        const Line &line = doc.lines.at(i);
        if (line.kind == Line::Entry && line.name.toCaseFolded() == want)
            return i;
    }
    return -1;
}

// The longest leading part of s, in whole characters, whose code-page form
// has at most maxBytes bytes.
QString leftGbkBytes(const QString &s, qsizetype maxBytes)
{
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype width = 1;
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            width = 2;
        const qsizetype bytes = s.at(i).unicode() < 0x80 ? 1 : text::gbkLength(s.mid(i, width));
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += width;
    }
    return s.left(i);
}

QString stripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

uint32_t copyValue(const QString &value, QString &returned, uint32_t size)
{
    const qsizetype limit = static_cast<qsizetype>(size) - 1;
    const qsizetype bytes = text::gbkLength(value);
    if (bytes <= limit) {
        returned = value;
        return static_cast<uint32_t>(bytes);
    }
    returned = leftGbkBytes(value, limit);
    return static_cast<uint32_t>(limit);
}

uint32_t copyNames(const QStringList &names, QString &returned, uint32_t size)
{
    qsizetype remaining = size;
    QString out;
    for (const QString &name : names) {
        if (remaining <= 2)
            break;
        const QString piece = leftGbkBytes(name, remaining - 2);
        out += piece;
        out += QChar(0);
        remaining -= text::gbkLength(piece) + 1;
    }
    if (remaining <= 1) {
        // Cut list: the last name is followed by the two closing NULs, and
        // the count leaves out the second one.
        out.chop(1);
        returned = out;
        return size >= 2 ? size - 2 : 0;
    }
    returned = out;
    return static_cast<uint32_t>(size - remaining);
}

bool breaksStructure(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

QString programFolder()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString dir = QFileInfo(exe.canonicalFilePath()).absolutePath();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace

QString privateProfilePath(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    if (fileName.contains(QLatin1Char('/')))
        return fileName;
    return programFolder() + fileName;
}

uint32_t GetPrivateProfileString(const QString &section, const std::optional<QString> &key,
                                 const QString &defaultValue, QString &returned, uint32_t size,
                                 const QString &fileName)
{
    returned.clear();
    if (size == 0)
        return 0;
    QString def = defaultValue;
    while (def.endsWith(QLatin1Char(' ')))
        def.chop(1);

    const Document doc = load(privateProfilePath(fileName));
    const std::optional<Range> range = findSection(doc, section);

    if (key && !trimBlanks(*key).isEmpty()) {
        if (range) {
            const qsizetype at = findKey(doc, *range, *key);
            if (at >= 0)
                return copyValue(stripQuotes(doc.lines.at(at).value), returned, size);
        }
        return copyValue(def, returned, size);
    }

    QStringList names;
    if (range) {
        for (qsizetype i = range->header + 1; i < range->end; ++i) {
            const Line &line = doc.lines.at(i);
            if (line.kind == Line::Entry && !line.name.isEmpty())
                names.append(line.name);
        }
    }
    if (names.isEmpty())
        return copyValue(def, returned, size);
    return copyNames(names, returned, size);
}

bool WritePrivateProfileString(const QString &section, const std::optional<QString> &key,
                               const std::optional<QString> &value, const QString &fileName)
{
    const QString path = privateProfilePath(fileName);
    if (path.isEmpty())
        return false;
    const QString sectionName = trimBlanks(section);
    if (sectionName.isEmpty() || breaksStructure(section))
        return false;
    if (key) {
        const QString k = trimBlanks(*key);
        if (k.isEmpty() || breaksStructure(k) || k.contains(QLatin1Char('='))
            || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
            return false;
    }
    if (value && breaksStructure(*value))
        return false;

    Document doc = load(path);
    if (!doc.readable)
        return false;
    const std::optional<Range> range = findSection(doc, sectionName);
    bool changed = false;

    if (!key) {
        if (range && range->header >= 0) {
            doc.lines.remove(range->header, contentEnd(doc, *range) - range->header);
            changed = true;
        }
    } else if (!value) {
        if (range) {
            const qsizetype at = findKey(doc, *range, *key);
            if (at >= 0) {
                doc.lines.removeAt(at);
                changed = true;
            }
        }
    } else {
        const QString keyName = trimBlanks(*key);
        if (!range || range->header < 0) {
            doc.lines.append(parseLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
            doc.lines.append(parseLine(keyName + QLatin1Char('=') + *value));
        } else if (const qsizetype at = findKey(doc, *range, keyName); at >= 0) {
            // The key keeps the spelling it has in the file.
            doc.lines[at] = parseLine(doc.lines.at(at).name + QLatin1Char('=') + *value);
        } else {
            doc.lines.insert(contentEnd(doc, *range), parseLine(keyName + QLatin1Char('=') + *value));
        }
        changed = true;
    }

    if (!changed)
        return true;
    return save(path, doc);
}

}  // namespace win32
