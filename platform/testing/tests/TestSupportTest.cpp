// What every test program can rely on: failure messages that show Qt's texts
// as text, and a home of its own, made afresh for each run, in the C.UTF-8
// locale.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The printers are found although this file does not include them.
TEST(Printers, ShowQtTextsAsEscapedUtf8)
{
    using ::testing::PrintToString;
    struct Case {
        std::string printed, expected;
    };
    const QChar highHalf(char16_t(0xD83D));
    for (const Case &c : {
             Case{PrintToString(QStringLiteral("澄屿8800 帐目")), "\"澄屿8800 帐目\""},
             Case{PrintToString(QString()), "\"\""},
             Case{PrintToString(QStringLiteral("note\r\r\r\n\t\"a\\b\"")), "\"note\\r\\r\\r\\n\\t\\\"a\\\\b\\\"\""},
             // A character beyond the basic plane stays whole; a lone half
             // and the control characters show as their code.
             Case{PrintToString(QString::fromUtf8("\xF0\x9F\x98\x80") + highHalf + QChar(u'\0') + QChar(u'\x7f')),
                  "\"\xF0\x9F\x98\x80\\uD83D\\u0000\\u007F\""},
             Case{PrintToString(QChar(u'帐')), "\"帐\""},
             Case{PrintToString(QStringList{QStringLiteral("甲"), QStringLiteral("乙")}), "{ \"甲\", \"乙\" }"},
             Case{PrintToString(QByteArray("\xD7\xA8" "a\"\\\0z", 7)), "\"\\xD7\\xA8a\\\"\\\\\\x00z\""},
             Case{PrintToString(QVariant(5)), "QVariant(int, \"5\")"},
             Case{PrintToString(QVariant(QStringLiteral("帐"))), "QVariant(QString, \"帐\")"},
             Case{PrintToString(QVariant(QByteArray("\x81"))), "QVariant(QByteArray, \"\\x81\")"},
             Case{PrintToString(QVariant()), "QVariant()"},
         })
        EXPECT_EQ(c.printed, c.expected);
}

TEST(Printers, AFailingComparisonNamesBothTexts)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("帐目甲"), QStringLiteral("帐目乙")), "\"帐目乙\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("a"), QByteArray("\xB0")), "\"\\xB0\"");
}

// The folders a test may touch, all inside the test's own home; made afresh,
// so a file left by the last run is gone (this test leaves one on purpose).
TEST(Environment, EveryTestRunsInAFreshHomeOfItsOwnInTheCLocale)
{
    EXPECT_EQ(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));

    const QString home = qEnvironmentVariable("QEB_TEST_HOME");
    ASSERT_FALSE(home.isEmpty()) << "run through CTest";
    EXPECT_TRUE(QFileInfo(home).isAbsolute());
    EXPECT_EQ(QFileInfo(home).fileName(), QStringLiteral("qeb_testing_tests"));
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(home).canonicalFilePath());

    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "QEB_REGISTRY_DIR"}) {
        SCOPED_TRACE(name);
        const QString folder = qEnvironmentVariable(name);
        EXPECT_EQ(QFileInfo(folder).absolutePath(), home);
        ASSERT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QFile left(folder + QStringLiteral("/left by the last run"));
        EXPECT_TRUE(left.open(QIODevice::WriteOnly));
    }

    // The runtime folder is the user's alone, as a session's is.
    struct stat st {};
    ASSERT_EQ(stat(qgetenv("XDG_RUNTIME_DIR").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

}  // namespace
