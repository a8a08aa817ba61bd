#pragma once
// The encodings documents are read and written in, chosen by the byte-order
// mark or the declaration's encoding name. "GB2312", "GBK" and "CP936" are
// read as code page 936 (a text declared "GB2312" was always code page 936 on
// Windows, so files written that way keep loading). A document declared
// "GB2312" is written with GB2312 bytes only, so every other reader of the
// declared encoding reads it too: a character that code page 936 has and
// GB2312 lacks is written as a character reference, like one outside both.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace msxml::detail {

enum class Charset { Utf8, Utf16, Gb2312, Gbk, Latin1, Unsupported };

// By the name a declaration gives, without case; "" is UTF-8.
Charset charsetNamed(const QString &name);

// Whether a document written in cs can hold character c (a code point) as
// itself rather than as a character reference.
bool charsetHolds(Charset cs, char32_t c);

struct Decoded {
    bool ok = false;
    QString text;
    int32_t errorCode = 0;  // when !ok
    QString reason;
    qsizetype position = 0;  // characters into text where the fault is
};

// Reads a file's bytes as characters: a byte-order mark (UTF-8, UTF-16 LE or
// BE) decides; else UTF-16 without a mark is recognised by "<" and a zero
// byte; else the encoding named by the declaration ("" = UTF-8). Bytes that
// are no character of that encoding (a cut character at the end included)
// fail with their position.
Decoded decodeDocument(const QByteArray &bytes);

// The bytes of xml in cs: UTF-16 little-endian with its byte-order mark;
// UTF-8 without one; GB2312, code page 936 and Latin-1 with every character
// they cannot hold written as a character reference (&#x...;). The serializer
// has already written the references where they are allowed; this is the
// last guard.
QByteArray encodeDocument(const QString &xml, Charset cs);

}  // namespace msxml::detail
