#pragma once
// The encodings documents are read and written in, chosen by the byte-order
// mark or the declaration's encoding name. "GB2312", "GBK" and "CP936" are
// code page 936 through the text layer (a text declared "GB2312" was always
// code page 936 on Windows).
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace msxml::detail {

enum class Charset { Utf8, Utf16, Gbk, Latin1, Unsupported };

// By the name a declaration gives, without case; "" is UTF-8.
Charset charsetNamed(const QString &name);

struct Decoded {
    bool ok = false;
    QString text;
    int32_t errorCode = 0;  // when !ok
    QString reason;
    qsizetype position = 0;  // characters into text where the fault is
};

// Reads a file's bytes as characters: a byte-order mark (UTF-8, UTF-16 LE or
// BE) decides; else UTF-16 without a mark is recognised by "<" and a zero
// byte; else the encoding named by the declaration ("" = UTF-8).
Decoded decodeDocument(const QByteArray &bytes);

// The bytes of xml in cs: UTF-16 little-endian with its byte-order mark;
// UTF-8 without one; code page 936 and Latin-1 with every character they
// cannot hold written as a character reference (&#x...;).
QByteArray encodeDocument(const QString &xml, Charset cs);

}  // namespace msxml::detail
