#pragma once
// The running test program's home folder: QEB_TEST_HOME, which the test
// runner sets to the program's own folder under build/test-home. A test
// program started by hand without it writes under the system's temporary
// folder instead, never at the top of the file system.
#include <QDir>
#include <QString>

namespace qebtest {

inline QString testHome()
{
    const QString home = qEnvironmentVariable("QEB_TEST_HOME");
    return home.isEmpty() ? QDir::tempPath() + QStringLiteral("/qeb-test-home") : home;
}

// The folder at `relative` under the test home, emptied and made afresh.
inline QString freshTestFolder(const QString &relative)
{
    const QString dir = testHome() + QLatin1Char('/') + relative;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

}  // namespace qebtest
