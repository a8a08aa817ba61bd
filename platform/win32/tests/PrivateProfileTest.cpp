#include "platform/testing/Growth.h"
#include "platform/testing/MemoryGrowth.h"
#include "platform/testing/Sanitizer.h"
#include "platform/testing/TestFiles.h"
#include "platform/testing/TestHome.h"
#include "platform/text/CodePage.h"
#include "platform/win32/PrivateProfile.h"
#include "platform/win32/testing/SettingsFileCases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using win32::GetPrivateProfileString;
using win32::WritePrivateProfileString;

namespace {

class PrivateProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString &name = QStringLiteral("test.ini")) const
    {
        return dir_.path() + QLatin1Char('/') + name;
    }
    void write(const QByteArray &bytes, const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QString get(const QString &section, const std::optional<QString> &key, const QString &def = QStringLiteral("DEF"),
                uint32_t size = 1024, uint32_t *count = nullptr) const
    {
        QString out;
        const uint32_t n = GetPrivateProfileString(section, key, def, out, size, path());
        if (count)
            *count = n;
        return out;
    }

    QTemporaryDir dir_;
};

const QByteArray kSample = "; settings of the test\r\n"
                           "Loose=before any section\r\n"
                           "[Main]\r\n"
                           "Name = 张三  \r\n"
                           "Quoted = \"  padded  \"\r\n"
                           "Single='x'\r\n"
                           "Lone=\"\r\n"
                           "Mixed=\"a'\r\n"
                           "Empty=\r\n"
                           "dup=first\r\n"
                           "DUP=second\r\n"
                           "no equals sign here\r\n"
                           ";Commented=yes\r\n"
                           "\r\n"
                           "[main]\r\n"
                           "Name=second section\r\n"
                           "[ 票据 ]\r\n"
                           "  票据行数\t=\t8\r\n"
                           "[Bare]\r\n";

TEST_F(PrivateProfileTest, ReadsValuesWithTheProfileRules)
{
    write(text::toGbk(QString::fromUtf8(kSample)));
    const struct {
        const char *section;
        const char *key;
        const char *def;
        const char *expected;
    } cases[] = {
        {"Main", "Name", "DEF", "张三"},            // trimmed
        {"MAIN", "NAME", "DEF", "张三"},            // without case; first section wins
        {" Main ", " Name\t", "DEF", "张三"},       // names trimmed too
        {"Main", "Quoted", "DEF", "  padded  "},    // quotes stripped, blanks inside kept
        {"Main", "Single", "DEF", "x"},
        {"Main", "Lone", "DEF", "\""},              // one quote alone stays
        {"Main", "Mixed", "DEF", "\"a'"},           // unequal quotes stay
        {"Main", "Empty", "DEF", ""},               // an empty value is no missing one
        {"Main", "dup", "DEF", "first"},            // first key wins
        {"Main", "no equals sign here", "DEF", "DEF"},
        {"Main", ";Commented", "DEF", "DEF"},
        {"Main", "Missing", "DEF", "DEF"},
        {"Main", "Missing", "with blanks  ", "with blanks"},  // the default loses trailing blanks
        {"Main", "Missing", "  lead", "  lead"},
        {"Nowhere", "Name", "DEF", "DEF"},
        {"票据", "票据行数", "DEF", "8"},
        {"", "Loose", "DEF", "before any section"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(get(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.def)),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

TEST_F(PrivateProfileTest, WithoutAKeyReturnsTheKeyNamesOfTheSection)
{
    write(text::toGbk(QString::fromUtf8(kSample)));
    uint32_t count = 0;
    const QString expected = QStringLiteral("Name|Quoted|Single|Lone|Mixed|Empty|dup|DUP|").replace(QLatin1Char('|'), QChar(0));
    EXPECT_EQ(get(QStringLiteral("main"), std::nullopt, QStringLiteral("DEF"), 1024, &count), expected);
    EXPECT_EQ(count, static_cast<uint32_t>(expected.size()));
    EXPECT_EQ(get(QStringLiteral("main"), QString()), expected);  // the empty key name alike
    EXPECT_EQ(get(QStringLiteral("票据"), std::nullopt), QStringLiteral("票据行数") + QChar(0));
    // A missing section, or one without keys, gives the default.
    EXPECT_EQ(get(QStringLiteral("Nowhere"), std::nullopt), QStringLiteral("DEF"));
    EXPECT_EQ(get(QStringLiteral("Bare"), std::nullopt), QStringLiteral("DEF"));
}

TEST_F(PrivateProfileTest, TheBufferSizeCutsInCodePageBytes)
{
    write("[S]\r\n"
          "abc=abcdef\r\n"
          "zh=" + text::toGbk(QStringLiteral("中文字")) + "\r\n"
          "long=" + QByteArray(1023, 'x') + "\r\n"
          "longer=" + QByteArray(1024, 'y') + "\r\n");
    const struct {
        const char *key;
        uint32_t size;
        QString expected;
        uint32_t count;
    } cases[] = {
        {"abc", 7, QStringLiteral("abcdef"), 6},
        {"abc", 6, QStringLiteral("abcde"), 5},
        {"abc", 1, QString(), 0},
        {"abc", 0, QString(), 0},
        {"zh", 7, QStringLiteral("中文字"), 6},
        {"zh", 6, QStringLiteral("中文"), 5},   // the third character does not fit whole
        {"zh", 5, QStringLiteral("中文"), 4},
        {"zh", 2, QString(), 1},
        {"long", 1024, QString(1023, QLatin1Char('x')), 1023},
        {"longer", 1024, QString(1023, QLatin1Char('y')), 1023},
    };
    for (const auto &c : cases) {
        uint32_t count = 99;
        EXPECT_EQ(get(QStringLiteral("S"), QString::fromLatin1(c.key), QString(), c.size, &count), c.expected)
            << c.key << " " << c.size;
        EXPECT_EQ(count, c.count) << c.key << " " << c.size;
    }
    // A cut key list ends with its cut name, and the count leaves the second
    // closing NUL out.
    uint32_t count = 0;
    EXPECT_EQ(get(QStringLiteral("S"), std::nullopt, QString(), 6, &count), QStringLiteral("abc") + QChar(0));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(get(QStringLiteral("S"), std::nullopt, QString(), 4, &count), QStringLiteral("ab"));
    EXPECT_EQ(count, 2u);
}

TEST_F(PrivateProfileTest, MissingOrEmptyFileNameGivesTheDefault)
{
    QString out;
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d"), out, 64,
                                      path(QStringLiteral("none.ini"))),
              1u);
    EXPECT_EQ(out, QStringLiteral("d"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d"), out, 64, QString()),
              1u);
    EXPECT_EQ(out, QStringLiteral("d"));
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), QString()));
    // A folder is no file.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d"), out, 64,
                                      dir_.path() + QLatin1Char('/')),
              1u);
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                                           dir_.path() + QLatin1Char('/')));
}

