// Classes of libraries this test program does not link (the title banner, the
// hover button, the bar library), created by program id: their library is
// loaded from the program folder on first use.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Dispatch.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace automation;

TEST(ClassRegistry, CreatesClassesOfLibrariesTheHostDidNotLink)
{
    struct Case {
        const char *progId;
        const char *classId;
        int32_t captionId;  // 0: no caption to try
    };
    // In this order, as the banner's library links the bar library.
    const std::vector<Case> cases = {
        // The library's file name in another case (libqebBarlib.so).
        {"QEBBarlib.CBars", "{31E160E2-9804-4B6B-ABE0-D263FCB67919}", 0},
        // The type library's name differs from the library's (libQEBMenuInfo.so).
        {"MQEBMenuInfo.QEBMenuInfo", "{6F41554B-F8EF-4B43-AD9C-DE5D99A7104C}", int32_t(0x68030001)},
        // Program ids compare without case (libQEBCoolBtn.so).
        {"qebcoolbutton.QEBCOOLBTN", "{D1F1E7B5-53AF-4374-843E-35A23A827B21}", int32_t(0x6803000A)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.progId);
        const QString progId = QString::fromLatin1(c.progId);
        vb::ObjectRef o = CreateObject(progId);
        auto d = std::dynamic_pointer_cast<Dispatchable>(o);
        ASSERT_TRUE(d);
        EXPECT_EQ(ClassRegistry::instance().classIdOf(progId), QString::fromLatin1(c.classId));
        if (c.captionId) {
            d->propertyLet(c.captionId, vb::Variant("账套属性"));
            EXPECT_EQ(d->propertyGet(c.captionId).asString(), QStringLiteral("账套属性"));
        }
        // Once loaded, its class ids are known as well.
        EXPECT_TRUE(CreateObject(QString::fromLatin1(c.classId)));
    }
}

TEST(ClassRegistry, LoadsOnlyPlainLibraryNamesFromTheProgramFolder)
{
    struct Case {
        const char *progId;
        const char *library;
    };
    const std::vector<Case> names = {
        {"QEBLXDom.TFilters", "QEBLXDom"},
        {"QEBXCom.QEBRegSet", "QEBXmlCom"},
        {"mqebmenuinfo.QEBMenuInfo", "QEBMenuInfo"},
        {"Lib_2.Class", "Lib_2"},
        {"../QEBMenuInfo.QEBMenuInfo", ""},
        {"/tmp/x.Y", ""},
        {"a/b.C", ""},
        {"lib-x.Y", ""},
        {"QEB LX.Y", ""},
        {".Y", ""},
        {"NoPoint", ""},
    };
    for (const Case &c : names)
        EXPECT_EQ(ClassRegistry::libraryOf(QString::fromLatin1(c.progId)), QString::fromLatin1(c.library)) << c.progId;

    for (const char *progId : {"NoSuchLibrary.Class", "qeb_forms.NoSuchClass", "../bin/QEBMenuInfo.QEBMenuInfo",
                               "{00000000-0000-0000-0000-000000000001}"})
        EXPECT_EQ(errorOf([&] { CreateObject(QString::fromLatin1(progId)); }), kCannotCreateObject) << progId;

    // A library in the current folder is never loaded.
    const QString programDir = qEnvironmentVariable("QEB_PROGRAM_DIR");
    ASSERT_FALSE(programDir.isEmpty());
    QTemporaryDir cwd;
    const QString planted = QDir(cwd.path()).filePath(QStringLiteral("libQEBCwdOnly.so"));
    ASSERT_TRUE(QFile::copy(QDir(programDir).filePath(QStringLiteral("libQEBMenuInfo.so")), planted));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    const int error = errorOf([] { CreateObject(QStringLiteral("QEBCwdOnly.QEBMenuInfo")); });
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_EQ(error, kCannotCreateObject);
    EXPECT_EQ(dlopen(QFile::encodeName(planted).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}
