#include "platform/text/CodePage.h"
#include "platform/win32/PrivateProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    write(kSample);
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
    write(kSample);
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
          "zh=中文字\r\n"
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

TEST_F(PrivateProfileTest, FileThatIsNoUtf8IsReadAsGbk)
{
    write(text::toGbk(QStringLiteral("; 旧文件\r\n[票据]\r\n票据行数=八\r\n")));
    EXPECT_EQ(get(QStringLiteral("票据"), QStringLiteral("票据行数")), QStringLiteral("八"));
    // A write stores the whole file in UTF-8, comments included.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("票据"), QStringLiteral("页数"), QStringLiteral("2"), path()));
    EXPECT_EQ(QString::fromUtf8(read()), QStringLiteral("; 旧文件\r\n[票据]\r\n票据行数=八\r\n页数=2\r\n"));
    EXPECT_EQ(get(QStringLiteral("票据"), QStringLiteral("票据行数")), QStringLiteral("八"));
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

TEST_F(PrivateProfileTest, AnyBytesReadAndTakeAWrite)
{
    uint32_t seed = 777;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    const char alphabet[] = "[]=;\r\n \t\"'ab\x80\xD6\xD0\xFF\0";
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        for (int i = static_cast<int>(next() % 200); i > 0; --i)
            bytes += alphabet[next() % (sizeof alphabet - 1)];
        write(bytes);
        get(QStringLiteral("a"), QStringLiteral("b"));
        get(QStringLiteral("a"), std::nullopt, QString(), 7);
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("节"), QStringLiteral("键"), QStringLiteral("值"), path()))
            << round;
        EXPECT_EQ(get(QStringLiteral("节"), QStringLiteral("键")), QStringLiteral("值")) << round;
    }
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