TEST_F(PrivateProfileTest, FilesAreInTheCodePageUnlessTheyAreUtf8)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    const struct {
        const char *name;
        QByteArray before;  // "<none>" for no file
        QString read;       // [S] K before the write
        QString value;      // written to [S] New
        QByteArray after;
        bool utf8;          // the file is read and written in UTF-8
    } cases[] = {
        {"code page that is no UTF-8", text::toGbk(QStringLiteral("[S]\r\nK=票据\r\n")), QStringLiteral("票据"),
         QStringLiteral("八"), text::toGbk(QStringLiteral("[S]\r\nK=票据\r\nNew=八\r\n")), false},
        // "职员" and "系统" in the code page are valid UTF-8 on their own; "票据"
        // in the same file is not, so the whole file is code-page text.
        {"code page names", text::toGbk(QStringLiteral("[职员]\r\n系统=票据\r\n[S]\r\nK=职员\r\n")),
         QStringLiteral("职员"), QStringLiteral("v"),
         text::toGbk(QStringLiteral("[职员]\r\n系统=票据\r\n[S]\r\nK=职员\r\nNew=v\r\n")), false},
        // The limit of telling the two apart: code-page text that is valid
        // UTF-8 as a whole ("专业") is taken for UTF-8, and stays it.
        {"code page that is valid UTF-8", text::toGbk(QStringLiteral("[S]\r\nK=专业\r\n")),
         QString::fromUtf8(text::toGbk(QStringLiteral("专业"))), QStringLiteral("系统"),
         text::toGbk(QStringLiteral("[S]\r\nK=专业\r\n")) + QStringLiteral("New=系统\r\n").toUtf8(), true},
        {"UTF-8 with the mark keeps it", bom + QStringLiteral("[S]\r\nK=专业\r\n").toUtf8(), QStringLiteral("专业"),
         QStringLiteral("系统"), bom + QStringLiteral("[S]\r\nK=专业\r\nNew=系统\r\n").toUtf8(), true},
        // As a Linux editor saves it: UTF-8 stays UTF-8 and gets no mark.
        {"UTF-8 without the mark", QStringLiteral("[S]\r\nK=票据\r\n").toUtf8(), QStringLiteral("票据"),
         QStringLiteral("系统"), QStringLiteral("[S]\r\nK=票据\r\nNew=系统\r\n").toUtf8(), true},
        {"all ASCII is in the code page", "[S]\r\nK=x\r\n", QStringLiteral("x"), QStringLiteral("票据"),
         "[S]\r\nK=x\r\n" + text::toGbk(QStringLiteral("New=票据\r\n")), false},
        {"new file is in the code page", "<none>", QStringLiteral("DEF"), QStringLiteral("票据"),
         text::toGbk(QStringLiteral("[S]\r\nNew=票据\r\n")), false},
        // Unless its code-page bytes would read as UTF-8: then the file is
        // written in UTF-8 with a mark, so that it reads back as written.
        {"all ASCII that would pass as UTF-8", "[S]\r\nK=x\r\n", QStringLiteral("x"), QStringLiteral("专业"),
         bom + QStringLiteral("[S]\r\nK=x\r\nNew=专业\r\n").toUtf8(), true},
        {"new file that would pass as UTF-8", "<none>", QStringLiteral("DEF"), QStringLiteral("值"),
         bom + QStringLiteral("[S]\r\nNew=值\r\n").toUtf8(), true},
        // A character the code page lacks is written as "?", as the narrow
        // write function does; a UTF-8 file holds it.
        {"code page lacks the character", "[S]\r\n", QStringLiteral("DEF"), QStringLiteral("a\U0001F600b"),
         "[S]\r\nNew=a?b\r\n", false},
        {"UTF-8 holds the character", bom + "[S]\r\n", QStringLiteral("DEF"), QStringLiteral("a\U0001F600b"),
         bom + "[S]\r\nNew=a\xF0\x9F\x98\x80" "b\r\n", true},
        {"UTF-8 without the mark holds the character", QStringLiteral("[S]\r\nK=八\r\n").toUtf8(),
         QStringLiteral("八"), QStringLiteral("a\U0001F600b"),
         QStringLiteral("[S]\r\nK=八\r\nNew=a\U0001F600b\r\n").toUtf8(), true},
        // Bytes that are no character stay as they were in lines not written.
        {"bad bytes elsewhere stay", QByteArray("; \xFF\x81\r\n[S]\r\nK=\x81\r\n"), QStringLiteral("?"),
         QStringLiteral("v"), QByteArray("; \xFF\x81\r\n[S]\r\nK=\x81\r\nNew=v\r\n"), false},
        // A file cut inside its only UTF-8 character shows too little of
        // UTF-8 to be taken for it: code page.
        {"cut UTF-8 is code page", QByteArray("[S]\r\nK=\xE7\xA5"), text::fromGbk("\xE7\xA5"),
         QStringLiteral("八"), QByteArray("[S]\r\nK=\xE7\xA5\r\n") + text::toGbk(QStringLiteral("New=八\r\n")),
         false},
    };
    for (const auto &c : cases) {
        QFile::remove(path());
        if (c.before != "<none>")
            write(c.before);
        EXPECT_EQ(get(QStringLiteral("S"), QStringLiteral("K")), c.read) << c.name;
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("New"), c.value, path())) << c.name;
        EXPECT_EQ(read(), c.after) << c.name;
        EXPECT_EQ(get(QStringLiteral("S"), QStringLiteral("New")), c.utf8 ? c.value : text::throughGbk(c.value))
            << c.name;
    }
    // In a code-page file a name the code page lacks is the name the narrow
    // functions see: both sides meet at "?".
    write("[S]\r\n");
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("\U0001F600"), QStringLiteral("1"), path()));
    EXPECT_EQ(read(), QByteArray("[S]\r\n?=1\r\n"));
    EXPECT_EQ(get(QStringLiteral("S"), QStringLiteral("\U0001F600")), QStringLiteral("1"));
}

// The same settings file saved by a Linux editor (UTF-8, no mark, LF) and by
// the product (code page): names in Chinese are found in both, and a write
// leaves each file in its own encoding, every other byte as it was.
TEST_F(PrivateProfileTest, ChineseNamesAreFoundInEitherEncodingAndWritesKeepIt)
{
    const QString before = QStringLiteral("; 报表设置\n[票据打印]\n纸张=A4\n边距 = 10\n[系统]\n名称=澄屿\n");
    const QString after =
        QStringLiteral("; 报表设置\n[票据打印]\n纸张=B5\n边距 = 10\n方向=横向\n[系统]\n名称=澄屿\n");
    const struct {
        const char *name;
        QByteArray (*encode)(const QString &);
    } encodings[] = {
        {"UTF-8", [](const QString &s) { return s.toUtf8(); }},
        {"code page", [](const QString &s) { return text::toGbk(s); }},
    };
    const QString section = QStringLiteral("票据打印");
    for (const auto &e : encodings) {
        write(e.encode(before));
        EXPECT_EQ(get(section, QStringLiteral("纸张")), QStringLiteral("A4")) << e.name;
        EXPECT_EQ(get(section, QStringLiteral("边距")), QStringLiteral("10")) << e.name;
        EXPECT_EQ(get(QStringLiteral("系统"), QStringLiteral("名称")), QStringLiteral("澄屿")) << e.name;
        EXPECT_EQ(get(section, std::nullopt), QStringLiteral("纸张%1边距%1").arg(QChar(0))) << e.name;

        ASSERT_TRUE(WritePrivateProfileString(section, QStringLiteral("纸张"), QStringLiteral("B5"), path())) << e.name;
        ASSERT_TRUE(WritePrivateProfileString(section, QStringLiteral("方向"), QStringLiteral("横向"), path())) << e.name;
        EXPECT_EQ(read(), e.encode(after)) << e.name;
        EXPECT_EQ(get(section, QStringLiteral("纸张")), QStringLiteral("B5")) << e.name;
        EXPECT_EQ(get(section, QStringLiteral("方向")), QStringLiteral("横向")) << e.name;
    }
}

