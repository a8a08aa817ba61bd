#include "platform/win32/PrivateProfile.h"

#include "platform/text/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace win32 {

namespace {

// Larger files are no settings files; reading them whole could exhaust memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

bool isBlank(QChar c)
{
    // Space and tab, plus the end-of-file mark of old files.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x1A);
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
    QString text;    // as in the file, without the line end
    QString name;    // section or key name, trimmed
    QString value;   // value of an entry, trimmed
    QByteArray raw;  // the line's bytes in the file, without the line end
    QByteArray eol;  // its own line end: CR LF, LF, CR, or none on the last line
    bool made = false;  // made by this write, not read from the file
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

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeMark = QByteArrayLiteral("\xFE\xFF");

enum class Encoding { CodePage, Utf8, Utf16Le, Utf16Be };

struct Document {
    QList<Line> lines;
    Encoding encoding = Encoding::CodePage;
    QByteArray mark;                             // the byte-order mark the file starts with
    QByteArray tail;                             // an odd last byte of a UTF-16 file, kept last
    QByteArray eol = QByteArrayLiteral("\r\n");  // for new lines: the file's first line end

    bool unicode() const { return encoding != Encoding::CodePage; }
    bool wide() const { return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be; }

    // A text as the file's encoding holds it: in a code-page file what the
    // narrow functions pass.
    QString held(const QString &s) const { return unicode() ? s : text::throughGbk(s); }

    QByteArray encode(const QString &s) const
    {
        switch (encoding) {
        case Encoding::CodePage: return text::toGbk(s);
        case Encoding::Utf8: return s.toUtf8();
        case Encoding::Utf16Le: return QStringEncoder(QStringConverter::Utf16LE)(s);
        case Encoding::Utf16Be: return QStringEncoder(QStringConverter::Utf16BE)(s);
        }
        return QByteArray();
    }
    QString decode(const QByteArray &bytes) const
    {
        switch (encoding) {
        case Encoding::CodePage: return text::fromGbk(bytes);
        case Encoding::Utf8: return QString::fromUtf8(bytes);
        case Encoding::Utf16Le: return QStringDecoder(QStringConverter::Utf16LE)(bytes);
        case Encoding::Utf16Be: return QStringDecoder(QStringConverter::Utf16BE)(bytes);
        }
        return QString();
    }

    Line newLine(const QString &text, const QByteArray &lineEnd) const
    {
        Line line = parseLine(text);
        line.raw = encode(text);
        line.eol = lineEnd.isEmpty() ? eol : lineEnd;
        line.made = true;
        return line;
    }
};

bool hasNonAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The one place where a file's encoding is decided. Editors on Linux save
// UTF-8 without a mark; such a file read as code-page text would hide its
// Chinese names, and a write would add code-page lines to UTF-8 ones. So a
// file without the mark whose bytes are valid UTF-8 and not all ASCII is
// UTF-8 (and stays so, still without the mark); every other file is in the
// code page. Code-page text is seldom valid UTF-8 as well, but it can be.
// A file that starts with a UTF-16 mark (Notepad's "Unicode") is UTF-16, as
// the platform read and wrote it.
void decideEncoding(QByteArray &bytes, Document &doc)
{
    const std::pair<QByteArray, Encoding> marks[] = {
        {kUtf8Mark, Encoding::Utf8}, {kUtf16LeMark, Encoding::Utf16Le}, {kUtf16BeMark, Encoding::Utf16Be}};
    for (const auto &[mark, encoding] : marks) {
        if (bytes.startsWith(mark)) {
            doc.encoding = encoding;
            doc.mark = mark;
            bytes.remove(0, mark.size());
            return;
        }
    }
    doc.encoding = hasNonAscii(bytes) && text::isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::CodePage;
}

void parse(QByteArray bytes, Document &doc)
{
    decideEncoding(bytes, doc);
    if (doc.wide()) {
        doc.eol = doc.encode(QStringLiteral("\r\n"));
        // Half a code unit at the end stays the end, so that the lines a
        // write adds keep to whole code units.
        if (bytes.size() % 2 != 0) {
            doc.tail = bytes.right(1);
            bytes.chop(1);
        }
    }
    bool eolSeen = false;
    // Lines are split on code units: bytes, or pairs of bytes in UTF-16.
    const qsizetype w = doc.wide() ? 2 : 1;
    const qsizetype n = bytes.size();
    const auto unitAt = [&](qsizetype at) -> char16_t {
        if (w == 1)
            return static_cast<unsigned char>(bytes.at(at));
        const auto lo = static_cast<unsigned char>(bytes.at(doc.encoding == Encoding::Utf16Le ? at : at + 1));
        const auto hi = static_cast<unsigned char>(bytes.at(doc.encoding == Encoding::Utf16Le ? at + 1 : at));
        return char16_t(lo | (hi << 8));
    };
    qsizetype start = 0;
    qsizetype i = 0;
    while (start < n) {
        while (i < n && unitAt(i) != u'\n' && unitAt(i) != u'\r')
            i += w;
        const qsizetype end = i;
        if (i < n)
            i += (unitAt(i) == u'\r' && i + 2 * w <= n && unitAt(i + w) == u'\n') ? 2 * w : w;
        const QByteArray raw = bytes.mid(start, end - start);
        Line line = parseLine(doc.decode(raw));
        line.raw = raw;
        line.eol = bytes.mid(end, i - end);
        if (!eolSeen && !line.eol.isEmpty()) {
            doc.eol = line.eol;
            eolSeen = true;
        }
        doc.lines.append(line);
        start = i;
    }
}

QByteArray serialize(const Document &doc)
{
    QByteArray bytes = doc.mark;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line &line = doc.lines.at(i);
        bytes += line.raw;
        // Only the file's last line may end without a line end; one that a
        // write moved off the end gets the file's own.
        bytes += line.eol.isEmpty() && i + 1 < doc.lines.size() ? doc.eol : line.eol;
    }
    bytes += doc.tail;
    return bytes;
}

template <class F> auto uninterrupted(F f)
{
    decltype(f()) rc;
    do {
        rc = f();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// Reads the whole of an open regular file; false when it is none, too large
// or unreadable.
bool readFile(int fd, QByteArray &out)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
        return false;
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = uninterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (out.size() + got > kMaxFileSize)
            return false;
        out.append(buffer, got);
    }
}

int openFile(const QString &path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a named pipe in place of a file never waits for
    // a writer; it has no effect on regular files.
    return uninterrupted([&] { return ::open(name.constData(), flags | O_CLOEXEC | O_NONBLOCK, 0666); });
}

// Reads a file for a look-up, under a shared lock so that a write in place
// is never seen half done. A missing or unreadable file has no lines.
Document load(const QString &path)
{
    Document doc;
    if (path.isEmpty())
        return doc;
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return doc;
    // Without locks (a file system that has none) the file is still read.
    uninterrupted([&] { return ::flock(fd, LOCK_SH); });
    QByteArray bytes;
    const bool read = readFile(fd, bytes);
    ::close(fd);
    if (read)
        parse(bytes, doc);
    return doc;
}

// A file held for a change: opened, locked exclusively and read. The lock is
// on the file itself, and the file is replaced by a rename, so a writer that
// waited on the lock of a file that is gone by then starts over on the new one.
class LockedFile {
public:
    enum Result { Ok, Missing, Failed };

