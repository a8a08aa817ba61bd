// The INI file class of the XML data model library: the 1024-byte buffer
// counted in bytes of the narrow code page, code-0 trimming, the step marks of
// its error message, and CreatFile that never fails.
#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/TestFiles.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include "xml_model/Registration.h"
#include "xml_model/ini_file/IniFile.h"
#include "platform/win32/testing/SettingsFileCases.h"
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lxdom::IniFile;

namespace {

class XmlIniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scoped{&messages};
    IniFile ini;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray fileContent(const QString &name) const
    {
        return qebtest::fileBytes(path(name));
    }
    QString read(const QString &section, const QString &key, const vb::Variant &def = vb::Variant(QString()))
    {
        return ini.ReadData(section, key, def).asString();
    }
};

}  // namespace

TEST_F(XmlIniFile, FileNameIsKeptAsGiven)
{
    EXPECT_EQ(ini.FileName(), QString()) << "a new object names no file";
    for (const char *name : {"set", "set.ini", "dir/", "/x/y.cfg", ""}) {
        ini.setFileName(QString::fromUtf8(name));
        EXPECT_EQ(ini.FileName(), QString::fromUtf8(name));
    }
}

TEST_F(XmlIniFile, ReadsCountBytesOfTheNarrowCodePage)
{
    const QByteArray exact(1023, 'a');
    const QByteArray longer(1024, 'b');
    // 600 Chinese characters are 1200 bytes: 511 of them fit in 1023.
    const QString chinese(600, QChar(0x4E2D));
    // INI files are in the narrow code page.
    writeFile(QStringLiteral("cut.ini"), "[S]\r\nexact=" + exact + "\r\nlonger=" + longer + "\r\nzh=" + text::toGbk(chinese)
                                             + "\r\nshort=" + text::toGbk(QStringLiteral("中文值")) + "\r\nblanks=a b\r\n");
    ini.setFileName(path(QStringLiteral("cut.ini")));

    struct Case {
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {"exact", QString::fromLatin1(exact)},
        {"longer", QString(1023, QLatin1Char('b'))},
        {"zh", QString(511, QChar(0x4E2D))},
        // 9 bytes: the first 9 characters reach into the zeros after the
        // value, which the trim drops again.
        {"short", QStringLiteral("中文值")},
        {"blanks", QStringLiteral("a b")},
        {"missing", QStringLiteral("默认")},
    };
    for (const Case &c : cases) {
        const vb::Variant v = ini.ReadData(QStringLiteral("S"), QString::fromLatin1(c.key), vb::Variant(QStringLiteral("默认")));
        EXPECT_EQ(v.type(), vb::VarType::String) << c.key;
        EXPECT_EQ(v.asString(), c.expected) << c.key;
    }
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(XmlIniFile, MissingFileSectionOrKeyGiveTheDefaultAsText)
{
    writeFile(QStringLiteral("a.ini"), "[S]\r\nK=v\r\n");
    struct Case {
        const char *file, *section, *key;
        vb::Variant def;
        QString expected;
    };
    const Case cases[] = {
        {"none.ini", "S", "K", vb::Variant(int32_t(5)), QStringLiteral("5")},
        {"a.ini", "T", "K", vb::Variant(true), QStringLiteral("True")},
        {"a.ini", "S", "L", vb::Variant(QStringLiteral("x")), QStringLiteral("x")},
        {"a.ini", "S", "K", vb::Variant(QStringLiteral("x")), QStringLiteral("v")},
    };
    for (const Case &c : cases) {
        ini.setFileName(path(QString::fromLatin1(c.file)));
        EXPECT_EQ(read(QString::fromLatin1(c.section), QString::fromLatin1(c.key), c.def), c.expected) << c.file;
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.ini")))) << "reading creates nothing";
}

TEST_F(XmlIniFile, ReadErrorIsShownWithItsStepAndGivesEmpty)
{
    ini.setFileName(path(QStringLiteral("a.ini")));
    const vb::Variant v = ini.ReadData(QStringLiteral("S"), QStringLiteral("K"), vb::Variant::null());
    EXPECT_TRUE(v.isEmpty()) << "Empty, not the default";
    ASSERT_EQ(messages.transcript().size(), 1u);
    const auto &box = messages.transcript().front();
    EXPECT_EQ(box.prompt, vb::Error(vb::err::InvalidUseOfNull).description() + QStringLiteral("-错误行: 4"));
    EXPECT_EQ(box.buttons, forms::vbOKOnly);
    EXPECT_EQ(box.title, QStringLiteral("QEBLXDom"));

    // The report library's copy of the class carries its own title.
    IniFile report(QStringLiteral("QEBGReport"));
    report.ReadData(QStringLiteral("S"), QStringLiteral("K"), vb::Variant::null());
    ASSERT_EQ(messages.transcript().size(), 2u);
    EXPECT_EQ(messages.transcript().back().title, QStringLiteral("QEBGReport"));
}

TEST_F(XmlIniFile, WritesGoThroughTheNarrowCodePageAndNullRaises)
{
    ini.setFileName(path(QStringLiteral("new.ini")));
    EXPECT_TRUE(ini.WriteData(QStringLiteral("设置"), QStringLiteral("数量"), vb::Variant(int32_t(12))));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("数量")), QStringLiteral("12"));
    EXPECT_TRUE(ini.WriteData(QStringLiteral("设置"), QStringLiteral("名称"), vb::Variant(QStringLiteral("甲—乙"))));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("名称")), QStringLiteral("甲—乙"));
    EXPECT_TRUE(ini.WriteData(QStringLiteral("设置"), QStringLiteral("odd"), vb::Variant(QStringLiteral("a\U0001F600b"))));
    EXPECT_EQ(read(QStringLiteral("设置"), QStringLiteral("odd")), QStringLiteral("a?b"));

    const QByteArray before = fileContent(QStringLiteral("new.ini"));
    EXPECT_EQ(errorOf([&] { ini.WriteData(QStringLiteral("设置"), QStringLiteral("空"), vb::Variant::null()); }),
              vb::err::InvalidUseOfNull);
    EXPECT_EQ(fileContent(QStringLiteral("new.ini")), before) << "nothing is written";

    ini.setFileName(path(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_FALSE(ini.WriteData(QStringLiteral("S"), QStringLiteral("K"), vb::Variant(QStringLiteral("v"))));
    EXPECT_TRUE(messages.transcript().empty());
}

// A settings file saved by an editor in UTF-8 without a mark is read and
// written in UTF-8, one saved in UTF-16 with its mark in UTF-16; the
// product's own code-page file stays in the code page.
TEST_F(XmlIniFile, SettingsFilesKeepTheirEncoding)
{
    const QString before = QStringLiteral("[销货单]\n票据名称=销售单\n行数=12\n");
    const QString after = QStringLiteral("[销货单]\n票据名称=送货单\n行数=12\n备注=无\n");
    const struct {
        const char *name;
        QByteArray (*encode)(const QString &);
    } encodings[] = {
        {"UTF-8", [](const QString &s) { return s.toUtf8(); }},
        {"code page", [](const QString &s) { return text::toGbk(s); }},
        // Notepad's "Unicode" and "Unicode big endian".
        {"UTF-16 LE", [](const QString &s) { return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(s)); }},
        {"UTF-16 BE", [](const QString &s) { return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(s)); }},
    };
    for (const auto &e : encodings) {
        writeFile(QStringLiteral("set.ini"), e.encode(before));
        ini.setFileName(path(QStringLiteral("set.ini")));
        EXPECT_EQ(read(QStringLiteral("销货单"), QStringLiteral("票据名称")), QStringLiteral("销售单")) << e.name;
        EXPECT_EQ(read(QStringLiteral("销货单"), QStringLiteral("行数")), QStringLiteral("12")) << e.name;
        EXPECT_TRUE(ini.WriteData(QStringLiteral("销货单"), QStringLiteral("票据名称"), vb::Variant(QStringLiteral("送货单"))));
        EXPECT_TRUE(ini.WriteData(QStringLiteral("销货单"), QStringLiteral("备注"), vb::Variant(QStringLiteral("无"))));
        EXPECT_EQ(fileContent(QStringLiteral("set.ini")), e.encode(after)) << e.name;
        EXPECT_EQ(read(QStringLiteral("销货单"), QStringLiteral("票据名称")), QStringLiteral("送货单")) << e.name;
    }
    EXPECT_TRUE(messages.transcript().empty());
}