// A file saved in UTF-16 with its mark is read in UTF-16 and written in it:
// lines the write makes are UTF-16 with the file's line end, every other
// byte stays.
TEST_F(PrivateProfileTest, Utf16FilesWithTheirMarkStayUtf16)
{
    const auto le = [](const char16_t *s) {
        return QByteArray(QStringEncoder(QStringConverter::Utf16LE)(QString::fromUtf16(s)));
    };
    const auto be = [](const char16_t *s) {
        return QByteArray(QStringEncoder(QStringConverter::Utf16BE)(QString::fromUtf16(s)));
    };
    const QByteArray leMark("\xFF\xFE"), beMark("\xFE\xFF");
    const struct {
        const char *name;
        QByteArray before;
        QByteArray after;  // once 票据=新 is written to [设置] and k=v to [Z]
    } cases[] = {
        {"LE, CR LF", leMark + le(u"[设置]\r\n票据 = 旧\r\n"), leMark + le(u"[设置]\r\n票据=新\r\n[Z]\r\nk=v\r\n")},
        {"BE, LF", beMark + be(u"[设置]\n票据=旧\n"), beMark + be(u"[设置]\n票据=新\n[Z]\nk=v\n")},
        {"LE, last line without a line end", leMark + le(u"; 注\r\n[设置]\r\n票据=旧"),
         leMark + le(u"; 注\r\n[设置]\r\n票据=新\r\n[Z]\r\nk=v\r\n")},
        {"LE, the mark alone", leMark, leMark + le(u"[设置]\r\n票据=新\r\n[Z]\r\nk=v\r\n")},
    };
    for (const auto &c : cases) {
        write(c.before);
        const QString old = c.before.size() > 2 ? QStringLiteral("旧") : QStringLiteral("DEF");
        EXPECT_EQ(get(QStringLiteral("设置"), QStringLiteral("票据")), old) << c.name;
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("设置"), QStringLiteral("票据"), QStringLiteral("新"), path()));
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Z"), QStringLiteral("k"), QStringLiteral("v"), path()));
        EXPECT_EQ(read().toHex(' '), c.after.toHex(' ')) << c.name;
        EXPECT_EQ(get(QStringLiteral("设置"), QStringLiteral("票据")), QStringLiteral("新")) << c.name;
        EXPECT_EQ(get(QStringLiteral("z"), QStringLiteral("K")), QStringLiteral("v")) << c.name;
    }
    // Half a code unit at the end of a damaged file stays at its end.
    write(leMark + le(u"[A]\r\nx=1") + "y");
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Z"), QStringLiteral("k"), QStringLiteral("v"), path()));
    EXPECT_EQ(read().toHex(' '), (leMark + le(u"[A]\r\nx=1\r\n[Z]\r\nk=v\r\n") + "y").toHex(' '));
    EXPECT_EQ(get(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(get(QStringLiteral("Z"), QStringLiteral("k")), QStringLiteral("v"));
}

// Code-page files whose names happen to be valid UTF-8, UTF-8 files with a
// cut last character, UTF-8 with and without its mark, UTF-16, plain code
// page: a Chinese write, an ASCII write, the delete of the key and of its
// section each read back, leave every other key as it read, and leave the
// file in one encoding (the code-page file that would otherwise read as UTF-8
// becomes UTF-8 with a mark).
TEST_F(PrivateProfileTest, WritesNeverChangeHowTheOtherLinesRead)
{
    profiletest::Profile p = profiletest::onDisk(path());
    p.read = [&](const QString &section, const QString &key) { return get(section, key, QStringLiteral("<none>")); };
    profiletest::checkEveryKindAndWrite(p);
}

// What decides a file without a mark: valid UTF-8 is UTF-8; a file with a
// damaged character stays UTF-8 while its valid sequences of three or four
// bytes (the Chinese characters) outnumber the bytes outside any sequence;
// everything else is code page.
TEST_F(PrivateProfileTest, AFileIsDecidedByTheEvidenceOfItsBytes)
{
    const QByteArray cut = QStringLiteral("[打印]\r\n字体=宋体\r\n名称=销售日").toUtf8();
    const struct {
        const char *name;
        QByteArray bytes;
        const char *section, *key;
        QString value;
    } cases[] = {
        {"last character cut by a byte", cut + "\xE6\x8A", "打印", "名称", QString::fromUtf8("销售日\xE6\x8A")},
        {"last character cut to its lead byte", cut + "\xE6", "打印", "字体", QStringLiteral("宋体")},
        {"a damaged character inside",
         QStringLiteral("[打印]\r\n字体=宋").toUtf8() + "\xE4\xBD" + QStringLiteral("\r\n名称=销售日报\r\n").toUtf8(),
         "打印", "名称", QStringLiteral("销售日报")},
        // Code page whose characters are mostly valid UTF-8: the one that is
        // not decides, as two stray bytes outweigh no longer sequence.
        {"code page, UTF-8-like", text::toGbk(QStringLiteral("[陆路]\r\n路=陆卢鲁录露\r\n字体=中\r\n")), "陆路", "路",
         QStringLiteral("陆卢鲁录露")},
        // One character and a cut one: all the file holds is UTF-8 but for
        // the cut at its end.
        {"one character and a cut one", QStringLiteral("[S]\r\nK=宋").toUtf8() + "\xE4\xBD", "S", "K",
         QString::fromUtf8(QStringLiteral("宋").toUtf8() + "\xE4\xBD")},
        // The same cut followed by a line ending is damage, not a cut end,
        // and one character does not outweigh it.
        {"one character, a cut one and a line end", QStringLiteral("[S]\r\nK=宋").toUtf8() + "\xE4\xBD\r\n", "S",
         "K", text::fromGbk(QStringLiteral("宋").toUtf8() + "\xE4\xBD")},
    };
    for (const auto &c : cases) {
        write(c.bytes);
        EXPECT_EQ(get(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.value) << c.name;
    }
}

// A file whose last character the end cuts short, to its lead byte or to
// part of its continuation bytes, is decided by the bytes before the cut:
// a small UTF-8 file stays UTF-8 (one character outweighs no stray byte),
// a code-page file stays code page. A write then keeps the file in one
// encoding: the cut bytes become a damaged line inside, and where the file's
// own characters no longer outweigh that damage, the write marks it UTF-8.
TEST_F(PrivateProfileTest, ACharacterCutByTheEndOfTheFileDecidesNothing)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray xin = QStringLiteral("鑫").toUtf8();  // E9 91 AB
    const struct {
        const char *name;
        QByteArray before;
        QString read;   // [s] k
        QString value;  // written to [s] k2
        QByteArray after;
    } cases[] = {
        {"UTF-8 cut after a lead byte", "[s]\nk=" + xin + "\n\xE4", QStringLiteral("鑫"), QStringLiteral("货品"),
         "[s]\nk=" + xin + "\n\xE4\n" + QStringLiteral("k2=货品\n").toUtf8()},
        {"UTF-8 cut after two of three bytes", "[s]\nk=" + xin + "\n\xE4\xB8", QStringLiteral("鑫"),
         QStringLiteral("货品"), "[s]\nk=" + xin + "\n\xE4\xB8\n" + QStringLiteral("k2=货品\n").toUtf8()},
        // An ASCII line would leave one character against one stray byte:
        // the file takes the mark instead of turning code page.
        {"UTF-8 cut, an ASCII write", "[s]\nk=" + xin + "\n\xE4", QStringLiteral("鑫"), QStringLiteral("v"),
         bom + "[s]\nk=" + xin + "\n\xE4\nk2=v\n"},
        // 货 is BB F5 in the code page, 品 C6 B7; the last byte leads 鑫 (F6 CE).
        {"code page cut after a lead byte", text::toGbk(QStringLiteral("[s]\nk=货品\n")) + "\xF6",
         QStringLiteral("货品"), QStringLiteral("鑫"),
         text::toGbk(QStringLiteral("[s]\nk=货品\n")) + "\xF6\n" + text::toGbk(QStringLiteral("k2=鑫\n"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.before);
        EXPECT_EQ(get(QStringLiteral("s"), QStringLiteral("k")), c.read);
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("s"), QStringLiteral("k2"), c.value, path()));
        EXPECT_EQ(read().toHex(' '), c.after.toHex(' '));
        EXPECT_EQ(get(QStringLiteral("s"), QStringLiteral("k")), c.read);
        EXPECT_EQ(get(QStringLiteral("s"), QStringLiteral("k2")), c.value);
    }
}

// Random settings files of each kind (a fixed seed), each taking random
// writes: after every write each key reads what the writes so far made of
// it, and the file is its text in one encoding. The files are bytes in
// memory, through the engine the functions run on disk, so that a few
// hundred of each kind take well under a second.
TEST(PrivateProfileInMemory, RandomFilesOfEveryKindLoseNoValue)
{
    // Chinese characters of the code page: those whose two bytes are valid
    // UTF-8 as well, those that begin a longer sequence with the next one,
    // and the rest.
    QString likeUtf8, chains, others;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            QByteArray pair;
            pair.append(char(lead)).append(char(trail));
            const QString c = text::fromGbk(pair);
            if (c.size() != 1 || text::toGbk(c) != pair)
                continue;
            if (text::isValidUtf8(pair))
                likeUtf8 += c;
            else if ((lead >= 0xE0 && lead <= 0xEF && trail <= 0xBF) || (lead >= 0xB0 && lead <= 0xBF))
                chains += c;
            else
                others += c;
        }
    }
    const QString all = likeUtf8 + chains + others;
    ASSERT_GT(likeUtf8.size(), 800);

    std::mt19937 random(20260557);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const auto word = [&](const QString &pool, int most) {
        QString w;
        for (int n = 1 + pick(most); n > 0; --n)
            w += pool.at(pick(int(pool.size())));
        return w;
    };

    struct Section {
        QString name;
        QList<std::pair<QString, QString>> keys;
    };
    struct Kind {
        const char *name;
        QByteArray (*encode)(const QStringList &);
        bool codePage;
        QString pool;   // characters of names and values
        bool cutLast;   // the last section ends in a cut character and is never written
    };
    const Kind kinds[] = {
        // Every character but one valid UTF-8, as in the files that lost
        // their values: a write to that one key must not change the others.
        {"code page, UTF-8-like names", profiletest::gbk, true, likeUtf8, false},
        // Characters whose bytes form longer UTF-8 sequences with the next.
        {"code page, sequences across characters", profiletest::gbk, true, likeUtf8 + chains, false},
        {"plain code page", profiletest::gbk, true, all, false},
        {"UTF-8, last character cut", profiletest::utf8Cut, false, all, true},
        {"UTF-8 without a mark", profiletest::utf8, false, all + QStringLiteral("éß×°"), false},
        {"UTF-8 with a mark", profiletest::utf8Marked, false, all, false},
        {"UTF-16 with a mark", profiletest::utf16Marked, false, all, false},
    };
    for (const Kind &kind : kinds) {
        int converted = 0;
        for (int round = 0; round < 300; ++round) {
            QList<Section> sections;
            int serial = 0;
            for (int s = 1 + pick(3); s > 0; --s) {
                Section section{word(kind.pool, 3) + QString::number(++serial), {}};
                for (int k = 1 + pick(3); k > 0; --k)
                    section.keys.append({word(kind.pool, 3) + QString::number(++serial),
                                         word(kind.pool + QStringLiteral("ab1"), 5)});
                sections.append(section);
            }
            if (kind.cutLast)
                sections.append({QStringLiteral("尾"), {{QStringLiteral("备注"), word(kind.pool, 4) + QChar(0xFFFD)}}});
            const auto linesOf = [&] {
                QStringList lines;
                for (const Section &s : sections) {
                    lines.append(QLatin1Char('[') + s.name + QLatin1Char(']'));
                    for (const auto &[k, v] : s.keys)
                        lines.append(k + QLatin1Char('=') + v);
                }
                return lines;
            };
            // The code-page file starts as one that reads as written: some
            // character of it is no UTF-8 (else it is the limit the README
            // states, not a write's doing).
            QByteArray bytes = kind.encode(linesOf());
            if (kind.codePage && text::isValidUtf8(bytes)) {
                sections.first().keys.first().second += others.at(pick(int(others.size())));
                bytes = kind.encode(linesOf());
            }
            QByteArray file = bytes;
            // The damaged value reads as its intact characters and a
            // replacement for each stray byte, before and after every write.
            const QString damaged = kind.cutLast ? win32::profileStringIn(file, QStringLiteral("尾"), QStringLiteral("备注"), QString()) : QString();
            if (kind.cutLast) {
                ASSERT_EQ(damaged.left(damaged.indexOf(QChar(0xFFFD))), sections.last().keys.first().second.chopped(1));
            }
            // How the file is held: its own encoding, the code page (a file
            // without a mark that became all ASCII), or UTF-8 with a mark
            // once a write converted it.
            using Form = std::function<QByteArray(const QStringList &)>;
            Form form = kind.codePage ? profiletest::gbk : kind.encode;
            bool codePage = kind.codePage;
            bool marked = kind.encode == profiletest::utf8Marked || kind.encode == profiletest::utf16Marked;
            // A code-page file holds what the code page can.
            const auto narrow = [&](const QString &s) { return codePage ? text::throughGbk(s) : s; };

            for (int w = 0; w < 4; ++w) {
                const qsizetype writable = sections.size() - (kind.cutLast ? 1 : 0);
                int op = writable == 0 ? 4 : pick(kind.cutLast ? 4 : 5);
                if (op == 3 && kind.cutLast && writable == 1)
                    op = 0;
                std::optional<QString> key, value;
                QString sectionName;
                if (op == 4) {  // a new section, at the end
                    sections.append({narrow(word(kind.pool, 3) + QString::number(++serial)), {}});
                    sections.last().keys.append({narrow(word(kind.pool, 3) + QString::number(++serial)),
                                                 narrow(word(kind.pool, 4))});
                    sectionName = sections.last().name;
                    key = sections.last().keys.last().first;
                    value = sections.last().keys.last().second;
                } else {
                    Section &s = sections[pick(int(writable))];
                    sectionName = s.name;
                    if (op == 3) {  // delete the section
                        sections.removeIf([&](const Section &x) { return x.name == sectionName; });
                    } else if (s.keys.isEmpty() || op == 2) {  // a new key
                        s.keys.append({narrow(word(kind.pool, 3) + QString::number(++serial)),
                                       pick(2) ? narrow(word(kind.pool, 4)) : QStringLiteral("abc")});
                        key = s.keys.last().first;
                        value = s.keys.last().second;
                    } else {
                        const int at = pick(int(s.keys.size()));
                        key = s.keys.at(at).first;
                        if (op == 0) {  // replace, in Chinese or ASCII
                            value = pick(2) ? narrow(word(kind.pool, 4)) : QStringLiteral("x%1").arg(w);
                            s.keys[at].second = *value;
                        } else {  // delete the key
                            s.keys.removeAt(at);
                        }
                    }
                }
                const std::string where = std::string(kind.name) + " #" + std::to_string(round) + "." + std::to_string(w);
                const std::optional<QByteArray> written = win32::profileBytesAfterWrite(file, sectionName, key, value);
                ASSERT_TRUE(written) << where;
                file = *written;

                const QStringList lines = linesOf();
                const QByteArray &after = file;
                // A conversion writes a code-page file's lines in UTF-8, and
                // keeps the bytes of a UTF-8 file's lines.
                const Form convertedForm =
                    codePage ? Form(profiletest::utf8Marked)
                             : Form([form](const QStringList &l) { return "\xEF\xBB\xBF" + form(l); });
                if (!marked && after != form(lines) && after == convertedForm(lines)) {
                    form = convertedForm;
                    codePage = false;
                    marked = true;
                    ++converted;
                }
                ASSERT_EQ(after.toHex(' '), form(lines).toHex(' ')) << where;
                for (const Section &s : sections)
                    for (const auto &[k, v] : s.keys)
                        ASSERT_EQ(win32::profileStringIn(file, s.name, k, QStringLiteral("<none>")),
                                  v.endsWith(QChar(0xFFFD)) ? damaged : v)
                            << where;
                if (key && !value) {
                    ASSERT_EQ(win32::profileStringIn(file, sectionName, *key, QStringLiteral("<none>")),
                              QStringLiteral("<none>"))
                        << where;
                }
                // A file without a mark that holds nothing but ASCII reads alike
                // in either encoding and is the code page's from now on.
                if (!marked && std::all_of(after.begin(), after.end(), [](char c) { return uchar(c) < 0x80; })) {
                    form = profiletest::gbk;
                    codePage = true;
                }
            }
        }
        // The code page whose names are UTF-8-like is where writes convert;
        // a file with a mark never does.
        if (QByteArrayView(kind.name) == "code page, UTF-8-like names") {
            EXPECT_GT(converted, 50) << kind.name;
        }
        if (kind.encode == profiletest::utf8Marked || kind.encode == profiletest::utf16Marked) {
            EXPECT_EQ(converted, 0) << kind.name;
        }
    }
}

