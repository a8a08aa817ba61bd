/*
 * Checks that the workgroup password comes only from the settings file in the given folder: empty
 * without the file, and the file's value once it holds one.
 */
#include "platform/win32/DeploymentSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DeploymentSettings, PasswordComesOnlyFromTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    // The folder is passed with its trailing slash, and the file name is appended to it unchanged.
    EXPECT_EQ(win32::deploymentSettingsFile(QStringLiteral("/opt/澄屿8800/")), QStringLiteral("/opt/澄屿8800/varnoke.ini"));

    // No settings file: no password at all, nothing built in.
    EXPECT_EQ(win32::workgroupPassword(folder), QString());

    QFile f(win32::deploymentSettingsFile(folder));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The blanks around "=" and the leading comment line check that the value comes back trimmed.
    f.write("; installation settings\r\n[workgroup]\r\npassword = test-pw-1\r\n");
    f.close();
    EXPECT_EQ(win32::workgroupPassword(folder), QStringLiteral("test-pw-1"));
}

}  // namespace
