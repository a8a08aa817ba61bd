#include "platform/win32/Processes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <map>
#include <memory>

namespace win32 {

namespace {

struct Table {
    QMutex mutex;
    std::map<int64_t, std::unique_ptr<QProcess>> children;
};

Table &table()
{
    // Never destroyed: children still running when the program ends are left
    // to run on, as the platform's processes were, rather than killed by a
    // destructor during shutdown.
    static auto *t = new Table;
    return *t;
}

bool stillRuns(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return false;
    // Picks up an exit that no event loop has delivered yet.
    p.waitForFinished(0);
    return p.state() != QProcess::NotRunning;
}

}  // namespace

int64_t startProcess(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted())
        return 0;
    const int64_t pid = process->processId();
    if (pid <= 0)
        return 0;
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.children[pid] = std::move(process);
    return pid;
}

bool isChildRunning(int64_t pid)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.children.find(pid);
    if (it == t.children.end())
        return false;
    if (stillRuns(*it->second))
        return true;
    t.children.erase(it);
    return false;
}

bool endChildProcess(int64_t pid)
{
    if (pid == 0)
        return false;
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.children.find(pid);
    if (it == t.children.end())
        return false;
    std::unique_ptr<QProcess> process = std::move(it->second);
    t.children.erase(it);
    if (!stillRuns(*process))
        return false;
    process->kill();
    return process->waitForFinished(5000);
}

}  // namespace win32