// The lines a write leaves are kept for the reads and writes after it, so
// that a file is not parsed again after each write of this process. Files of
// every encoding with every line end, damaged characters, comments, twins of
// names and lines before the first section take random writes; after each,
// the kept lines read every name and list every section as the bytes parsed
// afresh do, and the next write leaves the same bytes as a write to them.
TEST(PrivateProfileInMemory, LinesKeptAfterAWriteReadAndWriteAsTheBytesParsedAfresh)
{
    std::mt19937 random(79);
    const auto pick = [&](size_t n) { return size_t(random() % uint32_t(n)); };
    const QStringList names = {QStringLiteral("A"), QStringLiteral("a"), QStringLiteral(" A\t"), QStringLiteral("票据"),
                               QStringLiteral("陆路"), QStringLiteral("值"), QStringLiteral("Key"), QStringLiteral("KEY"),
                               QStringLiteral("é"), QStringLiteral("😀"), QString()};
    const QStringList values = {QStringLiteral("1"), QStringLiteral("中文"), QStringLiteral("\"q\""),
                                QStringLiteral("  x  "), QString(), QStringLiteral("元"), QStringLiteral("é😀")};
    const char *const eols[] = {"\r\n", "\n", "\r", "\r\n"};
    // The encodings a file may be in, and the bytes of a damaged character.
    const auto encode = [&](const QString &text, int how) -> QByteArray {
        switch (how) {
        case 0: return text::toGbk(text);
        case 1: return text.toUtf8();
        case 2: return "\xEF\xBB\xBF" + text.toUtf8();
        case 3: return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
        default: return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text));
        }
    };
    int kept = 0, parsedAgain = 0;
    using Write = std::tuple<QString, std::optional<QString>, std::optional<QString>>;
    // Every read and the bytes of every write against the same on bytes
    // parsed afresh.
    const auto check = [&](const QByteArray &bytes, const std::vector<Write> &writes, const std::string &name) {
        win32::HeldProfile held(bytes);
        QByteArray plain = bytes;
        for (size_t w = 0; w < writes.size(); ++w) {
            const auto &[section, key, value] = writes[w];
            const std::string where = name + "." + std::to_string(w) + " " + plain.toHex(' ').toStdString();
            const std::optional<QByteArray> written = win32::profileBytesAfterWrite(plain, section, key, value);
            ASSERT_EQ(held.write(section, key, value), written.has_value()) << where;
            if (!written)
                continue;
            const bool changed = *written != plain;
            plain = *written;
            ASSERT_EQ(held.bytes().toHex(' '), plain.toHex(' ')) << where;
            if (changed)
                ++(held.keptLines() ? kept : parsedAgain);
            const win32::HeldProfile afresh(plain);
            for (const QString &s : names) {
                ASSERT_EQ(held.read(s, std::nullopt, QStringLiteral("<none>")),
                          afresh.read(s, std::nullopt, QStringLiteral("<none>")))
                    << where;
                for (const QString &k : names)
                    ASSERT_EQ(held.read(s, k, QStringLiteral("<none>")), afresh.read(s, k, QStringLiteral("<none>")))
                        << where;
            }
        }
    };
    // A CR that a deleted line kept from the LF of an empty line after it;
    // a UTF-8 file left all ASCII; a code-page file converted.
    const QString a = QStringLiteral("A"), k = QStringLiteral("Key");
    check("[A]\rKey=1\n\n", {{a, k, std::nullopt}, {a, QStringLiteral("值"), QStringLiteral("2")}}, "cr");
    check("[A]\r\nKey=\xC3\xA9\r\n", {{a, k, QStringLiteral("x")}, {a, k, QStringLiteral("😀")}}, "ascii");
    check(text::toGbk(QStringLiteral("[A]\r\nKey=中\r\n[陆路]\r\n")), {{a, k, QStringLiteral("值")}}, "converted");
    for (int round = 0; round < 1500; ++round) {
        const int how = int(pick(5));
        QString text;
        for (int n = int(pick(12)); n > 0; --n) {
            switch (pick(8)) {
            case 0: text += QLatin1Char('[') + names.at(pick(names.size())) + QLatin1Char(']'); break;
            case 1: text += QStringLiteral(";") + values.at(pick(values.size())); break;
            case 2: break;  // a blank line
            case 3: text += QStringLiteral("no key here"); break;
            default: text += names.at(pick(names.size())) + QLatin1Char('=') + values.at(pick(values.size()));
            }
            text += QLatin1String(eols[pick(4)]);
        }
        if (pick(3) == 0 && !text.isEmpty())
            text.chop(1);  // a last line without its end, or a CR LF cut to CR
        QByteArray bytes = encode(text, how);
        if (how < 2 && pick(4) == 0)
            bytes.insert(qsizetype(pick(size_t(bytes.size()) + 1)), pick(2) ? "\xE6\x8A" : "\xFF");
        if (how >= 3 && pick(4) == 0)
            bytes += '\x41';  // half a code unit at the end

        std::vector<Write> writes;
        for (int w = 0; w < 6; ++w) {
            std::optional<QString> key, value;
            const QString section = names.at(pick(names.size()));
            if (pick(8) != 0)
                key = names.at(pick(names.size()));
            if (key && pick(5) != 0)
                value = values.at(pick(values.size()));
            writes.emplace_back(section, key, value);
        }
        check(bytes, writes, "#" + std::to_string(round));
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Most writes keep the lines; a CR before an empty LF line parses the
    // file again.
    EXPECT_GT(kept, 5 * parsedAgain);
    EXPECT_GT(parsedAgain, 0);
}

