#pragma once
// The text of a JSON syntax error in a settings or data file, for a message:
// where it is (line, column and byte offset) and what is wrong, in Chinese
// like the rest of the system's messages.
#include <QByteArray>
#include <QJsonParseError>
#include <QString>

namespace text {

// "第 3 行第 7 列（第 41 字节）：值之间缺少“,”" for an error that
// QJsonDocument::fromJson reported on `json`. Lines and columns count from 1;
// a column counts characters, not bytes; the offset counts bytes from 0.
QString jsonErrorText(const QByteArray &json, const QJsonParseError &error);

}  // namespace text
