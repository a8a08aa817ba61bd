#pragma once
// A folder of the running test's own under the test's home (QEB_TEST_HOME),
// made afresh, where what the test writes stays for a look after the run.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace wbtest {

class TestDir {
public:
    TestDir()
    {
        const QByteArray home = qgetenv("QEB_TEST_HOME");
        const QString base = home.isEmpty() ? QDir::tempPath() + QStringLiteral("/qeb_workbook_tests") : QString::fromLocal8Bit(home);
        path_ = base + u'/' + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(path_).removeRecursively();
        QDir().mkpath(path_);
    }
    const QString &path() const { return path_; }
    QString filePath(const QString &name) const { return path_ + u'/' + name; }

private:
    QString path_;
};

}  // namespace wbtest