// Sections and keys found through the indexes, after any writes, as a plain
// walk of the lines finds them: the first section of the name folded, in
// it the first key. Names that fold alike in several scripts, repeated
// sections and keys, comments, blanks around names.
TEST(PrivateProfileInMemory, SectionsAndKeysAreFoundAsAPlainWalkFindsThem)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x1A); };
    const auto trim = [&](const QString &t) {
        qsizetype b = 0, e = t.size();
        while (b < e && isBlank(t.at(b)))
            ++b;
        while (e > b && isBlank(t.at(e - 1)))
            --e;
        return t.mid(b, e - b);
    };
    // The walk over a UTF-8 file with its mark.
    const auto plainRead = [&](const QByteArray &bytes, const QString &section, const QString &key) {
        const QString ws = trim(section).toCaseFolded(), wk = trim(key).toCaseFolded();
        bool in = false;
        for (const QString &line : QString::fromUtf8(bytes.mid(3)).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            const QString t = trim(line);
            if (t.startsWith(QLatin1Char('[')) && t.lastIndexOf(QLatin1Char(']')) > 0) {
                if (in)
                    break;
                in = trim(t.mid(1, t.lastIndexOf(QLatin1Char(']')) - 1)).toCaseFolded() == ws;
            } else if (in && !t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))
                       && trim(t.left(t.indexOf(QLatin1Char('=')))).toCaseFolded() == wk) {
                return trim(t.mid(t.indexOf(QLatin1Char('=')) + 1));
            }
        }
        return QStringLiteral("<none>");
    };
    std::mt19937 random(83);
    const auto pick = [&](size_t n) { return size_t(random() % uint32_t(n)); };
    const QStringList names = {QStringLiteral("A"),  QStringLiteral("a"),  QStringLiteral(" A\t"), QStringLiteral("Ä"),
                               QStringLiteral("ä"),  QStringLiteral("票据"), QStringLiteral("Σ"),     QStringLiteral("ς"),
                               QStringLiteral("σ"), QStringLiteral("ß"),  QStringLiteral("ẞ"),     QStringLiteral("Key")};
    for (int round = 0; round < 400; ++round) {
        QString text;
        for (int n = int(pick(40)); n > 0; --n) {
            switch (pick(6)) {
            case 0: text += QLatin1Char('[') + names.at(pick(names.size())) + QLatin1Char(']'); break;
            case 1: text += QLatin1Char(';') + names.at(pick(names.size())) + QStringLiteral("=c"); break;
            default: text += names.at(pick(names.size())) + QStringLiteral("=%1").arg(n);
            }
            text += QLatin1String(pick(2) ? "\r\n" : "\n");
        }
        win32::HeldProfile held("\xEF\xBB\xBF" + text.toUtf8());
        for (int w = 0; w < 8; ++w) {
            for (const QString &s : names)
                for (const QString &k : names)
                    ASSERT_EQ(held.read(s, k, QStringLiteral("<none>")), plainRead(held.bytes(), s, k))
                        << round << "." << w << " " << held.bytes().toStdString();
            const QString s = names.at(pick(names.size()));
            switch (pick(6)) {
            case 0: held.write(s, std::nullopt, std::nullopt); break;
            case 1: held.write(s, names.at(pick(names.size())), std::nullopt); break;
            default: held.write(s, names.at(pick(names.size())), QStringLiteral("w%1").arg(w));
            }
        }
    }
}

