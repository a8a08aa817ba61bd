#include "grid_report/report_core/WorkFolder.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace greport {

namespace {
// Makes `path` a folder of ours alone: created 0700, or an existing folder
// (not a link) that we own and nobody else may enter.
bool ownFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}
}  // namespace

QString privateWorkFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(base);
    const QString library = QDir::cleanPath(base + QStringLiteral("/QEBGReport"));
    const QString folder = library + QLatin1Char('/') + QString::number(::getpid());
    if (!ownFolder(library) || !ownFolder(folder))
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("无法建立报表工作文件夹：") + folder);
    return folder;
}

}  // namespace greport
