#include "platform/win32/Shell.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace win32 {

namespace {

QMutex g_mutex;

QString &opener()
{
    static QString program = QStringLiteral("xdg-open");
    return program;
}

}  // namespace

void setOpenProgram(const QString &program)
{
    QMutexLocker lock(&g_mutex);
    opener() = program;
}

QString openProgram()
{
    QMutexLocker lock(&g_mutex);
    return opener();
}

bool openWithApplication(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(openProgram(), {path});
}

int platformId()
{
    return VER_PLATFORM_WIN32_NT;
}

}  // namespace win32
