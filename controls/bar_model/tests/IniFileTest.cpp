// The bar library's INI file class: completing file names, reading with the
// 1024-byte buffer, narrow code-page text, and errors passed to the caller.
#include "platform/vb/testing/TestSupport.h"
#include "controls/bar_model/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include "platform/win32/testing/SettingsFileCases.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qebBarlib::IniFile;

namespace {

class BarIniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    IniFile ini;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString read(const QString &section, const QString &key, const vb::Variant &def = vb::Variant(QString()))
    {
        return ini.ReadData(section, key, def).asString();
    }
};

}  // namespace

TEST_F(BarIniFile, FileNamesAreCompletedWithExtensionAndLibraryFolder)
{
    const QString appDir = IniFile::AppDir();
    ASSERT_TRUE(appDir.endsWith(QLatin1Char('/')));
    EXPECT_EQ(IniFile().FileName(), QStringLiteral("qebBarlib.ini")) << "a new object names no folder";

    struct Case {
        const char *given;
        QString expected;
    };
    const Case cases[] = {
        {"abcd", appDir + "abcd.ini"},
        {"abcd.", appDir + "abcd.ini"},
        {"ab.cd", appDir + "ab.cd.ini"},   // only a three-letter extension counts
        {"x.ini", appDir + "x.ini"},
        {"/x/set", "/x/set.ini"},          // a folder: only the extension
        {"d:\\x\\set", "d:\\x\\set.ini"},  // the old separator counts as a folder
        {"dir/", "dir/.ini"},
        {"", appDir + "qebBarlib.ini"},
    };
    for (const Case &c : cases) {
        ini.setFileName(QString::fromUtf8(c.given));
        EXPECT_EQ(ini.FileName(), c.expected) << c.given;
    }

    EXPECT_EQ(errorOf([&] { ini.setFileName(QStringLiteral("set")); }), vb::err::InvalidCall);
    EXPECT_EQ(ini.FileName(), QStringLiteral("set")) << "the name stays as given";
    EXPECT_EQ(errorOf([&] { ini.setFileName(QStringLiteral("a")); }), vb::err::InvalidCall);
}

TEST_F(BarIniFile, MissingFileGivesTheDefaultAsText)
{
    ini.setFileName(path(QStringLiteral("none")));
    const vb::Variant v = ini.ReadData(QStringLiteral("S"), QStringLiteral("K"), vb::Variant(int32_t(5)));
    EXPECT_EQ(v.type(), vb::VarType::String);
    EXPECT_EQ(v.asString(), QStringLiteral("5"));
    EXPECT_EQ(read(QStringLiteral("S"), QStringLiteral("K")), QString());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.ini")))) << "reading creates nothing";

    // Null or an object cannot be a default: the caller gets the error and
    // nothing is read or written.
    EXPECT_EQ(errorOf([&] { ini.ReadData("S", "K", vb::Variant::null()); }), vb::err::InvalidUseOfNull);
    EXPECT_EQ(errorOf([&] { ini.WriteData("S", "K", vb::Variant(vb::ObjectRef(std::make_shared<IniFile>()))); }),
              vb::err::TypeMismatch);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.ini"))));
}

TEST_F(BarIniFile, ValuesAreCutToTheBuffer)
{
    const QByteArray exact(1023, 'a');
    const QByteArray over(1500, 'b');
    // 600 Chinese characters are 1200 bytes: 511 of them fit in 1023.
    const QString chinese = QString(600, QChar(0x4E2D));
    writeFile(QStringLiteral("cut.ini"), "[S]\r\nexact=" + exact + "\r\nover=" + over + "\r\nzh=" + text::toGbk(chinese)
                                             + "\r\nshort=" + text::toGbk(QStringLiteral("中文值")) + "\r\n");
    ini.setFileName(path(QStringLiteral("cut")));
    EXPECT_EQ(read("S", "exact"), QString::fromLatin1(exact));
    EXPECT_EQ(read("s", "OVER"), QString(1023, QLatin1Char('b')));
    EXPECT_EQ(read("S", "zh"), QString(511, QChar(0x4E2D)));
    const QString shortValue = read("S", "short");
    EXPECT_EQ(shortValue, QStringLiteral("中文值"));
    EXPECT_FALSE(shortValue.endsWith(QChar(0)));
}

TEST_F(BarIniFile, WritesCreateTheFileAndPassTheNarrowCodePage)
{
    ini.setFileName(path(QStringLiteral("new.ini")));
    EXPECT_TRUE(ini.WriteData(QStringLiteral("设置"), QStringLiteral("数量"), vb::Variant(int32_t(12))));
    EXPECT_TRUE(ini.WriteData(QStringLiteral("设置"), QStringLiteral("标志"), vb::Variant(true)));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("数量")), QStringLiteral("12"));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("标志")), QStringLiteral("True"));

    // A character the code page lacks comes back as the code page shows it.
    const QString odd = QStringLiteral("a\U0001F600b");
    EXPECT_TRUE(ini.WriteData(QStringLiteral("设置"), QStringLiteral("odd"), vb::Variant(odd)));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("odd")), text::throughGbk(odd));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("odd")), QStringLiteral("a?b"));

    // A failed write is no error: it returns False.
    ini.setFileName(path(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_FALSE(ini.WriteData(QStringLiteral("S"), QStringLiteral("K"), vb::Variant(QStringLiteral("v"))));
}

// The bar library's class reads and writes through the same profile
// functions, so a write keeps every other key of a file of any encoding as it
// read (the deletes go through the profile function: the class has none).
TEST_F(BarIniFile, WritesNeverChangeHowTheOtherKeysRead)
{
    const QString file = path(QStringLiteral("kinds.ini"));
    ini.setFileName(file);
    profiletest::checkEveryKindAndWrite(profiletest::throughClass(ini, file));
}

TEST_F(BarIniFile, LateBoundMembers)
{
    ini.propertyLet(IniFile::kFileName, vb::Variant(path(QStringLiteral("late"))));
    EXPECT_EQ(ini.propertyGet(IniFile::kFileName).asString(), path(QStringLiteral("late.ini")));
    automation::Args w{vb::Variant("S"), vb::Variant("K"), vb::Variant(3.5)};
    EXPECT_TRUE(ini.callMethod(IniFile::kWriteData, w).asBoolean());
    automation::Args r{vb::Variant("S"), vb::Variant("K"), vb::Variant("")};
    EXPECT_EQ(ini.callMethod(IniFile::kReadData, r).asString(), QStringLiteral("3.5"));
}
