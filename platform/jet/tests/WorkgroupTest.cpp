// Workgroup files written by earlier builds keep opening: the files under
// data/ were written before the password hash moved to the crypto library,
// one with a short password in Chinese and ASCII, one with a password longer
// than the hash's block (which the hash first shortens to its digest).
#include "platform/jet/JetError.h"
#include "platform/jet/Workgroup.h"
#include "platform/jet/tests/JetTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

QString fixture(const QString &name)
{
    return QDir(qEnvironmentVariable("QEB_TEST_DATA")).filePath(QStringLiteral("data/") + name);
}

struct StoredLogin {
    const char *file;
    const char *user;
    QString password;
};

const QString kLongPassword = QStringLiteral("long-password-").repeated(6) + QStringLiteral("密码");

TEST(Workgroup, StoredHashesOfEarlierBuildsStillLogInAndWrongPasswordsAreRefused)
{
    const StoredLogin cases[] = {
        {"workgroup-short.img", "varnoke", QStringLiteral("结转-Pw;1\"")},
        {"workgroup-long.img", "Varnoke", kLongPassword},
    };
    for (const StoredLogin &c : cases) {
        SCOPED_TRACE(c.file);
        // Each check in its own copy, so no login remembered from another
        // check (the cache is keyed by the file's bytes) hides a hash.
        jettest::Folder f;
        const QString copy = f.path(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(fixture(QString::fromLatin1(c.file)), copy));
        const long long before = jet::passwordHashCount();
        jet::checkLogin(copy, QStringLiteral("VARNOKE"), c.password);
        EXPECT_EQ(jet::passwordHashCount(), before + 1);

        QString wrong = c.password;
        wrong[wrong.size() - 1] = QLatin1Char('x');
        for (const QString &bad : {wrong, c.password.left(c.password.size() - 1), QString()})
            EXPECT_EQ(jettest::errorOf([&] { jet::checkLogin(copy, QStringLiteral("varnoke"), bad); }).number(),
                      jet::err::LoginFailed);
        EXPECT_EQ(jettest::errorOf([&] { jet::checkLogin(copy, QStringLiteral("admin"), c.password); }).number(),
                  jet::err::LoginFailed);
    }
}

TEST(Workgroup, AFileWrittenNowOpensWithItsPasswordOnly)
{
    jettest::Folder f;
    const QString file = f.path(QStringLiteral("new.img"));
    jet::writeWorkgroupFile(file, QStringLiteral("varnoke"), kLongPassword);
    jet::checkLogin(file, QStringLiteral("varnoke"), kLongPassword);
    EXPECT_EQ(jettest::errorOf([&] { jet::checkLogin(file, QStringLiteral("varnoke"), f.password); }).number(),
              jet::err::LoginFailed);
}

}  // namespace
