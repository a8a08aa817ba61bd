#include "platform/msxml/Encoding.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/text/CodePage.h"
#include "platform/text/Iconv.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <vector>

namespace msxml::detail {

namespace {

// Whether code page 936 holds a character: asked of the text layer once per
// character and remembered.
bool gbkHolds(char16_t c)
{
    if (c < 0x80) return true;
    if (QChar::isSurrogate(c)) return false;
    thread_local std::vector<uint8_t> known(0x10000, 0);  // 0 unknown, 1 yes, 2 no
    uint8_t &k = known[c];
    if (k == 0) {
        const QString one(1, QChar(c));
        k = text::fromGbk(text::toGbk(one)) == one ? 1 : 2;
    }
    return k == 1;
}

// Whether two bytes of code page 936 are a character of GB2312 (EUC-CN):
// both bytes in its rows and columns, and a cell that GB2312 assigns.
bool isGb2312Pair(uint8_t lead, uint8_t trail)
{
    if (lead < 0xA1 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
    thread_local text::Iconv decoder("UTF-16LE", "GB2312");
    if (!decoder.ok()) return true;
    iconv_t cd = decoder.reset();
    char in[2] = {char(lead), char(trail)};
    char out[8];
    char *src = in;
    char *dst = out;
    size_t inLeft = 2, outLeft = sizeof out;
    return iconv(cd, &src, &inLeft, &dst, &outLeft) != size_t(-1) && inLeft == 0;
}

// Whether GB2312 holds a character: ASCII, or a character whose code page
// 936 bytes are a GB2312 pair ("—" U+2014 is A1 AA there, as the system has
// always written it).
bool gb2312Holds(char16_t c)
{
    if (c < 0x80) return true;
    if (QChar::isSurrogate(c)) return false;
    thread_local std::vector<uint8_t> known(0x10000, 0);  // 0 unknown, 1 yes, 2 no
    uint8_t &k = known[c];
    if (k == 0) {
        k = 2;
        if (gbkHolds(c)) {
            const QByteArray b = text::toGbk(QString(1, QChar(c)));
            if (b.size() == 2 && isGb2312Pair(uint8_t(b[0]), uint8_t(b[1]))) k = 1;
        }
    }
    return k == 1;
}

QString withReferences(const QString &xml, bool (*holds)(char16_t))
{
    QString out;
    out.reserve(xml.size());
    for (qsizetype i = 0; i < xml.size(); ++i) {
        const QChar c = xml[i];
        if (holds(c.unicode())) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < xml.size() && xml[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, xml[i + 1]);
            ++i;
        }
        out += QStringLiteral("&#x") + QString::number(uint(code), 16).toUpper() + u';';
    }
    return out;
}

bool latin1Holds(char16_t c) { return c < 0x100; }

// Code page 936 read strictly: a byte that starts no character, or a
// character cut off at the end, fails at its position in characters.
Decoded fromGbkStrict(const QByteArray &bytes);

Decoded failed(int32_t code, const QString &reason, qsizetype at = 0)
{
    Decoded d;
    d.errorCode = code;
    d.reason = reason;
    d.position = at;
    return d;
}

Decoded decoded(QString text)
{
    Decoded d;
    d.ok = true;
    d.text = std::move(text);
    return d;
}

Decoded fromUtf16(const QByteArray &bytes, qsizetype skip, bool bigEndian)
{
    QStringDecoder dec(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                       QStringConverter::Flag::Stateless);
    QString text = dec.decode(QByteArrayView(bytes).sliced(skip));
    if (dec.hasError() || (bytes.size() - skip) % 2 != 0)
        return failed(parse::InvalidCharacter, QStringLiteral("An invalid character was found in text content.\r\n"),
                      text.indexOf(QChar::ReplacementCharacter) < 0 ? text.size() : text.indexOf(QChar::ReplacementCharacter));
    return decoded(std::move(text));
}

Decoded fromUtf8(const QByteArray &bytes, qsizetype skip)
{
    const QByteArray body = bytes.mid(skip);
    QString text = QString::fromUtf8(body);
    if (!text::isValidUtf8(body)) {
        const qsizetype at = text.indexOf(QChar::ReplacementCharacter);
        return failed(parse::InvalidCharacter, QStringLiteral("An invalid character was found in text content.\r\n"),
                      at < 0 ? 0 : at);
    }
    return decoded(std::move(text));
}

Decoded fromGbkStrict(const QByteArray &bytes)
{
    thread_local text::Iconv decoder("UTF-16LE", "GBK");
    if (!decoder.ok()) return decoded(text::fromGbk(bytes));
    iconv_t cd = decoder.reset();
    // Decoded straight into the text: a character of code page 936 takes one
    // or two bytes and gives one UTF-16 unit, so the bytes' count is room
    // enough, and a large file is not held a third time.
    QString text(bytes.size() + 2, Qt::Uninitialized);
    char *const start = reinterpret_cast<char *>(text.data());
    char *src = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = start;
    size_t outLeft = size_t(text.size()) * 2;
    const bool whole = iconv(cd, &src, &inLeft, &dst, &outLeft) != size_t(-1) && inLeft == 0;
    const int error = errno;
    text.truncate((dst - start) / 2);
    if (!whole) {
        const QString reason = error == EINVAL
            ? QStringLiteral("The data ends in the middle of a character.\r\n")
            : QStringLiteral("An invalid character was found in text content.\r\n");
        Decoded d = failed(parse::InvalidCharacter, reason, text.size());
        d.text = text;
        return d;
    }
    return decoded(std::move(text));
}

// The encoding name of a declaration at the start of ASCII-compatible bytes
// ("<?xml" and a blank: "<?xml-stylesheet" is a processing instruction).
QString declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml") || bytes.size() < 6 || !QChar::isSpace(uchar(bytes[5]))) return QString();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0) return QString();
    static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z0-9._-]*)\\1"));
    const auto m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(2) : QString();
}

}  // namespace

