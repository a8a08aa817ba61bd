// Writes the files that the build puts into the program folder: the template
// accounts database Lxzm.new, an empty system database SysBase.mdb and the
// workgroup file varnoke.img. The workgroup password comes from the
// installation's settings file (varnoke.ini) in the same folder.
#include "data/Fixture.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/Workgroup.h"
#include "platform/win32/DeploymentSettings.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// Each file is written beside its final name and then moved over it, so an
// interrupted build never leaves half a file under the final name.
void writeAtomically(const QString &path, const std::function<void(const QString &)> &write)
{
    const QString work = path + QStringLiteral(".building");
    QFile::remove(work);
    jet::removeCompanions(work);
    write(work);
    std::filesystem::rename(std::filesystem::path(work.toStdU16String()), std::filesystem::path(path.toStdU16String()));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    try {
        const QString password = win32::workgroupPassword(folder);
        if (password.isEmpty()) {
            std::fprintf(stderr, "%s: %s holds no workgroup password\n", argv[0],
                         win32::deploymentSettingsFile(folder).toLocal8Bit().constData());
            return 1;
        }
        writeAtomically(folder + QStringLiteral("Lxzm.new"), [](const QString &p) { data::writeTemplate(p); });
        writeAtomically(folder + QStringLiteral("SysBase.mdb"), [](const QString &p) { data::writeSystemDatabase(p); });
        writeAtomically(folder + QStringLiteral("varnoke.img"), [&](const QString &p) {
            jet::writeWorkgroupFile(p, QStringLiteral("varnoke"), password);
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