TEST_F(PrivateProfileTest, LineEndsOfEveryKindAndUntouchedLinesStayAsTheyAre)
{
    const struct {
        const char *name;
        QByteArray before;
        const char *section;
        const char *key;
        std::optional<QString> value;
        QByteArray after;
    } cases[] = {
        {"CR alone ends a line", "[A]\rx=1\ry=2\r", "A", "z", QStringLiteral("3"), "[A]\rx=1\ry=2\rz=3\r"},
        {"CR alone, replace", "[A]\rx=1\ry=2\r", "A", "x", QStringLiteral("9"), "[A]\rx=9\ry=2\r"},
        {"repeated CRs are kept", "[A]\r\nnote\r\r\r\nx=1\r\n", "A", "x", QStringLiteral("2"),
         "[A]\r\nnote\r\r\r\nx=2\r\n"},
        {"repeated CRs before a new key", "[A]\r\nx=1\r\n; note\r\r\r\n", "A", "y", QStringLiteral("2"),
         "[A]\r\nx=1\r\ny=2\r\n; note\r\r\r\n"},
        {"mixed ends keep their own", "[A]\r\nx=1\ny=2\r[B]\r\n", "B", "k", QStringLiteral("v"),
         "[A]\r\nx=1\ny=2\r[B]\r\nk=v\r\n"},
        {"a replaced line keeps its end", "[A]\r\nx=1\ny=2\r\n", "A", "x", QStringLiteral("3"),
         "[A]\r\nx=3\ny=2\r\n"},
        {"blanks and spelling elsewhere stay", "[A]\r\n  x =  1 \t\r\n Y=2\r\n", "A", "y", QStringLiteral("3"),
         "[A]\r\n  x =  1 \t\r\nY=3\r\n"},
        {"delete keeps the neighbours' bytes", "[A]\rx=1\r\ny=2\n", "A", "x", std::nullopt, "[A]\ry=2\n"},
        {"end-of-file mark stays", "[A]\r\nx=1\r\n\x1A", "A", "x", QStringLiteral("2"), "[A]\r\nx=2\r\n\x1A"},
    };
    for (const auto &c : cases) {
        write(c.before);
        EXPECT_TRUE(WritePrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.value, path()))
            << c.name;
        EXPECT_EQ(read(), c.after) << c.name;
    }
    // Reading a CR-only file sees its lines.
    write("[A]\rx=1\ry=2\r[B]\rz=3\r");
    EXPECT_EQ(get(QStringLiteral("A"), QStringLiteral("y")), QStringLiteral("2"));
    EXPECT_EQ(get(QStringLiteral("B"), QStringLiteral("z")), QStringLiteral("3"));
    EXPECT_EQ(get(QStringLiteral("A"), std::nullopt), QStringLiteral("x") + QChar(0) + QStringLiteral("y") + QChar(0));
}

TEST_F(PrivateProfileTest, ProcessesWritingAtOnceKeepEveryWrite)
{
    constexpr int kProcesses = 10;
    constexpr int kKeys = 30;
    write("; shared by every process\r\n[Start]\r\nx=1\r\n");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                // Half the processes share one section, so writers meet in the
                // same lines as well as in the same file.
                const QString section = QStringLiteral("S%1").arg(p % 2 ? p : 0);
                if (!WritePrivateProfileString(section, QStringLiteral("p%1k%2").arg(p).arg(k),
                                               QStringLiteral("值%1").arg(k), path()))
                    ++failures;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int kept = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k)
            kept += get(QStringLiteral("S%1").arg(p % 2 ? p : 0), QStringLiteral("p%1k%2").arg(p).arg(k))
                == QStringLiteral("值%1").arg(k);
    EXPECT_EQ(kept, kProcesses * kKeys);
    // The code-page bytes of "值" pass as UTF-8, so the first write made the
    // file UTF-8 with a mark, as every later one found it.
    EXPECT_TRUE(read().startsWith("\xEF\xBB\xBF; shared by every process\r\n[Start]\r\nx=1\r\n"));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("test.ini")});
}

TEST_F(PrivateProfileTest, AWriteReplacesTheFileAndNeverCreatesOneToDelete)
{
    write("[A]\r\nx=1\r\n");
    // A reader that opened the file before the write keeps reading the whole
    // old file: the new one is written beside it and renamed over it.
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"), path()));
    EXPECT_EQ(before.readAll(), QByteArray("[A]\r\nx=1\r\n"));
    EXPECT_EQ(read(), QByteArray("[A]\r\nx=2\r\n"));

    QFile::remove(path());
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("x"), std::nullopt, path()));
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("A"), std::nullopt, std::nullopt, path()));
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST_F(PrivateProfileTest, WritesChangeOnlyWhatTheyName)
{
    const struct {
        const char *name;
        QByteArray before;  // "<none>" for no file
        const char *section;
        std::optional<QString> key;
        std::optional<QString> value;
        QByteArray after;
    } cases[] = {
        {"new file", "<none>", "S", QStringLiteral("k"), QStringLiteral("v"), "[S]\r\nk=v\r\n"},
        {"new section at the end", "[A]\r\nx=1\r\n", "B", QStringLiteral("k"), QStringLiteral("v"),
         "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"replace keeps the key's spelling", "; c\r\n[A]\r\nKey = old\r\n\r\n[B]\r\n", "a", QStringLiteral("KEY"),
         QStringLiteral("new"), "; c\r\n[A]\r\nKey=new\r\n\r\n[B]\r\n"},
        {"new key after the section's last key", "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n", "A",
         QStringLiteral("z"), QStringLiteral("3"), "[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
        {"empty value written", "[A]\r\nx=1\r\n", "A", QStringLiteral("x"), QStringLiteral(""), "[A]\r\nx=\r\n"},
        {"delete key", "[A]\r\nx=1\r\ny=2\r\n", "A", QStringLiteral("X"), std::nullopt, "[A]\r\ny=2\r\n"},
        {"delete missing key", "[A]\r\ny=2\r\n", "A", QStringLiteral("x"), std::nullopt, "[A]\r\ny=2\r\n"},
        {"delete section keeps the next one's comment",
         "[A]\r\nx=1\r\n; in A\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n", "a", std::nullopt, std::nullopt,
         "\r\n; about B\r\n[B]\r\nz=3\r\n"},
        {"delete missing section creates nothing", "<none>", "A", std::nullopt, std::nullopt, "<none>"},
        {"LF file stays LF", "[A]\nx=1\n", "A", QStringLiteral("y"), QStringLiteral("2"), "[A]\nx=1\ny=2\n"},
        {"last line without line end", "[A]\r\nx=1", "A", QStringLiteral("x"), QStringLiteral("2"), "[A]\r\nx=2\r\n"},
        {"value with blanks and quotes as given", "<none>", "S", QStringLiteral("k"), QStringLiteral(" \"q\" "),
         "[S]\r\nk= \"q\" \r\n"},
    };
    for (const auto &c : cases) {
        QFile::remove(path());
        if (c.before != "<none>")
            write(c.before);
        EXPECT_TRUE(WritePrivateProfileString(QString::fromUtf8(c.section), c.key, c.value, path())) << c.name;
        EXPECT_EQ(read(), c.after) << c.name;
    }
}

TEST_F(PrivateProfileTest, WritesThatWouldBreakTheFileAreRefused)
{
    const QByteArray before = "[A]\r\nx=1\r\n";
    const struct {
        const char *section;
        std::optional<QString> key;
        std::optional<QString> value;
    } cases[] = {
        {"A", QStringLiteral("a=b"), QStringLiteral("v")},
        {"A", QStringLiteral("k"), QStringLiteral("v\r\n[B]")},
        {"A", QStringLiteral("k\nz"), QStringLiteral("v")},
        {"A\n", QStringLiteral("k"), QStringLiteral("v")},
        {"A", QStringLiteral(""), QStringLiteral("v")},
        {"A", QStringLiteral("[B]"), QStringLiteral("v")},
        {"A", QStringLiteral(";k"), QStringLiteral("v")},
        {"", QStringLiteral("k"), QStringLiteral("v")},
        {"  ", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        write(before);
        EXPECT_FALSE(WritePrivateProfileString(QString::fromUtf8(c.section), c.key, c.value, path()))
            << c.section << "/" << c.key.value_or(QStringLiteral("<null>")).toStdString();
        EXPECT_EQ(read(), before);
    }
}

TEST_F(PrivateProfileTest, WriteThenReadGivesTheValueBack)
{
    const QString file = path(QStringLiteral("中文 目录.ini"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("报表"), QStringLiteral("标题"), QStringLiteral("销售日报"), file));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("报表"), QStringLiteral("份数"), QStringLiteral("12"), file));
    QString out;
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("报表"), QStringLiteral("标题"), QString(), out, 1024, file), 8u);
    EXPECT_EQ(out, QStringLiteral("销售日报"));
    GetPrivateProfileString(QStringLiteral("报表"), QStringLiteral("份数"), QString(), out, 1024, file);
    EXPECT_EQ(out, QStringLiteral("12"));
}

