// The running program: folder, version, command line.
#include "platform/forms/App.h"
#include "platform/forms/Delay.h"
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace forms;

// Expects the test executable to be named qeb_forms_tests, its version to be 1.0 and its title to
// be unset.
TEST(App, PathVersionAndCommandLine)
{
    EXPECT_EQ(App::Path(), QCoreApplication::applicationDirPath() + QStringLiteral("/"));
    EXPECT_EQ(App::EXEName(), QStringLiteral("qeb_forms_tests"));
    const QString programDir = qEnvironmentVariable("QEB_PROGRAM_DIR");
    // The library folder is only checked when the environment gives the program folder.
    if (!programDir.isEmpty()) {
        // A library's own folder is the program folder where it was built.
        EXPECT_EQ(App::LibraryPath(reinterpret_cast<const void *>(&forms::DoEvents)),
                  QDir(programDir).canonicalPath() + QStringLiteral("/"));
    }
    // Any function address inside the library identifies the library file.
    EXPECT_TRUE(App::LibraryFileName(reinterpret_cast<const void *>(&forms::DoEvents)).startsWith("libqeb_forms"));

    EXPECT_EQ(App::Major(), 1);
    EXPECT_EQ(App::Minor(), 0);
    EXPECT_EQ(App::Title(), App::EXEName());
    App::setTitle(QStringLiteral("澄屿8800"));
    EXPECT_EQ(App::Title(), QStringLiteral("澄屿8800"));
    // Clears the title set above so it does not carry into other tests.
    App::setTitle(QString());

    EXPECT_EQ(App::joinCommandLine({}), QString());
    EXPECT_EQ(App::joinCommandLine({QStringLiteral("a.kvb")}), QStringLiteral("a.kvb"));
    EXPECT_EQ(App::joinCommandLine({QStringLiteral("正在修理帐目文件"), QStringLiteral("x")}),
              QStringLiteral("正在修理帐目文件 x"));
    // Command is the arguments after the program name, joined by single spaces.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    EXPECT_EQ(App::Command(), args.join(QLatin1Char(' ')));
}