// The settings files whose other lines a write could make read as other
// characters (code page with names that are valid UTF-8, UTF-8 with a cut
// last character, and the files of each other encoding), through the class:
// each write reads back, every other key reads as before, and the file holds
// one encoding. The class writes values only; the deletes go through the
// profile function beneath it.
TEST_F(XmlIniFile, WritesNeverChangeHowTheOtherKeysRead)
{
    const QString file = path(QStringLiteral("kinds.ini"));
    ini.setFileName(file);
    profiletest::checkEveryKindAndWrite(profiletest::throughClass(ini, file));
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(XmlIniFile, CreatFileMakesAMissingFileAndNeverFails)
{
    writeFile(QStringLiteral("old.ini"), "[S]\r\nK=v\r\n");
    struct Case {
        const char *fileName;  // FileName of the object
        const char *argument;  // CreatFile's argument
        const char *created;   // the file that must exist afterwards, with its content
        QByteArray content;
    };
    const Case cases[] = {
        {"old.ini", "", "old.ini", "[S]\r\nK=v\r\n"},  // an existing file keeps its content
        {"own.ini", "", "own.ini", ""},                // the empty argument works on FileName
        {"own2.ini", "other.ini", "other.ini", ""},    // the argument wins
        {"x.ini", "no/folder/y.ini", nullptr, ""},     // a missing folder: nothing, no message
    };
    for (const Case &c : cases) {
        ini.setFileName(path(QString::fromLatin1(c.fileName)));
        const QString argument = *c.argument ? path(QString::fromLatin1(c.argument)) : QString();
        EXPECT_TRUE(ini.CreatFile(argument).isEmpty()) << c.fileName;
        EXPECT_EQ(ini.FileName(), path(QString::fromLatin1(c.fileName))) << "FileName is not changed";
        if (c.created) {
            EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(c.created)))) << c.created;
            EXPECT_EQ(fileContent(QString::fromLatin1(c.created)), c.content) << c.created;
        }
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("own2.ini"))));
    EXPECT_FALSE(QDir(path(QStringLiteral("no"))).exists());

    ini.setFileName(QString());
    EXPECT_TRUE(ini.CreatFile().isEmpty()) << "no name at all";
    EXPECT_TRUE(messages.transcript().empty());
}

