#pragma once
// Printers for GoogleTest: a failing comparison shows Qt's texts as text, not
// as the bytes of the objects. GoogleTest looks PrintTo up by the argument's
// namespace, so they are declared in Qt's own (the global one unless Qt is
// built in a namespace). Every test program gets this header through its
// build; test sources need not include it.
//
// QString and QChar print as a quoted UTF-8 string with C escapes for the
// quote, the backslash and control characters ("a\r\n\"b\"", "\u0000");
// QByteArray prints its bytes quoted, bytes outside printable ASCII as \xNN
// ("\xD7\xA8"); QVariant prints its type and its text (QVariant(int, 5)).
#include <QtCore/qglobal.h>
#include <iosfwd>

QT_BEGIN_NAMESPACE
class QByteArray;
class QChar;
class QString;
class QVariant;

void PrintTo(const QString &text, std::ostream *os);
void PrintTo(QChar c, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
QT_END_NAMESPACE
