#include "platform/win32/Shell.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <atomic>
#include <unistd.h>

namespace win32 {

namespace {

QMutex g_mutex;
std::atomic<int> g_running{0};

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

bool openWithApplication(const QString &path, std::function<void(int exitCode)> ended)
{
    if (path.isEmpty())
        return false;
    if (!ended)
        return QProcess::startDetached(openProgram(), {path});
    // Never destroyed while the opener runs (a QProcess ends its child when
    // destroyed): the opener may outlive this process, as the mail program
    // it starts may read the file after we ended.
    auto *process = new QProcess;
    process->setProgram(openProgram());
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Out of our session, so a signal to our terminal's group (Ctrl+C) does
    // not reach the program the user is reading the file in.
    process->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, ended = std::move(ended)](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         ended(status == QProcess::NormalExit ? exitCode : -1);
                         g_running.fetch_sub(1);
                     });
    g_running.fetch_add(1);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        g_running.fetch_sub(1);
        return false;
    }
    return true;
}

int openersRunning()
{
    return g_running.load();
}

int platformId()
{
    return VER_PLATFORM_WIN32_NT;
}

}  // namespace win32