TEST_F(PrivateProfileTest, AnyBytesReadAndTakeAWriteThatKeepsThem)
{
    // Cut, damaged and binary files: every read gives a value, every write
    // succeeds, reads back, and leaves the bytes it does not touch alone.
    uint32_t seed = 777;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    const char alphabet[] = "[]=;\r\n \t\"'ab\x80\xD6\xD0\xFF\x1A\0";
    QList<QByteArray> files;
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        for (int i = static_cast<int>(next() % 200); i > 0; --i)
            bytes += alphabet[next() % (sizeof alphabet - 1)];
        files.append(bytes);
    }
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes;
        for (int i = static_cast<int>(next() % 400); i > 0; --i)
            bytes += static_cast<char>(next() & 0xFF);
        files.append(bytes);
    }
    const QByteArray sample = "\xEF\xBB\xBF[A]\r\nx = \"1\"\r\n[" + text::toGbk(QStringLiteral("票据")) + "]\ry=2\n";
    for (qsizetype cut = 0; cut <= sample.size(); ++cut)
        files.append(sample.left(cut));

    for (qsizetype round = 0; round < files.size(); ++round) {
        const QByteArray &bytes = files.at(round);
        write(bytes);
        get(QStringLiteral("a"), QStringLiteral("b"));
        get(QStringLiteral("a"), std::nullopt, QString(), 7);
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("fuzz-check"), QStringLiteral("key"), QStringLiteral("值"),
                                              path()))
            << round;
        EXPECT_EQ(get(QStringLiteral("fuzz-check"), QStringLiteral("key")), QStringLiteral("值")) << round;
        // The new section comes after the old bytes; at most a line end is
        // added to a last line that had none. Where the new line would make
        // the file read in another encoding, the file is UTF-8 with a mark:
        // the old lines as they read, in UTF-8 (code page) or as they were.
        const QByteArray after = read();
        const QByteArray mark = "\xEF\xBB\xBF";
        QByteArray old = bytes;
        if (after.startsWith(mark) && !bytes.startsWith(mark)) {
            const QByteArray converted = mark + text::fromGbk(bytes).toUtf8();
            old = after.startsWith(converted) ? converted : mark + bytes;
        }
        EXPECT_TRUE(after.startsWith(old)) << round;
        const QByteArray added = after.mid(old.size());
        EXPECT_TRUE(added.startsWith("[fuzz-check]") || added.startsWith("\r\n[fuzz-check]")
                    || added.startsWith("\n[fuzz-check]") || added.startsWith("\r[fuzz-check]"))
            << round << ": " << added.toStdString();
    }
}

// A host's settings file: the sections of all its reports and bills side by
// side, those of the report read here among them.
class HostSettingsFile : public ::testing::Test {
protected:
    enum Encoding { CodePage, Utf8, Utf8Marked };

    QString path(Encoding e = CodePage) const
    {
        return dir_ + QStringLiteral("/host%1.ini").arg(int(e));
    }

    static QString sectionText(const QString &name, int serial)
    {
        return QStringLiteral("[%1]\r\n标题=%1的标题\r\n纸张大小=9\r\n上边距=%2\r\n打印机=票据打印机\r\n"
                              "表列名称=品名,数量,金额\r\n显示标题=True\r\n")
            .arg(name)
            .arg(1000 + serial);
    }

    // `others` reports' sections, half before the report's own and half
    // after, in the encoding.
    static QByteArray hostFile(int others, Encoding e)
    {
        QString before, after;
        for (int k = 1; k <= others; ++k)
            (k % 2 ? before : after) +=
                sectionText(QStringLiteral("报表%1").arg(k), k) + sectionText(QStringLiteral("报表%1Default").arg(k), k);
        const QString own = sectionText(QStringLiteral("日报"), 0) + sectionText(QStringLiteral("日报Default"), 1) +
                            QStringLiteral("; 票据\r\n") + sectionText(QStringLiteral("销售单"), 2);
        const QString text = before + own + after;
        switch (e) {
        case CodePage: return text::toGbk(text);
        case Utf8: return text.toUtf8();
        case Utf8Marked: return "\xEF\xBB\xBF" + text.toUtf8();
        }
        return QByteArray();
    }

    static QByteArray encoded(const QString &s, Encoding e) { return e == CodePage ? text::toGbk(s) : s.toUtf8(); }

    // Every key of the report's sections, of the sections before and after
    // them and of none, and every section's list of keys, read through the
    // functions as the file's bytes parsed afresh read.
    void expectReadsAsParsedAfresh(Encoding e, const std::string &where) const
    {
        const QByteArray bytes = qebtest::fileBytes(path(e));
        const QStringList sections = {QStringLiteral("日报"), QStringLiteral("日报default"), QStringLiteral("销售单"),
                                      QStringLiteral("报表1"), QStringLiteral("报表2Default"), QStringLiteral("无此节")};
        const QStringList keys = {QStringLiteral("标题"), QStringLiteral("纸张大小"), QStringLiteral("上边距"),
                                  QStringLiteral("打印机"), QStringLiteral("表列名称"), QStringLiteral("显示标题"),
                                  QStringLiteral("新键"), QStringLiteral("无此键")};
        for (const QString &s : sections) {
            QString got;
            GetPrivateProfileString(s, std::nullopt, QStringLiteral("<none>"), got, 4096, path(e));
            EXPECT_EQ(got, win32::profileStringIn(bytes, s, std::nullopt, QStringLiteral("<none>"))) << where;
            for (const QString &k : keys) {
                GetPrivateProfileString(s, k, QStringLiteral("<none>"), got, 4096, path(e));
                EXPECT_EQ(got, win32::profileStringIn(bytes, s, k, QStringLiteral("<none>"))) << where;
            }
        }
    }

    QString get(Encoding e, const QString &section, const QString &key) const
    {
        QString got;
        GetPrivateProfileString(section, key, QStringLiteral("<none>"), got, 4096, path(e));
        return got;
    }

    // The file with its own section's line changed to another of the same size.
    QByteArray changed(Encoding e, const QString &from, const QString &to) const
    {
        QByteArray bytes = qebtest::fileBytes(path(e));
        const qsizetype own = bytes.indexOf(encoded(QStringLiteral("[日报]"), e));
        const qsizetype at = bytes.indexOf(encoded(from, e), own);
        EXPECT_TRUE(own >= 0 && at >= 0);
        EXPECT_EQ(encoded(from, e).size(), encoded(to, e).size());
        return bytes.replace(at, encoded(from, e).size(), encoded(to, e));
    }

    const QString dir_ = qebtest::freshTestFolder(
        QStringLiteral("host-settings/") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(HostSettingsFile, ReadsFollowEveryChangeOfTheFileInEitherEncoding)
{
    for (const Encoding e : {CodePage, Utf8, Utf8Marked}) {
        const std::string name = std::to_string(int(e));
        ASSERT_TRUE(qebtest::writeFileBytes(path(e), hostFile(12, e)));
        expectReadsAsParsedAfresh(e, name + " as written");
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("上边距")), QStringLiteral("1000"));

        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("日报"), QStringLiteral("标题"), QStringLiteral("新的标题"), path(e)));
        expectReadsAsParsedAfresh(e, name + " after a write of ours");
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("标题")), QStringLiteral("新的标题"));

        ASSERT_TRUE(qebtest::overwriteFromAnotherProcess(path(e), changed(e, QStringLiteral("纸张大小=9"), QStringLiteral("纸张大小=8"))));
        expectReadsAsParsedAfresh(e, name + " after another process's write in place");
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("纸张大小")), QStringLiteral("8"));

        const QString next = path(e) + QStringLiteral(".new");
        ASSERT_TRUE(qebtest::writeFileBytes(next, changed(e, QStringLiteral("上边距=1000"), QStringLiteral("上边距=1001"))));
        ASSERT_TRUE(QFile::remove(path(e)) && QFile::rename(next, path(e)));
        expectReadsAsParsedAfresh(e, name + " after a new file");
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("上边距")), QStringLiteral("1001"));

        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("日报"), QStringLiteral("打印机"), std::nullopt, path(e)));
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("报表1"), std::nullopt, std::nullopt, path(e)));
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("销售单"), QStringLiteral("新键"), QStringLiteral("值"), path(e)));
        expectReadsAsParsedAfresh(e, name + " after writes of ours");

        ASSERT_TRUE(QFile::remove(path(e)));
        expectReadsAsParsedAfresh(e, name + " removed");
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("标题")), QStringLiteral("<none>"));
        ASSERT_TRUE(qebtest::writeFileBytes(path(e), hostFile(3, e)));
        expectReadsAsParsedAfresh(e, name + " made again");
    }
}

