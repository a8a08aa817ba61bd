#include "platform/text/CodePage.h"
#include "platform/text/Iconv.h"
#include "platform/vb/Error.h"
#include <algorithm>
#include <cerrno>
#include <vector>

namespace text {

namespace {

constexpr char kNarrow[] = "GBK";
constexpr char kWide[] = "UTF-16LE";

Iconv &toNarrow()
{
    thread_local Iconv c(kNarrow, kWide);
    return c;
}

Iconv &toWide()
{
    thread_local Iconv c(kWide, kNarrow);
    return c;
}

}  // namespace

namespace {

// Appends units[0, count) in the code page to out[used ...], growing out as
// needed; returns the new used length.
qsizetype appendNarrow(iconv_t cd, const char16_t *units, qsizetype count, QByteArray &out, qsizetype used)
{
    char *in = reinterpret_cast<char *>(const_cast<char16_t *>(units));
    size_t inLeft = size_t(count) * 2;
    auto room = [&](qsizetype need) {
        if (out.size() - used < need) out.resize(std::max(out.size() * 2, used + need + 16));
    };
    while (inLeft > 0) {
        room(2);
        char *dst = out.data() + used;
        size_t outLeft = size_t(out.size() - used);
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = dst - out.data();
        if (rc != size_t(-1)) break;
        if (errno == E2BIG) {
            room(out.size() - used + 16);
            continue;
        }
        // EILSEQ or EINVAL: one character the code page lacks, or a broken
        // surrogate. Skip the whole character and write "?".
        const char16_t unit = char16_t(uint8_t(in[0]) | (uint8_t(in[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
            const char16_t next = char16_t(uint8_t(in[2]) | (uint8_t(in[3]) << 8));
            if (QChar::isLowSurrogate(next)) skip = 4;
        }
        in += skip;
        inLeft -= skip;
        room(1);
        out[used++] = '?';
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return used;
}

// The language tags U+E0000..U+E007F: the C library's converters drop them
// without an error, so they are found here and written as "?" like every
// other character the code page lacks.
bool isTagCharacter(const char16_t *u, qsizetype i, qsizetype n)
{
    return u[i] == 0xDB40 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDC7F;
}

}  // namespace

QByteArray toGbk(const QString &s)
{
    QByteArray out;
    if (s.isEmpty()) return out;
    Iconv &conv = toNarrow();
    if (!conv.ok()) return s.toLatin1();
    iconv_t cd = conv.reset();
    // Every character the code page holds takes at most two bytes.
    out.resize(s.size() * 2 + 4);
    const auto *u = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    qsizetype used = 0, run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isTagCharacter(u, i, n)) continue;
        used = appendNarrow(cd, u + run, i - run, out, used);
        if (out.size() - used < 1) out.resize(out.size() + 16);
        out[used++] = '?';
        run = ++i + 1;
    }
    used = appendNarrow(cd, u + run, n - run, out, used);
    out.resize(used);
    return out;
}

QString fromGbk(const QByteArray &bytes)
{
    QString out;
    if (bytes.isEmpty()) return out;
    Iconv &conv = toWide();
    if (!conv.ok()) return QString::fromLatin1(bytes);
    iconv_t cd = conv.reset();
    // Each byte gives at most one UTF-16 unit.
    QByteArray wide(bytes.size() * 2 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = wide.data();
    size_t outLeft = size_t(wide.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            qsizetype used = dst - wide.data();
            wide.resize(wide.size() * 2);
            dst = wide.data() + used;
            outLeft = size_t(wide.size() - used);
            continue;
        }
        // A byte that starts no valid character: "?", then read on from the next byte.
        ++in;
        --inLeft;
        if (outLeft < 2) {
            qsizetype used = dst - wide.data();
            wide.resize(wide.size() + 16);
            dst = wide.data() + used;
            outLeft = size_t(wide.size() - used);
        }
        *dst++ = '?';
        *dst++ = 0;
        outLeft -= 2;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    const qsizetype units = (dst - wide.data()) / 2;
    out.resize(units);
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(char16_t(uint8_t(wide[2 * i]) | (uint8_t(wide[2 * i + 1]) << 8)));
    return out;
}

int gbkLength(const QString &s) { return int(toGbk(s).size()); }

qsizetype gbkCharacterBoundary(const QByteArray &bytes, qsizetype limit)
{
    const qsizetype n = std::min(bytes.size(), std::max<qsizetype>(limit, 0));
    qsizetype at = 0;
    while (at < n) {
        const auto lead = uint8_t(bytes[at]);
        qsizetype width = 1;
        if (lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size()) {
            const auto trail = uint8_t(bytes[at + 1]);
            if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE)) width = 2;
        }
        if (at + width > n) break;
        at += width;
    }
    return at;
}

QString throughGbk(const QString &s) { return fromGbk(toGbk(s)); }

namespace {

// The length of the strict UTF-8 sequence at p[i] (1 for ASCII), or 0 when
// no valid sequence starts there.
int sequenceAt(const uint8_t *p, qsizetype i, qsizetype n)
{
    const uint8_t b = p[i];
    int extra;
    uint32_t cp, min;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; cp = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; cp = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; cp = b & 0x07; min = 0x10000; }
    else return 0;
    if (i + extra >= n) return 0;  // cut short
    for (int k = 1; k <= extra; ++k) {
        const uint8_t c = p[i + k];
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

// True when p[i..n) is the start of a strict UTF-8 sequence, its lead byte
// alone or with some of its continuation bytes, that the end of the bytes
// cuts short: a file cut inside its last character.
bool cutByTheEnd(const uint8_t *p, qsizetype i, qsizetype n)
{
    const uint8_t b = p[i];
    int extra;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) extra = 1;
    else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        if (b == 0xE0) low = 0xA0;       // no overlong forms
        else if (b == 0xED) high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        if (b == 0xF0) low = 0x90;
        else if (b == 0xF4) high = 0x8F;
    } else
        return false;
    // A lone lead byte counts as a cut too. Code-page text may end in such a
    // byte, but a cut is evidence for neither encoding: the bytes before it
    // decide, so a code-page file still shows its own broken sequences there.
    if (n - i > extra) return false;
    for (qsizetype k = i + 1; k < n; ++k) {
        const uint8_t c = p[k];
        if (k == i + 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return false;
    }
    return true;
}

}  // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int length = sequenceAt(p, i, n);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

Utf8Scan scanUtf8(const QByteArray &bytes)
{
    Utf8Scan scan;
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int length = sequenceAt(p, i, n);
        if (length == 0 && cutByTheEnd(p, i, n)) {
            scan.cutAtEnd = n - i;
            break;
        }
        if (length == 0) {
            ++scan.strayBytes;
            ++i;
            continue;
        }
        if (length == 2) ++scan.twoByteSequences;
        else if (length > 2) ++scan.longerSequences;
        i += length;
    }
    return scan;
}

bool isGb2312Character(char32_t c)
{
    if (c < 0x80) return true;
    if (c > 0xFFFF) return false;
    // One table for the whole process, built once from the 8,836 pairs of
    // the GB2312 rows: a bit for each character both tables give one pair.
    static const std::vector<bool> table = [] {
        std::vector<bool> bits(0x10000, false);
        Iconv conv(kWide, "GB2312");
        if (!conv.ok()) return bits;
        for (int lead = 0xA1; lead <= 0xFE; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                char pair[2] = {char(lead), char(trail)};
                char16_t unit = 0;
                char *in = pair;
                size_t inLeft = 2;
                char *out = reinterpret_cast<char *>(&unit);
                size_t outLeft = 2;
                if (iconv(conv.reset(), &in, &inLeft, &out, &outLeft) == size_t(-1) || outLeft != 0) continue;
                if (toGbk(QString(QChar(unit))) == QByteArray(pair, 2)) bits[unit] = true;
            }
        }
        return bits;
    }();
    return table[c];
}

QString Chr(int code)
{
    if (code < -32768 || code > 65535) throw vb::Error(vb::err::InvalidCall);
    const int v = code & 0xFFFF;
    QByteArray bytes;
    if (v <= 0xFF) bytes.append(char(v));
    else { bytes.append(char(v >> 8)); bytes.append(char(v & 0xFF)); }
    QString s = fromGbk(bytes);
    // A pair that is no character reads as more than one unit: show one "?".
    return s.size() == 1 ? s : QStringLiteral("?");
}

int16_t Asc(const QString &s)
{
    if (s.isEmpty()) throw vb::Error(vb::err::InvalidCall);
    qsizetype width = (s[0].isHighSurrogate() && s.size() > 1 && s[1].isLowSurrogate()) ? 2 : 1;
    const QByteArray b = toGbk(s.left(width));
    if (b.size() != 2) return int16_t(b.isEmpty() ? '?' : uint8_t(b[0]));
    return int16_t(uint16_t((uint8_t(b[0]) << 8) | uint8_t(b[1])));
}

}  // namespace text
