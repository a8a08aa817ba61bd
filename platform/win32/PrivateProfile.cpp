#include "platform/win32/PrivateProfile.h"

#include "platform/text/CodePage.h"
#include "platform/win32/ParsedFileCache.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <tuple>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <utility>
#include <vector>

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

// What a line says: read from its text when it is looked at, never kept.
struct LineText {
    enum Kind : quint8 { Blank, Comment, Section, Entry, Other };
    Kind kind = Other;
    QString text;   // as in the file, without the line end
    QString name;   // section or key name, trimmed
    QString value;  // value of an entry, trimmed
};

LineText parseLine(const QString &text)
{
    LineText line;
    line.text = text;
    const QString t = trimBlanks(text);
    if (t.isEmpty()) {
        line.kind = LineText::Blank;
    } else if (t.startsWith(QLatin1Char(';'))) {
        line.kind = LineText::Comment;
    } else if (t.startsWith(QLatin1Char('[')) && t.lastIndexOf(QLatin1Char(']')) > 0) {
        line.kind = LineText::Section;
        line.name = trimBlanks(t.mid(1, t.lastIndexOf(QLatin1Char(']')) - 1));
    } else if (const qsizetype eq = t.indexOf(QLatin1Char('=')); eq >= 0) {
        line.kind = LineText::Entry;
        line.name = trimBlanks(t.left(eq));
        line.value = trimBlanks(t.mid(eq + 1));
    }
    return line;
}

// The key of a folded name in the indexes: names are found by it and then
// compared whole. Seeded by the process, so a file cannot choose names that
// share one key and make every lookup compare them all.
quint32 nameKey(const QString &folded)
{
    return quint32(qHash(folded, QHashSeed::globalSeed()));
}

// A line as a document keeps it: where its bytes are, its kind and the key
// of its folded name. Its text is decoded from its bytes when it is looked
// at: a file of many short lines is held in little more than its bytes.
struct Line {
    using Kind = LineText::Kind;
    // Its own line end; none only on the last line.
    enum End : quint8 { NoEnd, CrLf, Lf, Cr };
    Kind kind = LineText::Other;
    End end = NoEnd;
    bool written = false;  // made by a write from its text, not yet taken as read
    bool owned = false;    // its bytes in the document's `owned`, else in its bytes
    quint32 at = 0;        // its bytes in the document's bytes (without the line end), or its place in `owned`
    quint32 size = 0;
    quint32 key = 0;       // nameKey of the folded name of a header or an entry
};

// A key line in the index of its section: the section is its header's line
// plus one (0 for the lines before the first header). Sorted by section,
// name key and line, so a section's names with one key are in file order.
struct KeyRef {
    quint32 section;
    quint32 key;
    quint32 line;
    friend bool operator<(const KeyRef &a, const KeyRef &b)
    {
        return std::tie(a.section, a.key, a.line) < std::tie(b.section, b.key, b.line);
    }
};

// A section's first header and the line after its last.
struct SectionLines {
    qsizetype header = -1;
    qsizetype end = 0;
};

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeMark = QByteArrayLiteral("\xFE\xFF");

enum class Encoding { CodePage, Utf8, Utf16Le, Utf16Be };

// A section header in the index: sorted by name key and line, so that the
// first header of a name is the first of its key whose name is it.
struct SectionRef {
    quint32 key;
    quint32 header;
    quint32 end;
    friend bool operator<(const SectionRef &a, const SectionRef &b)
    {
        return std::tie(a.key, a.header) < std::tie(b.key, b.header);
    }
};

struct Document {
    QList<Line> lines;
    Encoding encoding = Encoding::CodePage;
    QByteArray mark;            // the byte-order mark the file starts with
    QByteArray tail;            // an odd last byte of a UTF-16 file, kept last
    QByteArray bytes;           // the file's bytes between the two, where read lines lie
    std::vector<QByteArray> owned;  // the bytes of the lines a write made
    Line::End eol = Line::CrLf;  // for new lines: the file's first line end
    // The headers and the keys of each section by the keys of their folded
    // names, and the first header: a look-up goes to its section and its
    // key without comparing other names. Made when the lines are read; a
    // write leaves them behind until the lines are taken as read again.
    std::vector<SectionRef> headers;
    std::vector<KeyRef> keys;
    qsizetype firstHeader = 0;
    // What the document holds in memory, about: what the files kept parsed
    // count it by.
    qint64 heldBytes = 0;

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