// Read once the file settled, then written in place by another process with
// bytes of the same size: the next read finds the new value.
TEST_F(HostSettingsFile, AWriteInPlaceByAnotherProcessIsReadNextTimeAlsoOnceTheFileSettled)
{
    for (const Encoding e : {CodePage, Utf8, Utf8Marked})
        ASSERT_TRUE(qebtest::writeFileBytes(path(e), hostFile(12, e)));
    qebtest::waitUntilSettled(path(Utf8Marked));
    for (const Encoding e : {CodePage, Utf8, Utf8Marked}) {
        const std::string name = std::to_string(int(e));
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("纸张大小")), QStringLiteral("9"));
        ASSERT_TRUE(qebtest::overwriteFromAnotherProcess(path(e), changed(e, QStringLiteral("纸张大小=9"), QStringLiteral("纸张大小=5"))));
        EXPECT_EQ(get(e, QStringLiteral("日报"), QStringLiteral("纸张大小")), QStringLiteral("5")) << name;
        expectReadsAsParsedAfresh(e, name);
    }
}

// Reading every key of a host's file costs what the file is, once: the
// file is parsed once, not once a key. The files are made before and left
// to settle, as a host's file is between its changes.
TEST_F(HostSettingsFile, ReadingEveryKeyOfAHostsFileIsLinearInTheFile)
{
    constexpr long long kSections = 150;
    for (long long n = kSections; n <= 16 * kSections; n *= 4)
        ASSERT_TRUE(qebtest::writeFileBytes(dir_ + QStringLiteral("/n%1.ini").arg(n), hostFile(int(n), CodePage)));
    qebtest::waitUntilSettled(dir_ + QStringLiteral("/n%1.ini").arg(16 * kSections));
    const QStringList keys = {QStringLiteral("标题"), QStringLiteral("纸张大小"), QStringLiteral("上边距"),
                              QStringLiteral("表列名称")};
    const qebtest::Growth g = qebtest::measureGrowth(
        "settings file: every key of n reports' sections",
        qebtest::forkedGrowth<long long>([](long long n) { return n; },
                                         [&](const long long &n) {
                                             const QString file = dir_ + QStringLiteral("/n%1.ini").arg(n);
                                             QString got;
                                             for (int round = 0; round < 4; ++round)
                                                 for (long long k = 1; k <= n; ++k)
                                                     for (const QString &key : keys)
                                                         GetPrivateProfileString(QStringLiteral("报表%1").arg(k), key,
                                                                                 QString(), got, 4096, file);
                                         }),
        kSections, qebtest::GrowthOptions{.maxN = kSections, .maxSize = 16 * kSections});
    EXPECT_TRUE(g.ok) << g.report;
}

// A host's file written again at the same size with its modification time
// put back (`cp -p`, `rsync -t`) once it settled: the next read finds the
// new value, and a write of another key keeps it.
TEST_F(HostSettingsFile, AFileWrittenWithItsModificationTimePutBackIsReadAgain)
{
    ASSERT_TRUE(qebtest::writeFileBytes(path(Utf8), hostFile(12, Utf8)));
    qebtest::waitUntilSettled(path(Utf8));
    EXPECT_EQ(get(Utf8, QStringLiteral("日报"), QStringLiteral("纸张大小")), QStringLiteral("9"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path(Utf8)).constData(), &before), 0);
    ASSERT_TRUE(qebtest::overwriteFromAnotherProcess(path(Utf8), changed(Utf8, QStringLiteral("纸张大小=9"), QStringLiteral("纸张大小=5"))));
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(Utf8)).constData(), times, 0), 0);
    EXPECT_EQ(get(Utf8, QStringLiteral("日报"), QStringLiteral("纸张大小")), QStringLiteral("5"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("日报"), QStringLiteral("标题"), QStringLiteral("新的标题"), path(Utf8)));
    EXPECT_TRUE(qebtest::fileBytes(path(Utf8)).contains(QStringLiteral("纸张大小=5").toUtf8()));
    expectReadsAsParsedAfresh(Utf8, "after the write");
}

// The keys of one section of a settings file, each read once: every key
// found through its section's index, not by a walk of the section. The
// files are made before and left to settle.
TEST_F(HostSettingsFile, ReadingEveryKeyOfOneLargeSectionIsLinear)
{
    constexpr long long kKeys = 2000;
    const auto file = [&](long long n) { return dir_ + QStringLiteral("/keys%1.ini").arg(n); };
    for (long long n = kKeys; n <= 16 * kKeys; n *= 4) {
        QString text = QStringLiteral("[报表]\r\n");
        for (long long k = 0; k < n; ++k)
            text += QStringLiteral("列%1宽度=%1\r\n").arg(k);
        ASSERT_TRUE(qebtest::writeFileBytes(file(n), text::toGbk(text)));
    }
    qebtest::waitUntilSettled(file(16 * kKeys));
    const qebtest::Growth g = qebtest::measureGrowth(
        "settings file: every key of one section of n keys",
        qebtest::forkedGrowth<long long>([](long long n) { return n; },
                                         [&](const long long &n) {
                                             QString got;
                                             for (long long k = 0; k < n; ++k) {
                                                 GetPrivateProfileString(QStringLiteral("报表"), QStringLiteral("列%1宽度").arg(k),
                                                                         QString(), got, 4096, file(n));
                                                 if (got != QString::number(k))
                                                     return qebtest::WorkEnd::Failed;
                                             }
                                             return qebtest::WorkEnd::Completed;
                                         }),
        kKeys, qebtest::GrowthOptions{.maxN = kKeys, .maxSize = 16 * kKeys});
    EXPECT_TRUE(g.ok) << g.report;
}

// Sixty files of some 240 KB read in turn: the files kept parsed hold no
// more than their bound (8 MiB of what their lines hold) and the parse of
// the file at hand.
TEST_F(HostSettingsFile, LargeFilesReadInTurnKeepNoMoreThanTheBound)
{
    if (qebtest::kAddressSanitizer)
        GTEST_SKIP() << "freed memory is held in quarantine";
    constexpr int kFiles = 60;
    const QByteArray bytes = hostFile(980, CodePage);
    ASSERT_GT(bytes.size(), 230 * 1024);
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(qebtest::writeFileBytes(dir_ + QStringLiteral("/f%1.ini").arg(i), bytes));
    const qebtest::MemoryPeak m = qebtest::forkedPeak(
        [&](long long files) {
            QString got;
            for (long long i = 0; i < files; ++i)
                for (const QString &key : {QStringLiteral("标题"), QStringLiteral("纸张大小")})
                    GetPrivateProfileString(QStringLiteral("报表7"), key, QString(), got, 4096,
                                            dir_ + QStringLiteral("/f%1.ini").arg(i));
        },
        kFiles, 120);
    ASSERT_GE(m.peakKiB, 0);
    // The bound, and some 4 MiB for the file at hand (its bytes, its parse,
    // its lines made before an older file's are dropped) and the
    // allocator's own.
    EXPECT_LE(m.peakKiB - m.startKiB, 8 * 1024 + 4 * 1024) << "peak " << m.peakKiB << " KiB, start " << m.startKiB;
}

TEST(PrivateProfilePath, NameWithoutFolderIsInTheProgramFolder)
{
    const QString programFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    EXPECT_EQ(win32::privateProfilePath(QStringLiteral("set.ini")), programFolder + QStringLiteral("/set.ini"));
    EXPECT_EQ(win32::privateProfilePath(QStringLiteral("/x/set.ini")), QStringLiteral("/x/set.ini"));
    EXPECT_EQ(win32::privateProfilePath(QStringLiteral("sub/set.ini")), QStringLiteral("sub/set.ini"));
    EXPECT_TRUE(win32::privateProfilePath(QString()).isEmpty());
}

}  // namespace