Charset charsetNamed(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == u"utf-8" || n == u"utf8") return Charset::Utf8;
    if (n == u"gb2312") return Charset::Gb2312;
    if (n == u"gbk" || n == u"cp936" || n == u"windows-936" || n == u"x-gbk") return Charset::Gbk;
    if (n == u"utf-16" || n == u"ucs-2" || n == u"unicode") return Charset::Utf16;
    if (n == u"iso-8859-1" || n == u"latin1" || n == u"us-ascii" || n == u"windows-1252") return Charset::Latin1;
    return Charset::Unsupported;
}

bool charsetHolds(Charset cs, char32_t c)
{
    switch (cs) {
    case Charset::Gb2312: return c < 0x10000 && gb2312Holds(char16_t(c));
    case Charset::Gbk: return c < 0x10000 && gbkHolds(char16_t(c));
    case Charset::Latin1: return c < 0x100;
    case Charset::Utf8:
    case Charset::Utf16:
    case Charset::Unsupported: break;
    }
    return true;
}

Decoded decodeDocument(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return fromUtf8(bytes, 3);
    if (bytes.startsWith("\xFF\xFE")) return fromUtf16(bytes, 2, false);
    if (bytes.startsWith("\xFE\xFF")) return fromUtf16(bytes, 2, true);
    if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') return fromUtf16(bytes, 0, false);
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') return fromUtf16(bytes, 0, true);
    const QString name = declaredEncoding(bytes);
    switch (charsetNamed(name)) {
    case Charset::Utf8: return fromUtf8(bytes, 0);
    case Charset::Gb2312:
    case Charset::Gbk: return fromGbkStrict(bytes);
    case Charset::Latin1: return decoded(QString::fromLatin1(bytes));
    case Charset::Utf16:
        return failed(parse::EncodingSwitch,
                      QStringLiteral("Switch from current encoding to specified encoding not supported.\r\n"));
    case Charset::Unsupported: break;
    }
    return failed(parse::UnsupportedEncoding, QStringLiteral("System does not support the specified encoding.\r\n"));
}

QByteArray encodeDocument(const QString &xml, Charset cs)
{
    switch (cs) {
    case Charset::Utf16: {
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return enc.encode(xml);
    }
    case Charset::Gb2312: return text::toGbk(withReferences(xml, gb2312Holds));
    case Charset::Gbk: return text::toGbk(withReferences(xml, gbkHolds));
    case Charset::Latin1: return withReferences(xml, latin1Holds).toLatin1();
    case Charset::Utf8:
    case Charset::Unsupported: break;
    }
    return xml.toUtf8();
}

}  // namespace msxml::detail
