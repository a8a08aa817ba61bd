// The account-set context as hosts see it: properties shared by every object,
// the Backuptimes conversion, and the class reached by program or class id and
// its members by dispatch id.
#include "BaseInfoTestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/vb/testing/TestSupport.h"

namespace {

TEST(QEBBaseInfoContext, EveryObjectSharesOneContext)
{
    // Resetting the shared context to a default AccountContext gives the test a known start, and
    // the same reset at the end keeps these values out of later tests.
    ModPub::Context() = ModPub::AccountContext();
    {
        // first is destroyed before second is built, so everything second reads must come from the
        // shared context and not from first.
        QEBBaseInfo first;
        first.setFrontWay(QStringLiteral("/p/澄屿/"));
        first.setBackWay(QStringLiteral("D:no check"));  // stored without a check, ending with "/"
        first.setbackupway(QStringLiteral("/b/"));
        first.setSysBaseName(QStringLiteral("SysBase.mdb"));
        // A negative count is stored and read back unchanged.
        first.setNumCount(-7);
        first.setBackuptimes(QStringLiteral("7"));
    }
    QEBBaseInfo second;
    EXPECT_EQ(second.FrontWay(), QStringLiteral("/p/澄屿/"));
    EXPECT_EQ(second.BackWay(), QStringLiteral("D:no check/"));
    EXPECT_EQ(second.backupway(), QStringLiteral("/b/"));
    EXPECT_EQ(second.SysBaseName(), QStringLiteral("SysBase.mdb"));
    EXPECT_EQ(second.NumCount(), -7);
    EXPECT_EQ(second.Backuptimes(), QStringLiteral("7"));
    // Nothing scanned yet.
    EXPECT_EQ(second.CurrentFileIndex(), 0);
    EXPECT_EQ(second.FileString(), QString());
    EXPECT_EQ(second.CurrentFileName(), QString());

    // A new object clears the mark of the last scan, and only that.
    ModPub::Context().FilesFound = true;
    ModPub::Context().CurrentFileIndex = 3;
    // The constructor clears FilesFound but leaves CurrentFileIndex at the 3 set just above.
    QEBBaseInfo third;
    EXPECT_FALSE(ModPub::Context().FilesFound);
    EXPECT_EQ(third.CurrentFileIndex(), 3);

    ModPub::Context() = ModPub::AccountContext();
    // The folders are also cleared through ModPub's static setters, because resetting the context
    // alone is not relied on for them.
    ModPub::setFrontWay(QString());
    ModPub::setBackWay(QString());
}

TEST(QEBBaseInfoContext, BackuptimesReadsA16BitNumber)
{
    struct Case {
        const char *text;
        int error;         // 0: accepted
        const char *read;  // Backuptimes afterwards
    };
    // All cases run in order on one object, so a rejected text leaves the last accepted value:
    // after "2.5" is stored as 2, the cases "x", the empty string and "40000" all still read 2.
    // 40000 is above 32767, the largest signed 16-bit value, so it overflows, and "-3" shows that
    // negatives are accepted.
    const Case cases[] = {
        {"7", 0, "7"},
        {" 12 ", 0, "12"},
        {"2.5", 0, "2"},  // whole numbers round half to even
        {"x", vb::err::TypeMismatch, "2"},
        {"", vb::err::TypeMismatch, "2"},
        {"40000", vb::err::Overflow, "2"},
        {"-3", 0, "-3"},
    };
    ModPub::Context() = ModPub::AccountContext();
    QEBBaseInfo info;
    for (const Case &c : cases) {
        // errorOf returns the vb error code raised inside the lambda, and streaming c.text names
        // the failing case.
        EXPECT_EQ(errorOf([&] { info.setBackuptimes(QString::fromUtf8(c.text)); }), c.error) << c.text;
        EXPECT_EQ(info.Backuptimes(), QString::fromUtf8(c.read)) << c.text;
    }
    ModPub::Context() = ModPub::AccountContext();
}

TEST(QEBBaseInfoClass, CreatedByProgramOrClassIdAndBoundByDispatchId)
{
    ModPub::Context() = ModPub::AccountContext();
    // The object made by program id is used only through the generic dispatch interface, while the
    // one made by class id is cast to QEBBaseInfo so its typed getters can be called.
    auto byProgId = std::dynamic_pointer_cast<automation::Dispatchable>(
        automation::CreateObject(QStringLiteral("QEBXCom.QEBBaseInfo")));
    ASSERT_TRUE(byProgId);
    auto byClassId = std::dynamic_pointer_cast<QEBBaseInfo>(
        automation::CreateObject(QStringLiteral("{fe84009d-f4d6-4056-b0e8-00df28e3ba7b}")));
    ASSERT_TRUE(byClassId);

    struct Member {
        int32_t dispId;
        const char *name;
    };
    // In slot order.
    const Member members[] = {
        {int32_t(0x6803000A), "FrontWay"},        {int32_t(0x68030009), "backupway"},
        {int32_t(0x68030008), "BackWay"},         {int32_t(0x68030007), "CurrentFileIndex"},
        {int32_t(0x68030006), "SysBaseName"},     {int32_t(0x6003000B), "CreatLink"},
        {int32_t(0x6003000C), "DownloadMenu"},    {int32_t(0x6003000D), "UploadMenu"},
        {int32_t(0x68030005), "CurrentFileName"}, {int32_t(0x68030004), "CurrentDBName"},
        {int32_t(0x68030003), "DBNameString"},    {int32_t(0x68030002), "FileString"},
        {int32_t(0x6003000E), "UpLoadMenuNo"},    {int32_t(0x6003000F), "UpLoadCurrentFileName"},
        {int32_t(0x68030001), "CurrentMenuNo"},   {int32_t(0x68030000), "Backuptimes"},
        {int32_t(0x60030010), "ToolSetup"},       {int32_t(0x60030011), "AutoBackup"},
        {int32_t(0x60030012), "AutoRepair"},      {int32_t(0x60030013), "IsBackuped"},
        {int32_t(0x60030019), "UpLoadBackupDay"}, {int32_t(0x6003001F), "DownloadPic"},
        {int32_t(0x60030020), "UploadPic"},       {int32_t(0x68030021), "NumCount"},
    };
    // Each slot is checked for both its name and its dispatch id, so reordering, adding or
    // renumbering any member fails here.
    const auto &table = byProgId->typeInfo().members();
    ASSERT_EQ(table.size(), std::size(members));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, QString::fromLatin1(members[i].name));
        EXPECT_EQ(byProgId->dispIdOf(QString::fromLatin1(members[i].name)), members[i].dispId) << members[i].name;
    }

    // Let through one object, read through the other.
    byProgId->propertyLet(QEBBaseInfo::kBackWay, vb::Variant("/d/"));
    // Conversions are checked in both directions: an int16 9 reads back as the string "9", and the
    // string "12" reads back as the long 12.
    byProgId->propertyLet(QEBBaseInfo::kBackuptimes, vb::Variant(int16_t(9)));
    byProgId->propertyLet(QEBBaseInfo::kNumCount, vb::Variant("12"));
    EXPECT_EQ(byClassId->BackWay(), QStringLiteral("/d/"));
    EXPECT_EQ(byClassId->propertyGet(QEBBaseInfo::kBackuptimes).asString(), QStringLiteral("9"));
    EXPECT_EQ(byClassId->propertyGet(QEBBaseInfo::kNumCount).asLong(), 12);
    // The index is exposed as a VB Integer variant.
    EXPECT_EQ(byClassId->propertyGet(QEBBaseInfo::kCurrentFileIndex).type(), vb::VarType::Integer);
    // The scanned values are read-only.
    EXPECT_EQ(errorOf([&] { byProgId->propertyLet(QEBBaseInfo::kFileString, vb::Variant("a.kvb/")); }),
              vb::err::NoSuchMember);
    // A conversion error reaches the host; an unknown name-matching call returns False.
    EXPECT_EQ(errorOf([&] { byProgId->propertyLet(QEBBaseInfo::kBackuptimes, vb::Variant("x")); }),
              vb::err::TypeMismatch);
    // A file name that matches nothing makes UpLoadCurrentFileName return False instead of raising
    // an error.
    automation::Args args{vb::Variant("none.kvb")};
    EXPECT_EQ(byProgId->callMethod(QEBBaseInfo::kUpLoadCurrentFileName, args).asBoolean(), false);

    ModPub::Context() = ModPub::AccountContext();
    // The back folder set through the property let is static, so it is cleared on its own.
    ModPub::setBackWay(QString());
}

}  // namespace
