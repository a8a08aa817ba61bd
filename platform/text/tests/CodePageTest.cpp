#include "platform/vb/testing/TestSupport.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QList>
#include <gtest/gtest.h>
#include <string>

using namespace text;

namespace {

TEST(CodePage, ByteLengthsAndBytes)
{
    struct Case { const char *text; int bytes; };
    const Case cases[] = {
        {"中文ab", 6}, {"", 0}, {"abc", 3}, {"￥", 2}, {"　", 2}, {"€", 1}, {"😀", 1}, {"a😀中", 4}, {"—·", 4},
    };
    for (const Case &c : cases) EXPECT_EQ(gbkLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
    EXPECT_EQ(toGbk(QStringLiteral("中文ab")), QByteArray("\xD6\xD0\xCE\xC4" "ab"));
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0\xCE\xC4" "ab")), QStringLiteral("中文ab"));
    EXPECT_EQ(toGbk(QStringLiteral("€")), QByteArray("\x80"));
}

TEST(CodePage, CharacterBoundaryWithinALimit)
{
    // "a", "中" (D6 D0), "€" (80, one byte), "中", an invalid pair (lead D6
    // before 0x30, read as two characters of one byte), 0xFF.
    const QByteArray bytes("a\xD6\xD0\x80\xD6\xD0\xD6" "0\xFF");
    const struct {
        qsizetype limit, boundary;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 4}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {20, 9}, {-1, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(gbkCharacterBoundary(bytes, c.limit), c.boundary) << c.limit;
    // A lead byte last in the bytes has no pair: a character of its own.
    EXPECT_EQ(gbkCharacterBoundary(QByteArray("a\xD6"), 2), 2);
    // A cut there splits nothing: the start reads as the whole does, cut short.
    for (qsizetype limit = 0; limit <= bytes.size(); ++limit)
        EXPECT_TRUE(fromGbk(bytes).startsWith(fromGbk(bytes.left(gbkCharacterBoundary(bytes, limit))))) << limit;
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(toGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    const QChar lone[] = {QChar(u'x'), QChar(char16_t(0xD800)), QChar(u'y')};
    EXPECT_EQ(toGbk(QString(lone, 3)), QByteArray("x?y"));
    EXPECT_EQ(toGbk(QString(lone, 2)), QByteArray("x?"));  // a high surrogate at the very end
    EXPECT_EQ(throughGbk(QStringLiteral("a😀中")), QStringLiteral("a?中"));
    const QString all = QStringLiteral("澄屿8800 系统提示！（）《》");
    EXPECT_EQ(throughGbk(all), all);
}

// The C library's converter drops some characters without a word (the
// language tags U+E0000..U+E007F); the code page holds none of them, so each
// is one "?" like every other character it lacks.
TEST(CodePage, TagCharactersAreNotDropped)
{
    const QString flag = QStringLiteral("a") + QString::fromUcs4(U"\U000E0067\U000E0062\U000E007F") + QStringLiteral("中");
    EXPECT_EQ(toGbk(flag), QByteArray("a???\xD6\xD0"));
    EXPECT_EQ(gbkLength(QString::fromUcs4(U"\U000E0000")), 1);
    EXPECT_EQ(Asc(QString::fromUcs4(U"\U000E0041")), 63);
}

// A character comes through the code page as itself or as one "?": every
// character of the basic plane (where the code page's characters are) and of
// the tag block, and a sample of the planes beyond.
TEST(CodePage, EveryCharacterIsKeptOrOneQuestionMark)
{
    std::u32string all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        const bool sampled = c <= 0xFFFF || (c >= 0xE0000 && c <= 0xE007F) || c % 97 == 0;
        if (sampled && (c < 0xD800 || c > 0xDFFF)) all.push_back(c);
    }
    const QString text = QString::fromUcs4(all.data(), qsizetype(all.size()));
    const QList<uint> back = throughGbk(text).toUcs4();
    ASSERT_EQ(back.size(), qsizetype(all.size()));
    int kept = 0;
    for (qsizetype i = 0; i < back.size(); ++i) {
        if (back[i] == all[i]) ++kept;
        else EXPECT_EQ(back[i], uint(u'?')) << "U+" << std::hex << uint(all[i]);
    }
    EXPECT_GT(kept, 21000);  // GBK holds some 21,900 characters
}

TEST(CodePage, InvalidBytesReadAsQuestionMarks)
{
    EXPECT_EQ(fromGbk(QByteArray("\xFF")), QStringLiteral("?"));
    EXPECT_EQ(fromGbk(QByteArray("a\x81")), QStringLiteral("a?"));         // a lead byte cut off
    EXPECT_EQ(fromGbk(QByteArray("\x81 z")), QStringLiteral("? z"));       // the next byte reads afresh
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0\xFF\xCE\xC4")), QStringLiteral("中?文"));
    EXPECT_EQ(fromGbk(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

TEST(CodePage, StrictUtf8)
{
    struct Case { QByteArray bytes; bool valid; };
    const Case cases[] = {
        {"", true}, {"abc", true}, {"\xE4\xB8\xAD", true}, {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false}, {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xE4\xB8", false}, {"\xD6\xD0", false}, {"\x80", false}, {"\xFF", false},
    };
    for (const Case &c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

TEST(CodePage, Utf8ScanCountsSequencesAndStrayBytes)
{
    struct Case { QByteArray bytes; qsizetype two, longer, stray, cut; };
    const Case cases[] = {
        {"", 0, 0, 0, 0},
        {"abc", 0, 0, 0, 0},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", 1, 2, 0, 0},
        {"\xE4\xB8\xAD\xE6\x96", 0, 1, 0, 2},       // the last character cut
        {"\xE4\xB8\xAD\xF0\x9F\x98", 0, 1, 0, 3},  // a cut four-byte one
        {"\xE6\x96\r\n", 0, 0, 2, 0},                // cut, but not by the end
        {"\xE0\x80", 0, 0, 2, 0},                      // no sequence starts so
        {"\xE4\xB8\xAD\xE6", 0, 1, 0, 1},            // a lead byte alone is cut too
        {"\xE4\xB8\xAD\xE6\x41", 0, 1, 1, 0},       // followed by more, it is stray
        // Code page whose last byte looks like a lead byte: counted as a cut,
        // the bytes before it still stray.
        {"\xD6\xD0\xCE\xC4", 0, 0, 3, 1},             // code page "中文"
        {"\xC2\xBD\xC2\xB7\xD6\xD0", 2, 0, 1, 1},   // code page "陆路中"
        {"\xC2\xBD\xC2\xB7\xD6\xD0\r\n", 2, 0, 2, 0},
        {"\xC0\xAF\xED\xA0\x80", 0, 0, 5, 0},         // overlong, surrogate
    };
    for (const Case &c : cases) {
        const Utf8Scan scan = scanUtf8(c.bytes);
        EXPECT_EQ(scan.twoByteSequences, c.two) << c.bytes.toHex().toStdString();
        EXPECT_EQ(scan.longerSequences, c.longer) << c.bytes.toHex().toStdString();
        EXPECT_EQ(scan.strayBytes, c.stray) << c.bytes.toHex().toStdString();
        EXPECT_EQ(scan.cutAtEnd, c.cut) << c.bytes.toHex().toStdString();
    }
}

TEST(CodePage, ChrAndAscOnTheCodePage)
{
    EXPECT_EQ(Asc(QStringLiteral("中")), -10544);  // 0xD6D0 as a 16-bit Integer
    EXPECT_EQ(Asc(QStringLiteral("A")), 65);
    EXPECT_EQ(Asc(QStringLiteral("€x")), 128);
    EXPECT_EQ(Asc(QStringLiteral("😀")), 63);
    EXPECT_EQ(Chr(-10544), QStringLiteral("中"));
    EXPECT_EQ(Chr(0xD6D0), QStringLiteral("中"));
    EXPECT_EQ(Chr(65), QStringLiteral("A"));
    EXPECT_EQ(Chr(13), QStringLiteral("\r"));
    EXPECT_EQ(Chr(0x81), QStringLiteral("?"));  // a lead byte alone is no character
    EXPECT_EQ(errorOf([] { Asc(QString()); }), vb::err::InvalidCall);
    EXPECT_EQ(errorOf([] { Chr(70000); }), vb::err::InvalidCall);
}

TEST(CodePage, Gb2312CharactersAreThoseBothTablesShare)
{
    struct Case {
        char32_t c;
        bool in;
    };
    const Case cases[] = {
        {U'A', true}, {U'\r', true}, {U'中', true}, {U'　', true}, {U'￥', true},
        {U'镕', false},       // one of the code page's own extensions
        {U'·', false},        // the code page writes A1A4, which GB2312 reads as "・"
        {U'—', false},        // A1AA, read as "―"
        {U'・', false},       // the code page cannot write it at all
        {U'€', false}, {0x20000, false}, {0xFFFF, false},
    };
    for (const Case &c : cases) EXPECT_EQ(isGb2312Character(c.c), c.in) << uint32_t(c.c);
}

}  // namespace