    explicit LockedFile(QString path) : path_(std::move(path)) {}
    ~LockedFile()
    {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // Missing only when the file does not exist and `create` is false.
    Result open(bool create)
    {
        for (;;) {
            created_ = false;
            fd_ = openFile(path_, O_RDONLY);
            if (fd_ < 0 && errno == ENOENT) {
                if (!create)
                    return Missing;
                fd_ = openFile(path_, O_RDONLY | O_CREAT | O_EXCL);
                if (fd_ < 0 && errno == EEXIST)
                    continue;
                created_ = fd_ >= 0;
            }
            if (fd_ < 0)
                return Failed;
            struct stat held {};
            if (::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode))
                return Failed;
            if (uninterrupted([&] { return ::flock(fd_, LOCK_EX); }) != 0)
                return Failed;
            struct stat now {};
            const QByteArray name = QFile::encodeName(path_);
            if (::stat(name.constData(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
                break;
            ::close(fd_);
            fd_ = -1;
        }
        QByteArray bytes;
        if (!readFile(fd_, bytes))
            return Failed;
        parse(bytes, doc_);
        return Ok;
    }

    Document &doc() { return doc_; }

    // Removes a file that open() made when nothing was written to it.
    void dropIfCreated()
    {
        if (created_)
            ::unlink(QFile::encodeName(path_).constData());
        created_ = false;
    }

private:
    QString path_;
    int fd_ = -1;
    bool created_ = false;
    Document doc_;
};

// Code-page text can be valid UTF-8 as well ("值" is). When the new bytes of
// a code-page file would read as UTF-8, the lines this write made go into the
// file in UTF-8, so that it reads back as written and never holds code-page
// lines among UTF-8 ones; the lines it did not make (all valid UTF-8 then)
// keep their bytes.
QByteArray serializeReadable(Document &doc)
{
    QByteArray bytes = serialize(doc);
    if (doc.unicode() || !hasNonAscii(bytes) || !text::isValidUtf8(bytes))
        return bytes;
    doc.encoding = Encoding::Utf8;
    for (Line &line : doc.lines)
        if (line.made)
            line.raw = line.text.toUtf8();
    return serialize(doc);
}

bool save(const QString &path, Document &doc)
{
    const QByteArray bytes = serializeReadable(doc);
    QSaveFile file(path);
    // A settings file in a folder the user may not write to is still
    // written in place, as the platform did; readers wait on the lock.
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
    const std::optional<Range> range = findSection(doc, doc.held(section));

    if (key && !trimBlanks(*key).isEmpty()) {
        if (range) {
            const qsizetype at = findKey(doc, *range, doc.held(*key));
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
    if (trimBlanks(section).isEmpty() || breaksStructure(section))
        return false;
    if (key) {
        const QString k = trimBlanks(*key);
        if (k.isEmpty() || breaksStructure(k) || k.contains(QLatin1Char('='))
            || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
            return false;
    }
    if (value && breaksStructure(*value))
        return false;

    // Deleting from a file that does not exist creates none.
    LockedFile file(path);
    switch (file.open(key && value)) {
    case LockedFile::Missing:
        return true;
    case LockedFile::Failed:
        return false;
    case LockedFile::Ok:
        break;
    }
    Document &doc = file.doc();
    const QString sectionName = doc.held(trimBlanks(section));
    const std::optional<Range> range = findSection(doc, sectionName);
    bool changed = false;

    if (!key) {
        if (range && range->header >= 0) {
            doc.lines.remove(range->header, contentEnd(doc, *range) - range->header);
            changed = true;
        }
    } else if (!value) {
        if (range) {
            const qsizetype at = findKey(doc, *range, doc.held(*key));
            if (at >= 0) {
                doc.lines.removeAt(at);
                changed = true;
            }
        }
    } else {
        const QString keyName = doc.held(trimBlanks(*key));
        const QString text = doc.held(*value);
        if (!range || range->header < 0) {
            doc.lines.append(doc.newLine(QLatin1Char('[') + sectionName + QLatin1Char(']'), QByteArray()));
            doc.lines.append(doc.newLine(keyName + QLatin1Char('=') + text, QByteArray()));
        } else if (const qsizetype at = findKey(doc, *range, keyName); at >= 0) {
            // The key keeps the spelling it has in the file, the line its end.
            const Line &old = doc.lines.at(at);
            doc.lines[at] = doc.newLine(old.name + QLatin1Char('=') + text, old.eol);
        } else {
            doc.lines.insert(contentEnd(doc, *range), doc.newLine(keyName + QLatin1Char('=') + text, QByteArray()));
        }
        changed = true;
    }

    if (changed && save(path, doc))
        return true;
    file.dropIfCreated();
    return !changed;
}

}  // namespace win32