    QByteArrayView raw(const Line &line) const
    {
        return line.owned ? QByteArrayView(owned[line.at]) : QByteArrayView(bytes).sliced(line.at, line.size);
    }
    QString textOf(const Line &line) const { return decode(raw(line).toByteArray()); }
    LineText read(const Line &line) const { return parseLine(textOf(line)); }
    QByteArray endBytes(Line::End end) const
    {
        switch (end) {
        case Line::NoEnd: return QByteArray();
        case Line::CrLf: return wide() ? encode(QStringLiteral("\r\n")) : QByteArrayLiteral("\r\n");
        case Line::Lf: return wide() ? encode(QStringLiteral("\n")) : QByteArrayLiteral("\n");
        case Line::Cr: return wide() ? encode(QStringLiteral("\r")) : QByteArrayLiteral("\r");
        }
        return QByteArray();
    }

    // Makes line hold bytes of its own.
    void own(Line &line, QByteArray lineBytes)
    {
        owned.push_back(std::move(lineBytes));
        line.at = quint32(owned.size() - 1);
        line.owned = true;
    }

    // A line a write makes from its text; taken as read after the write.
    Line newLine(const QString &text, Line::End end)
    {
        Line line;
        own(line, encode(text));
        line.end = end == Line::NoEnd ? eol : end;
        line.written = true;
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

// How a file without a mark is read: decided by the evidence of its bytes on
// every read, in this one place. Editors on Linux save UTF-8 without a mark;
// such a file read as code-page text would hide its Chinese names. Bytes that
// are all valid UTF-8 (and not all ASCII) are UTF-8. UTF-8 is made of
// sequences a code page seldom forms by chance, while code-page Chinese text
// breaks them at almost every character; so a file whose valid sequences of
// three or four bytes (the Chinese characters) outnumber the bytes outside
// any sequence is damaged UTF-8 (a file cut short inside its last character)
// and stays UTF-8. Everything else is in the code page.
// Code-page text can still be valid UTF-8 as a whole (the code-page bytes of
// "陆路" are); nothing tells the two apart for certain without the mark.
Encoding guessEncoding(const QByteArray &bytes)
{
    // A character cut by the end of the file (a copy broken off) is no
    // evidence either way: the bytes before it decide.
    const text::Utf8Scan scan = text::scanUtf8(bytes);
    if (scan.strayBytes == 0)
        return scan.twoByteSequences + scan.longerSequences > 0 ? Encoding::Utf8 : Encoding::CodePage;
    return scan.longerSequences > scan.strayBytes ? Encoding::Utf8 : Encoding::CodePage;
}

// A file that starts with a byte-order mark is in the mark's encoding: UTF-8,
// or UTF-16 (Notepad's "Unicode", either byte order), as the platform read and
// wrote it. The mark is taken off the bytes and kept for the write.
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
    doc.encoding = guessEncoding(bytes);
}

// A line's kind and the key of its folded name, as its text says.
void takeAsRead(Line &line, const LineText &text)
{
    line.kind = text.kind;
    line.key = text.kind == LineText::Section || text.kind == LineText::Entry ? nameKey(text.name.toCaseFolded()) : 0;
    line.written = false;
}

// The indexes of the headers and the keys, and what the document holds.
void indexLines(Document &doc)
{
    const qsizetype n = doc.lines.size();
    qsizetype headerCount = 0, keyCount = 0;
    qint64 owned = 0;
    // The bytes of lines written over or deleted since are let go.
    std::vector<QByteArray> kept;
    std::vector<quint32> keptAt(doc.owned.size(), UINT32_MAX);
    for (Line &line : doc.lines) {
        headerCount += line.kind == LineText::Section;
        keyCount += line.kind == LineText::Entry;
        if (line.owned) {
            quint32 &at = keptAt[line.at];
            if (at == UINT32_MAX) {
                at = quint32(kept.size());
                kept.push_back(std::move(doc.owned[line.at]));
                // An allocation's own header beside its bytes.
                owned += kept.back().capacity() + 32;
            }
            line.at = at;
        }
    }
    doc.owned = std::move(kept);
    std::vector<SectionRef> headers;
    std::vector<KeyRef> keys;
    headers.reserve(size_t(headerCount));
    keys.reserve(size_t(keyCount));
    doc.firstHeader = n;
    quint32 section = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Line &line = doc.lines.at(i);
        if (line.kind == LineText::Section) {
            if (headers.empty())
                doc.firstHeader = i;
            else
                headers.back().end = quint32(i);
            headers.push_back({line.key, quint32(i), quint32(n)});
            section = quint32(i + 1);
        } else if (line.kind == LineText::Entry) {
            keys.push_back({section, line.key, quint32(i)});
        }
    }
    std::sort(headers.begin(), headers.end());
    std::sort(keys.begin(), keys.end());
    doc.headers = std::move(headers);
    doc.keys = std::move(keys);
    doc.heldBytes = qint64(sizeof(Document)) + doc.lines.capacity() * qint64(sizeof(Line)) + doc.bytes.capacity()
                    + qint64(doc.owned.capacity() * sizeof(QByteArray))
                    + doc.mark.capacity() + doc.tail.capacity() + owned
                    + qint64(doc.headers.capacity() * sizeof(SectionRef) + doc.keys.capacity() * sizeof(KeyRef));
}

