/*
 * Builds the message for a JSON syntax error: jsonErrorText turns the parser's byte offset into a
 * line and a character column, then appends the Chinese reason that reason() picks for the error
 * code. Offsets outside the text are clamped first, so a bad offset still yields a message.
 */
#include "platform/text/JsonError.h"

#include <algorithm>

namespace text {

namespace {

// Any code outside the listed cases falls through the switch to "未知的错误".
QString reason(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::NoError: return QStringLiteral("没有错误");
    case QJsonParseError::UnterminatedObject: return QStringLiteral("对象中缺少“,”或结尾的“}”");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("名称后缺少“:”");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("数组中缺少“,”或结尾的“]”");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("值之间缺少“,”");
    case QJsonParseError::IllegalValue: return QStringLiteral("无效的值");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("内容在数字处意外结束");
    case QJsonParseError::IllegalNumber: return QStringLiteral("无效的数字");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("无效的转义序列");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("字符串中有无效的 UTF-8 字节");
    case QJsonParseError::UnterminatedString: return QStringLiteral("字符串缺少结尾的引号");
    case QJsonParseError::MissingObject: return QStringLiteral("缺少对象");
    case QJsonParseError::DeepNesting: return QStringLiteral("嵌套层数太多");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("内容太大");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("结尾有多余的内容");
    }
    return QStringLiteral("未知的错误");
}

}  // namespace

QString jsonErrorText(const QByteArray &json, const QJsonParseError &error)
{
    const qsizetype offset = std::clamp<qsizetype>(error.offset, 0, json.size());
    qsizetype line = 1;
    qsizetype lineStart = 0;
    // Newlines before the offset give the line number, and lineStart ends up just after the last
    // of them.
    for (qsizetype i = 0; i < offset; ++i) {
        if (json.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    qsizetype column = 1;
    for (qsizetype i = lineStart; i < offset; ++i)
        column += (static_cast<unsigned char>(json.at(i)) & 0xC0) != 0x80;  // UTF-8 continuation bytes add none
    return QStringLiteral("第 %1 行第 %2 列（第 %3 字节）：%4").arg(line).arg(column).arg(offset).arg(reason(error.error));
}

}  // namespace text
