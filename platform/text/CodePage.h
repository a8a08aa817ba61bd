#pragma once
// The system's narrow code page: 936 (GBK). Files, captions and settings that
// the product kept in the narrow code page go through here. A text declared
// "GB2312" is read and written as GBK, the superset the platform always used
// under that name.
//
// Conversion rules, as the platform's narrow-character functions apply them:
// - to the code page, each character it cannot hold (a supplementary
//   character or a lone surrogate included) becomes one "?";
// - from the code page, each byte that starts no valid character (a lone
//   lead byte, an invalid pair's lead byte, 0xFF) becomes one "?", and the
//   next byte is read afresh.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace text {

QByteArray toGbk(const QString &s);
QString fromGbk(const QByteArray &bytes);
// Bytes of s in the code page ("中文ab" is 6).
int gbkLength(const QString &s);
// The length of the longest start of `bytes`, at most `limit` bytes, that
// ends between two characters of the code page, read from the first byte: a
// lead byte 0x81..0xFE with a trail byte 0x40..0x7E or 0x80..0xFE is one
// character of two bytes, any other byte (0x80 and 0xFF among them) one of
// its own. A cut there splits no character.
qsizetype gbkCharacterBoundary(const QByteArray &bytes, qsizetype limit);
// What a narrow-code-page function would show of s: fromGbk(toGbk(s)).
QString throughGbk(const QString &s);
// True when the code page writes `c` as a character that a reader of
// strict GB2312 (the character set pages and mails declare) reads back as
// `c`: ASCII, and the pairs A1A1..F7FE that both tables map alike. The
// code page's own extensions, "·" and "—" (whose pairs GB2312 reads as
// other characters) and everything beyond the code page give false.
bool isGb2312Character(char32_t c);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const QByteArray &bytes);
// What bytes hold as strict UTF-8: the valid sequences of two bytes
// (U+0080..U+07FF), those of three or four (U+0800 on, the Chinese
// characters among them), and the bytes that no valid sequence holds; the
// start of a sequence, its lead byte alone or with some of its continuation
// bytes, that the end of the bytes cuts short (a file cut inside its last
// character) is counted apart.
struct Utf8Scan {
    qsizetype twoByteSequences = 0;
    qsizetype longerSequences = 0;
    qsizetype strayBytes = 0;
    qsizetype cutAtEnd = 0;
};
Utf8Scan scanUtf8(const QByteArray &bytes);

// The language's Chr and Asc on the code page. Chr: 0..255 is one byte,
// -32768..-1 and 256..65535 a two-byte character (lead byte high); a code
// that is no character gives "?"; outside -32768..65535 raises 5 (vb::Error).
QString Chr(int code);
// The code of the first character: one byte as 0..255, two bytes as the
// language's Integer (lead * 256 + trail, negative from lead byte 0x80 on:
// "中" is -10544). A character outside the code page gives 63 ("?"); an
// empty text raises 5.
int16_t Asc(const QString &s);

}  // namespace text