void parse(QByteArray bytes, Document &doc)
{
    decideEncoding(bytes, doc);
    // Half a code unit at the end of a UTF-16 file stays the end, so that
    // the lines a write adds keep to whole code units.
    if (doc.wide() && bytes.size() % 2 != 0) {
        doc.tail = bytes.right(1);
        bytes.chop(1);
    }
    bool eolSeen = false;
    // Lines are split on code units: bytes, or pairs of bytes in UTF-16.
    const qsizetype w = doc.wide() ? 2 : 1;
    const qsizetype n = bytes.size();
    const char *const data = bytes.constData();
    const auto unitAt = [&](qsizetype at) -> char16_t {
        if (w == 1)
            return static_cast<unsigned char>(data[at]);
        const auto lo = static_cast<unsigned char>(data[doc.encoding == Encoding::Utf16Le ? at : at + 1]);
        const auto hi = static_cast<unsigned char>(data[doc.encoding == Encoding::Utf16Le ? at + 1 : at]);
        return char16_t(lo | (hi << 8));
    };
    // Where the line from `start` ends (`end`) and the next starts (`next`).
    const auto lineFrom = [&](qsizetype start, qsizetype &end, qsizetype &next) {
        qsizetype i = start;
        if (w == 1) {
            while (i < n && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else {
            while (i < n && unitAt(i) != u'\n' && unitAt(i) != u'\r')
                i += w;
        }
        end = i;
        if (i < n)
            i += (unitAt(i) == u'\r' && i + 2 * w <= n && unitAt(i + w) == u'\n') ? 2 * w : w;
        next = i;
    };
    // The lines counted first, so that they are made in place, with nothing
    // held for each line but the line itself.
    qsizetype count = 0;
    for (qsizetype start = 0, end = 0, next = 0; start < n; start = next, ++count)
        lineFrom(start, end, next);
    doc.lines.reserve(count);
    for (qsizetype start = 0, end = 0, next = 0; start < n; start = next) {
        lineFrom(start, end, next);
        Line line;
        line.at = quint32(start);
        line.size = quint32(end - start);
        line.end = next == end               ? Line::NoEnd
                   : next - end == 2 * w     ? Line::CrLf
                   : unitAt(end) == u'\r'    ? Line::Cr
                                             : Line::Lf;
        takeAsRead(line, parseLine(doc.decode(QByteArray::fromRawData(data + start, end - start))));
        if (!eolSeen && line.end != Line::NoEnd) {
            doc.eol = line.end;
            eolSeen = true;
        }
        doc.lines.append(std::move(line));
    }
    doc.bytes = std::move(bytes);
    indexLines(doc);
}

QByteArray serialize(const Document &doc)
{
    const QByteArray ends[] = {QByteArray(), doc.endBytes(Line::CrLf), doc.endBytes(Line::Lf), doc.endBytes(Line::Cr)};
    qsizetype size = doc.mark.size() + doc.tail.size();
    for (const Line &line : doc.lines)
        size += doc.raw(line).size() + std::max(ends[line.end].size(), ends[doc.eol].size());
    QByteArray bytes;
    bytes.reserve(size);
    bytes += doc.mark;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line &line = doc.lines.at(i);
        bytes += doc.raw(line);
        // Only the file's last line may end without a line end; one that a
        // write moved off the end gets the file's own.
        bytes += ends[line.end == Line::NoEnd && i + 1 < doc.lines.size() ? doc.eol : line.end];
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
    // Read straight into the bytes, sized by the file; a file that grows
    // meanwhile is read on to its end.
    out.resize(qsizetype(st.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == out.size()) {
            if (out.size() > kMaxFileSize)
                return false;
            out.resize(out.size() + 65536);
        }
        const ssize_t got = uninterrupted([&] { return ::read(fd, out.data() + have, size_t(out.size() - have)); });
        if (got < 0)
            return false;
        if (got == 0)
            break;
        have += got;
    }
    if (have > kMaxFileSize)
        return false;
    out.truncate(have);
    return true;
}

int openFile(const QString &path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a named pipe in place of a file never waits for
    // a writer; it has no effect on regular files.
    return uninterrupted([&] { return ::open(name.constData(), flags | O_CLOEXEC | O_NONBLOCK, 0666); });
}

using HeldDocument = std::shared_ptr<const Document>;

// The files read and written lately, parsed, each taken again while the
// file is the one it was parsed from (ParsedFileCache.h): a preview reads
// some 40 keys of a file, a bill print its keys before every sheet, a
// settings dialog writes some 50, and one file holds every report and bill
// of a host. Each is counted by what its lines hold (about twice the
// bytes of a file of 30-byte lines: its bytes, 16 bytes a line and 12 a key), so
// 8 MiB of them keep the 8 files of a few hosts of some 250 KB each.
ParsedFileCache<Document> &parsedFiles()
{
    static ParsedFileCache<Document> files(8, 8 * 1024 * 1024, [](const Document &doc) { return doc.heldBytes; });
    return files;
}

HeldDocument parsed(const QByteArray &bytes)
{
    auto doc = std::make_shared<Document>();
    parse(bytes, *doc);
    return doc;
}

// The document of a file open and locked; null when it cannot be read.
HeldDocument readLocked(const QString &path, int fd)
{
    return parsedFiles().get(path, fd, [fd](QByteArray &bytes) { return readFile(fd, bytes); }, parsed);
}

// Reads a file for a look-up, under a shared lock so that a write in place
// is never seen half done. A missing or unreadable file has no lines.
HeldDocument load(const QString &path)
{
    static const HeldDocument none = std::make_shared<const Document>();
    if (path.isEmpty())
        return none;
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0) {
        parsedFiles().forget(path);
        return none;
    }
    // Without locks (a file system that has none) the file is still read.
    uninterrupted([&] { return ::flock(fd, LOCK_SH); });
    HeldDocument doc = readLocked(path, fd);
    ::close(fd);
    return doc ? doc : none;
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
        const HeldDocument held = readLocked(path_, fd_);
        if (!held)
            return Failed;
        doc_ = *held;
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

// The bytes of a file after a write. A file without a mark is decided anew
// by its bytes on every read, and the lines a write changes can change that
// decision: a code-page file whose only line that is no UTF-8 is replaced or
// deleted, or that takes a value whose code-page bytes are valid UTF-8, would
// read as UTF-8 from then on, and every other Chinese line as other
// characters. Where the new bytes would be read in another encoding than the
// file was, the whole file is written in UTF-8 with a mark, each line from
// the text it was read as (lines of a UTF-8 file keep their bytes, a damaged
// character included): the values stay, the file holds one encoding, and the
// mark settles every later read. Otherwise only the written lines change.
QByteArray bytesAfterWrite(Document &doc)
{
    // A line a write moved off the end gets the file's line end, as it is
    // written.
    for (qsizetype i = 0; i + 1 < doc.lines.size(); ++i)
        if (doc.lines.at(i).end == Line::NoEnd)
            doc.lines[i].end = doc.eol;
    const QByteArray bytes = serialize(doc);
    if (!doc.mark.isEmpty() || !hasNonAscii(bytes) || guessEncoding(bytes) == doc.encoding)
        return bytes;
    if (doc.encoding == Encoding::CodePage) {
        for (Line &line : doc.lines) {
            doc.own(line, doc.textOf(line).toUtf8());
        }
    }
    doc.encoding = Encoding::Utf8;
    doc.mark = kUtf8Mark;
    return serialize(doc);
}

// After a write: the document made to hold what a read of its new bytes
// parses, so that it serves the next read or write without parsing the file
// again. The lines the write made are taken as their bytes read; the
// encoding, the line end of new lines and the index of the headers as the
// new bytes decide them (a converted file's lines are already its UTF-8
// bytes as read). False where more would change (a CR ending a line before
// an empty line ended by LF, which a read takes for one line end; bytes that
// came to start with a mark): the file is then parsed at the next read.
bool heldAsRead(Document &doc, const QByteArray &bytes)
{
    if (doc.mark.isEmpty()) {
        for (const QByteArray &mark : {kUtf8Mark, kUtf16LeMark, kUtf16BeMark})
            if (bytes.startsWith(mark))
                return false;
        // A UTF-8 file left with nothing but ASCII reads alike as the code page.
        if (const Encoding decided = guessEncoding(bytes); decided != doc.encoding) {
            if (hasNonAscii(bytes))
                return false;
            doc.encoding = decided;
        }
    }
    const qsizetype n = doc.lines.size();
    Line::End firstEol = Line::NoEnd;
    for (qsizetype i = 0; i < n; ++i) {
        if (doc.lines.at(i).written)
            takeAsRead(doc.lines[i], doc.read(doc.lines.at(i)));
        const Line &line = doc.lines.at(i);
        if (firstEol == Line::NoEnd)
            firstEol = line.end;
        if (i + 1 < n && line.end == Line::Cr && doc.raw(doc.lines.at(i + 1)).isEmpty()
            && doc.lines.at(i + 1).end == Line::Lf)
            return false;
    }
    doc.eol = firstEol != Line::NoEnd ? firstEol : Line::CrLf;
    indexLines(doc);
    return true;
}

bool save(const QString &path, const QByteArray &bytes)
{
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

// The first section of the name: through the index of the headers, each
// header of the name's key compared whole, in file order.
std::optional<Range> findSection(const Document &doc, const QString &section)
{
    const QString want = fold(section);
    if (want.isEmpty() && doc.firstHeader > 0)
        return Range{-1, doc.firstHeader};
    const quint32 key = nameKey(want);
    for (auto it = std::lower_bound(doc.headers.begin(), doc.headers.end(), SectionRef{key, 0, 0});
         it != doc.headers.end() && it->key == key; ++it)
        if (doc.read(doc.lines.at(it->header)).name.toCaseFolded() == want)
            return Range{it->header, it->end};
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
        if (k != LineText::Blank && k != LineText::Comment)
            end = i + 1;
    }
    return end;
}

// The first key of the name in the section: through the index of the
// section's keys, each of the name's key compared whole, in file order.
qsizetype findKey(const Document &doc, const Range &r, const QString &key)
{
    const QString want = fold(key);
    const quint32 section = quint32(r.header + 1);
    const quint32 wanted = nameKey(want);
    for (auto it = std::lower_bound(doc.keys.begin(), doc.keys.end(), KeyRef{section, wanted, 0});
         it != doc.keys.end() && it->section == section && it->key == wanted; ++it)
        if (doc.read(doc.lines.at(it->line)).name.toCaseFolded() == want)
            return it->line;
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

// What a read finds in a file (see GetPrivateProfileString); `size` is not 0.
uint32_t lookUp(const Document &doc, const QString &section, const std::optional<QString> &key,
                const QString &defaultValue, QString &returned, uint32_t size)
{
    returned.clear();
    QString def = defaultValue;
    while (def.endsWith(QLatin1Char(' ')))
        def.chop(1);

    const std::optional<Range> range = findSection(doc, doc.held(section));

    if (key && !trimBlanks(*key).isEmpty()) {
        if (range) {
            const qsizetype at = findKey(doc, *range, doc.held(*key));
            if (at >= 0)
                return copyValue(stripQuotes(doc.read(doc.lines.at(at)).value), returned, size);
        }
        return copyValue(def, returned, size);
    }

    QStringList names;
    if (range) {
        for (qsizetype i = range->header + 1; i < range->end; ++i) {
            if (doc.lines.at(i).kind != LineText::Entry)
                continue;
            const LineText line = doc.read(doc.lines.at(i));
            if (!line.name.isEmpty())
                names.append(line.name);
        }
    }
    if (names.isEmpty())
        return copyValue(def, returned, size);
    return copyNames(names, returned, size);
}

// A write that would change the file's structure.
bool refused(const QString &section, const std::optional<QString> &key, const std::optional<QString> &value)
{
    if (trimBlanks(section).isEmpty() || breaksStructure(section))
        return true;
    if (key) {
        const QString k = trimBlanks(*key);
        if (k.isEmpty() || breaksStructure(k) || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
            || k.startsWith(QLatin1Char(';')))
            return true;
    }
    return value && breaksStructure(*value);
}

// Applies a write to the lines of a file; true when they changed.
bool edit(Document &doc, const QString &section, const std::optional<QString> &key,
          const std::optional<QString> &value)
{
    const QString sectionName = doc.held(trimBlanks(section));
    const std::optional<Range> range = findSection(doc, sectionName);

    if (!key) {
        if (!range || range->header < 0)
            return false;
        doc.lines.remove(range->header, contentEnd(doc, *range) - range->header);
        return true;
    }
    if (!value) {
        const qsizetype at = range ? findKey(doc, *range, doc.held(*key)) : -1;
        if (at < 0)
            return false;
        doc.lines.removeAt(at);
        return true;
    }
    const QString keyName = doc.held(trimBlanks(*key));
    const QString text = doc.held(*value);
    if (!range || range->header < 0) {
        doc.lines.append(doc.newLine(QLatin1Char('[') + sectionName + QLatin1Char(']'), Line::NoEnd));
        doc.lines.append(doc.newLine(keyName + QLatin1Char('=') + text, Line::NoEnd));
    } else if (const qsizetype at = findKey(doc, *range, keyName); at >= 0) {
        // The key keeps the spelling it has in the file, the line its end.
        const Line &old = doc.lines.at(at);
        doc.lines[at] = doc.newLine(doc.read(old).name + QLatin1Char('=') + text, old.end);
    } else {
        doc.lines.insert(contentEnd(doc, *range), doc.newLine(keyName + QLatin1Char('=') + text, Line::NoEnd));
    }
    return true;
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
    if (size == 0) {
        returned.clear();
        return 0;
    }
    return lookUp(*load(privateProfilePath(fileName)), section, key, defaultValue, returned, size);
}

bool WritePrivateProfileString(const QString &section, const std::optional<QString> &key,
                               const std::optional<QString> &value, const QString &fileName)
{
    const QString path = privateProfilePath(fileName);
    if (path.isEmpty() || refused(section, key, value))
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
    const bool changed = edit(doc, section, key, value);
    if (changed) {
        const QByteArray bytes = bytesAfterWrite(doc);
        if (save(path, bytes)) {
            // The next read or write of the file takes the lines as they are
            // now while its bytes are these.
            if (heldAsRead(doc, bytes))
                parsedFiles().put(path, bytes, std::make_shared<const Document>(std::move(doc)));
            else
                parsedFiles().forget(path);
            return true;
        }
        parsedFiles().forget(path);
    }
    file.dropIfCreated();
    return !changed;
}

QString profileStringIn(const QByteArray &file, const QString &section, const std::optional<QString> &key,
                        const QString &defaultValue)
{
    Document doc;
    parse(file, doc);
    QString returned;
    lookUp(doc, section, key, defaultValue, returned, UINT32_MAX);
    return returned;
}

std::optional<QByteArray> profileBytesAfterWrite(const QByteArray &file, const QString &section,
                                                 const std::optional<QString> &key,
                                                 const std::optional<QString> &value)
{
    if (refused(section, key, value))
        return std::nullopt;
    Document doc;
    parse(file, doc);
    return edit(doc, section, key, value) ? bytesAfterWrite(doc) : file;
}

struct HeldProfile::Lines {
    Document doc;
};

HeldProfile::HeldProfile(const QByteArray &file) : lines_(std::make_unique<Lines>()), bytes_(file)
{
    parse(file, lines_->doc);
}

HeldProfile::~HeldProfile() = default;
HeldProfile::HeldProfile(HeldProfile &&) noexcept = default;
HeldProfile &HeldProfile::operator=(HeldProfile &&) noexcept = default;

QString HeldProfile::read(const QString &section, const std::optional<QString> &key,
                          const QString &defaultValue) const
{
    QString returned;
    lookUp(lines_->doc, section, key, defaultValue, returned, UINT32_MAX);
    return returned;
}

bool HeldProfile::write(const QString &section, const std::optional<QString> &key,
                        const std::optional<QString> &value)
{
    if (refused(section, key, value))
        return false;
    Document &doc = lines_->doc;
    if (!edit(doc, section, key, value))
        return true;
    bytes_ = bytesAfterWrite(doc);
    kept_ = heldAsRead(doc, bytes_);
    if (!kept_) {
        doc = Document();
        parse(bytes_, doc);
    }
    return true;
}

}  // namespace win32
