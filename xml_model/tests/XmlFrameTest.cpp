// The common frame of the XML classes: the opening texts, the error text with
// its bare carriage returns, and what SetErrValue records.
#include "platform/vb/testing/TestSupport.h"
#include "platform/vb/Error.h"
#include "xml_model/XmlFrame.h"
#include <gtest/gtest.h>

using namespace lxdom;

// Each prologue text must match its expected string exactly, blanks included; the "filters" case
// keeps a space after "encoding=" that the other two cases lack.
TEST(XmlFrame, OpeningTextsKeepTheirBlanks)
{
    struct Case {
        const char *name;
        QString text;
        const char *expected;
    };
    const Case cases[] = {
        {"plain", XmlPrologue(QStringLiteral("FormatColbody")),
         R"(<?xml version="1.0" encoding="GB2312" ?> <FormatColbody> </FormatColbody>)"},
        {"filters", XmlPrologue(QStringLiteral("Filterbody"), QString::fromUtf16(kFiltersEncodingPiece)),
         R"(<?xml version="1.0" encoding= "GB2312" ?> <Filterbody> </Filterbody>)"},
        {"records",
         XmlPrologue(QStringLiteral("Databody"), QString::fromUtf16(kEncodingPiece), QString::fromUtf16(kRecordsRootTag)),
         R"(<?xml version="1.0" encoding="GB2312" ?> <Databody xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema"> </Databody>)"},
    };
    // The case name is streamed into the failure message, so a mismatch shows which prologue
    // broke.
    for (const Case &c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.name;
}

TEST(XmlFrame, ErrorTextUsesCarriageReturnsOnly)
{
    // Three labelled parts (procedure, number, message) are joined, each ending in a bare carriage
    // return.
    const QString t = ErrorDetailText(QStringLiteral("Creat"), XmlErrorCode::NotInitialized,
                                      QString::fromUtf16(kNotInitializedText));
    EXPECT_EQ(t, QStringLiteral("错误过程:Creat\r错误号:900001\r错误提示:没有初始化!请先调用[Initlaize]方法进行初始化\r"));
    // There is exactly one CR per part and no line feed anywhere, and the text ends on a CR.
    EXPECT_EQ(t.count(QChar(13)), 3);
    EXPECT_FALSE(t.contains(QChar(10)));
    EXPECT_TRUE(t.endsWith(QChar(13)));
}

TEST(XmlFrame, SetErrValueTakesTheHandledErrorUnlessCodeAndTextAreGiven)
{
    QString errValue;
    // SetErrValue runs inside the catch, so the error being handled (91) is the current one.
    const auto handled = [&](int32_t code, const QString &text) {
        try {
            throw vb::Error(91, QStringLiteral("对象变量未设置"));
        } catch (const vb::Error &) {
            SetErrValue(errValue, QStringLiteral("Save2File"), code, text);
        }
        return errValue;
    };
    // A zero code with empty text makes SetErrValue take the handled error's number (91) and
    // message.
    EXPECT_EQ(handled(0, QString()), QStringLiteral("错误过程:Save2File\r错误号:91\r错误提示:对象变量未设置\r"));
    // A nonzero code with its text wins over the handled error 91.
    EXPECT_EQ(handled(XmlErrorCode::NoSaveFileName, QString::fromUtf16(kNoSaveFileNameText)),
              QStringLiteral("错误过程:Save2File\r错误号:900009\r错误提示:没有指定保存文件名称!\r"));

    // Outside a handler: the error an ignored step swallowed, then cleared.
    EXPECT_FALSE(vb::step([] { throw vb::Error(13, QStringLiteral("类型不匹配")); }));
    // Error 13, swallowed by the failed step, is still pending, so a zero code picks it up.
    SetErrValue(errValue, QStringLiteral("Body"), 0, QString());
    EXPECT_EQ(errValue, QStringLiteral("错误过程:Body\r错误号:13\r错误提示:类型不匹配\r"));
    // Recording the pending error also clears it, leaving number 0.
    EXPECT_EQ(vb::lastError().number(), 0);
    // An explicit code is used even when no error is pending.
    SetErrValue(errValue, QStringLiteral("ReadFromFile"), XmlErrorCode::NoReadFileName,
                QString::fromUtf16(kNoReadFileNameText));
    EXPECT_EQ(errValue, QStringLiteral("错误过程:ReadFromFile\r错误号:900010\r错误提示:没有指定读入文件名称!\r"));
}
