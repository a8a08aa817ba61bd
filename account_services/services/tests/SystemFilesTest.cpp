// The system database's row and the system files of the program folder:
// each file method both ways with one file and with all seven, a picture
// column, the recorded current file, menu number and backup day, and the
// failure message of each method.
#include "BaseInfoTestSupport.h"
#include "platform/vb/Dates.h"

#include <functional>

namespace {

using baseinfotest::bytesOf;
using baseinfotest::writeBytes;

// Ties each system-file type to its database column and its file name in the program folder.
struct SystemFile {
    QEBSysXMLFiletype type;
    const char *column;
    const char *file;
};
// In the order in which QEBAllMenu moves them.
const SystemFile kFiles[] = {
    {QEBProgrom, "O_Menu", "H7MenuProgrom.xml"}, {QEBRole, "O_Role", "H7Role.xml"},
    {QEBPerson, "O_Person", "H7Person.Xml"},     {QebSysBase, "O_Sys", "QebSysBase.xml"},
    {QEBFlow, "O_Flow", "H7Flow.Xml"},           {QEBCumstum, "O_Cumstum", "H7MenuCumstum.xml"},
    {QEBTool, "O_Tool", "QEBTools.xml"},
};

// Contents with a zero byte and bytes of the narrow code page, which must
// come through unchanged.
QByteArray contentOf(const char *column)
{
    // The literal holds an inner zero byte, so its size comes from sizeof and not strlen. Dropping
    // one byte removes only the closing zero, so the inner zero and the four high bytes reach the
    // file and must come back unchanged.
    static const char head[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\0\xB2\xE2\xCA\xD4";
    return QByteArray(head, sizeof head - 1) + column;
}

// Builds on an installation fixture that provides the program and accounts folders, the message
// recorder and info. SetUp adds a system database listing one account file, "a.kvb".
class SystemFiles : public baseinfotest::Installation {
protected:
    void SetUp() override
    {
        Installation::SetUp();
        // Without this system database every method would fail before it reached the files under
        // test.
        writeSystemDatabase(QStringLiteral("a.kvb"), QStringLiteral("甲"));
    }

    QString col(const SystemFile &f) const { return QString::fromLatin1(f.column); }
    QString inProgram(const char *file) const { return program + QString::fromLatin1(file); }
    QString inProgram(const QString &file) const { return program + file; }

    // Each column's content ends with the column's own name, so a file written from the wrong
    // column does not match.
    void storeAllColumns() const
    {
        for (const SystemFile &f : kFiles)
            setSystemValue(col(f), vb::Variant(contentOf(f.column)));
    }
    void removeSystemFiles() const
    {
        for (const SystemFile &f : kFiles)
            QFile::remove(inProgram(f.file));
    }
    // Reports the files in kFiles order, so a single expected name compares directly.
    QStringList systemFilesPresent() const
    {
        QStringList present;
        for (const SystemFile &f : kFiles)
            if (QFileInfo::exists(inProgram(f.file)))
                present << QString::fromLatin1(f.file);
        return present;
    }

    // Builds the expected failure message from the folder and the file name, the same form every
    // file method uses.
    static QString fileFailed(const QString &front, const QString &file)
    {
        return QStringLiteral("你所指定的后台路径[") + front + QStringLiteral("]上没有找到系统需要的[") + file +
               QStringLiteral("]系统文件！或无效的文件格式请检查系统定义的帐目文件路径是否正确！");
    }
};

// Each type must write only its own file, so the folder is cleared after each one.
TEST_F(SystemFiles, DownloadWritesTheChosenFilesFromTheirColumns)
{
    storeAllColumns();
    for (const SystemFile &f : kFiles) {
        SCOPED_TRACE(f.file);
        EXPECT_TRUE(info.DownloadMenu(f.type));
        EXPECT_EQ(systemFilesPresent(), QStringList{QString::fromLatin1(f.file)});
        EXPECT_EQ(bytesOf(inProgram(f.file)), contentOf(f.column));
        removeSystemFiles();
    }
    EXPECT_TRUE(info.DownloadMenu(QEBAllMenu));
    for (const SystemFile &f : kFiles)
        EXPECT_EQ(bytesOf(inProgram(f.file)), contentOf(f.column)) << f.file;
    removeSystemFiles();
    // Any other number moves nothing.
    EXPECT_TRUE(info.DownloadMenu(QEBSysXMLFiletype(8)));
    EXPECT_EQ(systemFilesPresent(), QStringList());
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(SystemFiles, AnEmptyColumnLeavesTheOldFileAndTheOthersAreStillWritten)
{
    storeAllColumns();
    // A Null column and a zero-length column both count as empty: the old file is kept and no new
    // file is created.
    setSystemValue(QStringLiteral("O_Person"), vb::Variant::null());
    setSystemValue(QStringLiteral("O_Tool"), vb::Variant(QByteArray()));
    writeBytes(inProgram("H7Person.Xml"), "old person file");

    EXPECT_TRUE(info.DownloadMenu(QEBAllMenu));
    // The failures are told in the order the files are written.
    EXPECT_EQ(messages.prompts(), (QStringList{fileFailed(program, QStringLiteral("H7Person.Xml")),
                                               fileFailed(program, QStringLiteral("QEBTools.xml"))}));
    // Both failures are critical messages, yet the method still returns true and writes the other
    // files.
    EXPECT_EQ(messages.transcript().front().buttons, forms::vbCritical);
    EXPECT_EQ(bytesOf(inProgram("H7Person.Xml")), QByteArray("old person file"));
    EXPECT_FALSE(QFileInfo::exists(inProgram("QEBTools.xml")));
    EXPECT_EQ(bytesOf(inProgram("H7Flow.Xml")), contentOf("O_Flow"));
    // No work file stays behind.
    EXPECT_EQ(QDir(program).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"H7Flow.Xml", "H7MenuCumstum.xml", "H7MenuProgrom.xml", "H7Person.Xml", "H7Role.xml",
                           "QebSysBase.xml", "varnoke.img", "varnoke.ini"}));
}

TEST_F(SystemFiles, UploadStoresTheChosenFilesIntoTheirColumns)
{
    for (const SystemFile &f : kFiles)
        writeBytes(inProgram(f.file), contentOf(f.column));
    EXPECT_TRUE(info.UploadMenu(QEBRole));
    EXPECT_EQ(systemValue(QStringLiteral("O_Role")).asBytes(), contentOf("O_Role"));
    // Uploading one type leaves the other columns as they were, here still Null.
    EXPECT_TRUE(systemValue(QStringLiteral("O_Menu")).isNull());

    EXPECT_TRUE(info.UploadMenu(QEBAllMenu));
    for (const SystemFile &f : kFiles)
        EXPECT_EQ(systemValue(col(f)).asBytes(), contentOf(f.column)) << f.file;
    EXPECT_EQ(messages.transcript().size(), 0u);

    // And back: the files come out as they went in.
    removeSystemFiles();
    EXPECT_TRUE(info.DownloadMenu(QEBAllMenu));
    for (const SystemFile &f : kFiles)
        EXPECT_EQ(bytesOf(inProgram(f.file)), contentOf(f.column)) << f.file;
}

TEST_F(SystemFiles, AMissingFileFailsAndAnEmptyOneChangesNothing)
{
    storeAllColumns();
    writeBytes(inProgram("H7Role.xml"), QByteArray());
    // An empty file returns true, gives no message and leaves the column as it was.
    EXPECT_TRUE(info.UploadMenu(QEBRole));  // an empty file: nothing to store
    // A missing file also returns true, but shows the file message and creates no file.
    EXPECT_TRUE(info.UploadMenu(QEBFlow));  // no file at all
    EXPECT_EQ(messages.prompts(), QStringList{fileFailed(program, QStringLiteral("H7Flow.Xml"))});
    EXPECT_FALSE(QFileInfo::exists(inProgram("H7Flow.Xml")));
    EXPECT_EQ(systemValue(QStringLiteral("O_Role")).asBytes(), contentOf("O_Role"));
    EXPECT_EQ(systemValue(QStringLiteral("O_Flow")).asBytes(), contentOf("O_Flow"));
}

TEST_F(SystemFiles, PicturesByNumber)
{
    // The picture holds zero bytes and a high byte, so a text conversion along the way would
    // change it.
    const QByteArray picture = QByteArray("BM") + QByteArray(300, '\0') + QByteArray("\xFF\x01", 2);
    writeBytes(inProgram("P3.bmp"), picture);
    EXPECT_TRUE(info.UploadPic(3));
    EXPECT_EQ(systemValue(QStringLiteral("O_P3")).asBytes(), picture);
    QFile::remove(inProgram("P3.bmp"));
    EXPECT_TRUE(info.DownloadPic(3));
    EXPECT_EQ(bytesOf(inProgram("P3.bmp")), picture);
    EXPECT_EQ(messages.transcript().size(), 0u);

    // A picture the database has no column for.
    EXPECT_FALSE(info.DownloadPic(99));
    EXPECT_FALSE(info.UploadPic(99));
    EXPECT_EQ(messages.prompts(),
              (QStringList{QStringLiteral("你所指定的系统文件中没有找到99号图片文件！请检查系统文件是否正确！"),
                           QStringLiteral("你所指定的路径中没有找到99号图片文件！或系统文件不正确！")}));
    EXPECT_FALSE(QFileInfo::exists(inProgram("P99.bmp")));
    messages.clear();
    // A column without a picture: the file's own message, and the method succeeds.
    EXPECT_TRUE(info.DownloadPic(4));
    EXPECT_EQ(messages.prompts(), QStringList{fileFailed(program, QStringLiteral("P4.bmp"))});
}

TEST_F(SystemFiles, MenuNumberAndBackupDayAreRecorded)
{
    // A negative number outside the 16-bit range checks that the stored value is a long and that
    // CurrentMenuNo reports it as text.
    EXPECT_TRUE(info.UpLoadMenuNo(-70000));
    EXPECT_EQ(systemValue(QStringLiteral("I_No")).asLong(), -70000);
    EXPECT_EQ(info.CurrentMenuNo(), QStringLiteral("-70000"));

    EXPECT_TRUE(info.UpLoadBackupDay(vb::DateSerial(2024, 3, 15)));
    EXPECT_EQ(systemValue(QStringLiteral("D_BackupDay")).asDate(), vb::DateSerial(2024, 3, 15));
    // The backup day is recorded both in the database and in the shared context.
    EXPECT_EQ(ModPub::Context().BackupDay, vb::DateSerial(2024, 3, 15));

    // A new scan reads them back.
    ModPub::Context() = ModPub::AccountContext();
    info.setSysBaseName(baseinfotest::kSystemDatabase);
    baseinfotest::accountsNamed(QStringLiteral("甲")).write(accounts + QStringLiteral("a.kvb"));
    EXPECT_TRUE(info.CreatLink());
    EXPECT_EQ(info.CurrentMenuNo(), QStringLiteral("-70000"));
    EXPECT_EQ(ModPub::Context().BackupDay, vb::DateSerial(2024, 3, 15));
    EXPECT_EQ(messages.transcript().size(), 0u);
}

TEST_F(SystemFiles, TheCurrentFileIsOneThatTheScanListed)
{
    baseinfotest::accountsNamed(QStringLiteral("甲")).write(accounts + QStringLiteral("a.kvb"));
    // An account name may hold "/": the name is still the file's own.
    baseinfotest::accountsNamed(QStringLiteral("乙/丙")).write(accounts + QStringLiteral("b.kvb"));
    baseinfotest::accountsNamed(QStringLiteral("丁")).write(accounts + QStringLiteral("c.kvb"));
    ASSERT_TRUE(info.CreatLink());
    // Every name in the list is followed by "/", including the last one.
    ASSERT_EQ(info.DBNameString(), QStringLiteral("丁/乙/丙/甲/"));

    EXPECT_TRUE(info.UpLoadCurrentFileName(QStringLiteral("a.kvb")));
    EXPECT_EQ(info.CurrentFileName(), QStringLiteral("a.kvb"));
    EXPECT_EQ(info.CurrentDBName(), QStringLiteral("甲"));
    EXPECT_EQ(systemValue(QStringLiteral("T_CFileName")).asString(), QStringLiteral("a.kvb"));
    EXPECT_EQ(systemValue(QStringLiteral("T_CDBName")).asString(), QStringLiteral("甲"));

    EXPECT_TRUE(info.UpLoadCurrentFileName(QStringLiteral("c.kvb")));
    EXPECT_EQ(info.CurrentDBName(), QStringLiteral("丁"));
    EXPECT_TRUE(info.UpLoadCurrentFileName(QStringLiteral("b.kvb")));
    EXPECT_EQ(info.CurrentDBName(), QStringLiteral("乙/丙"));
    EXPECT_EQ(systemValue(QStringLiteral("T_CDBName")).asString(), QStringLiteral("乙/丙"));

    // Names the scan did not list change nothing, without a message.
    for (const char *name : {"zz.kvb", "B.kvb", "b.kvb/"}) {
        // The match is exact: a different name, a different case or a trailing "/" each fail and
        // change neither the context nor the database.
        EXPECT_FALSE(info.UpLoadCurrentFileName(QString::fromUtf8(name))) << name;
        EXPECT_EQ(info.CurrentFileName(), QStringLiteral("b.kvb"));
        EXPECT_EQ(systemValue(QStringLiteral("T_CFileName")).asString(), QStringLiteral("b.kvb"));
    }
    EXPECT_EQ(messages.transcript().size(), 0u);

    // The empty name matches the empty entry after the last "/".
    EXPECT_TRUE(info.UpLoadCurrentFileName(QString()));
    EXPECT_EQ(info.CurrentFileName(), QString());
    EXPECT_EQ(info.CurrentDBName(), QString());
    EXPECT_EQ(systemValue(QStringLiteral("T_CFileName")).asString(), QString());
}

TEST_F(SystemFiles, EachMethodTellsAMissingSystemDatabase)
{
    baseinfotest::accountsNamed(QStringLiteral("甲")).write(accounts + QStringLiteral("a.kvb"));
    ASSERT_TRUE(info.CreatLink());
    for (const SystemFile &f : kFiles)
        writeBytes(inProgram(f.file), contentOf(f.column));
    writeBytes(inProgram("P3.bmp"), "BM");
    // The database is removed after CreatLink, so the current file is still chosen and each method
    // fails only when it reaches the database.
    QFile::remove(accounts + baseinfotest::kSystemDatabase);
    ModPub::Context().CurrentMenuNo = QStringLiteral("5");

    const QString noSystemDatabase = QStringLiteral("你所指定的后台路径[") + accounts +
                                     QStringLiteral("]上没有找到系统需要的[SysBase.mdb]系统文件！请检查系统定义的帐目文件路径是否正确！");
    struct Case {
        const char *method;
        std::function<bool()> call;
        QString message;
    };
    const Case cases[] = {
        {"DownloadMenu", [&] { return info.DownloadMenu(QEBRole); }, noSystemDatabase},
        {"UploadMenu", [&] { return info.UploadMenu(QEBAllMenu); }, noSystemDatabase},
        {"UpLoadMenuNo", [&] { return info.UpLoadMenuNo(9); }, noSystemDatabase},
        {"UpLoadBackupDay", [&] { return info.UpLoadBackupDay(vb::DateSerial(2024, 3, 15)); },
         QStringLiteral("帐目备份过程中，发现您所指定的后台路径[") + accounts +
             QStringLiteral("]上没有找到系统需要的[SysBase.mdb]系统文件！请检查系统定义的帐目文件路径是否正确！")},
        {"DownloadPic", [&] { return info.DownloadPic(3); },
         QStringLiteral("你所指定的系统文件中没有找到3号图片文件！请检查系统文件是否正确！")},
        {"UploadPic", [&] { return info.UploadPic(3); },
         QStringLiteral("你所指定的路径中没有找到3号图片文件！或系统文件不正确！")},
        {"UpLoadCurrentFileName", [&] { return info.UpLoadCurrentFileName(QStringLiteral("a.kvb")); },
         QStringLiteral("你所指定的后台路径[") + accounts + QStringLiteral("]上没有找到系统帐目文件或帐目文件非法！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_FALSE(c.call());
        // Each method must show exactly one message, so a second message or a missing one ends the
        // loop at once.
        ASSERT_EQ(messages.transcript().size(), 1u);
        EXPECT_EQ(messages.transcript()[0].prompt, c.message);
        EXPECT_EQ(messages.transcript()[0].buttons, forms::vbCritical);
        EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("系统提示"));
        messages.clear();
    }
    // Nothing was created or changed meanwhile.
    EXPECT_FALSE(QFileInfo::exists(accounts + baseinfotest::kSystemDatabase));
    EXPECT_EQ(bytesOf(inProgram("H7Role.xml")), contentOf("O_Role"));
    EXPECT_EQ(info.CurrentMenuNo(), QStringLiteral("5"));
    // The backup day is still the expected day, not the one the UpLoadBackupDay case tried to
    // write.
    EXPECT_EQ(ModPub::Context().BackupDay, vb::DateSerial(2024, 3, 10));
    // The current file was chosen before the database was reached.
    EXPECT_EQ(info.CurrentFileName(), QStringLiteral("a.kvb"));
}

}  // namespace