TEST_F(XmlIniFile, CreatedByIdentifiersAndReachedByDispatchIds)
{
    for (const char *id : {lxdom::kProgId_IniFile, lxdom::kClsId_IniFile}) {
        auto obj = std::dynamic_pointer_cast<IniFile>(automation::CreateObject(QString::fromLatin1(id)));
        ASSERT_TRUE(obj) << id;
    }
    auto obj = std::dynamic_pointer_cast<IniFile>(automation::CreateObject(QStringLiteral("QEBLXDom.IniFile")));
    ASSERT_TRUE(obj);
    obj->propertyLet(0x68030000, vb::Variant(path(QStringLiteral("late.ini"))));
    EXPECT_EQ(obj->propertyGet(0x68030000).asString(), path(QStringLiteral("late.ini")));

    automation::Args create;
    EXPECT_TRUE(obj->callMethod(0x60030003, create).isEmpty());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("late.ini"))));
    automation::Args write{vb::Variant(QStringLiteral("S")), vb::Variant(QStringLiteral("K")), vb::Variant(int32_t(12))};
    EXPECT_TRUE(obj->callMethod(0x60030002, write).asBoolean());
    automation::Args readArgs{vb::Variant(QStringLiteral("S")), vb::Variant(QStringLiteral("K")), vb::Variant(QString())};
    EXPECT_EQ(obj->callMethod(0x60030001, readArgs).asString(), QStringLiteral("12"));
    EXPECT_EQ(obj->dispIdOf(QStringLiteral("creatfile")), 0x60030003);
}
