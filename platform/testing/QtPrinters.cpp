/*
 * Writes Qt strings, characters, byte arrays and variants to a stream as quoted, escaped text for
 * GoogleTest's PrintTo lookup. Strings and characters share one escaper that emits UTF-8, while
 * bytes and variants have printers of their own.
 */
#include "platform/testing/QtPrinters.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdio>
#include <ostream>

namespace {

void printEscaped(QStringView text, std::ostream &os)
{
    os << '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char escape[8];
        switch (u) {
        case u'"': os << "\\\""; continue;
        case u'\\': os << "\\\\"; continue;
        case u'\n': os << "\\n"; continue;
        case u'\r': os << "\\r"; continue;
        case u'\t': os << "\\t"; continue;
        default: break;
        }
        // A high half followed by a low half is encoded together, so U+1F600 (D83D DE00) prints as
        // one four-byte UTF-8 character, and ++i skips the low half.
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode());
        if (pair) {
            os << text.mid(i, 2).toUtf8().toStdString();
            ++i;
        } else if (u < 0x20 || u == 0x7f || QChar::isSurrogate(u)) {
            // Control characters and a lone half of a surrogate pair would be
            // invisible or lost in UTF-8: they show as their code.
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(u));
            os << escape;
        } else {
            os << text.mid(i, 1).toUtf8().toStdString();
        }
    }
    os << '"';
}

}  // namespace

QT_BEGIN_NAMESPACE

void PrintTo(const QString &text, std::ostream *os) { printEscaped(text, *os); }

void PrintTo(QChar c, std::ostream *os) { printEscaped(QStringView(&c, 1), *os); }

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char escape[8];
        if (b == '"' || b == '\\') {
            *os << '\\' << ch;
        } else if (b >= 0x20 && b < 0x7f) {
            *os << ch;
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(b));
            *os << escape;
        }
    }
    *os << '"';
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.typeName();
    // A byte array is checked first because it also converts to QString, which would decode it as
    // text and lose the \xNN form.
    if (value.typeId() == QMetaType::QByteArray) {
        *os << ", ";
        PrintTo(value.toByteArray(), os);
    } else if (value.canConvert<QString>()) {
        *os << ", ";
        // An int 5 prints as QVariant(int, "5"); a type with no text shows only its name.
        printEscaped(value.toString(), *os);
    }
    *os << ')';
}

QT_END_NAMESPACE
