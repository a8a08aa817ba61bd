#pragma once
// Watching another process's file locks from a test without touching them:
// a program that guards its single instance with a lock (flock) holds it
// while it runs, so "it holds its lock" is the event a test waits for when it
// starts a program and needs it running.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QThread>

namespace qebtest {

// Whether process `pid` holds an exclusive file lock (flock) now, as the
// kernel lists it in /proc/locks; reading the list never disturbs a lock.
inline bool holdsFileLock(qint64 pid)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[1] == "FLOCK" && f[3] == "WRITE" && f[4].toLongLong() == pid)
            return true;
    }
    return false;
}

// Waits until process `pid` holds a file lock; false when `limit` passes
// first (a generous limit: only a process that never gets there reaches it).
inline bool waitForFileLock(qint64 pid, QDeadlineTimer limit = QDeadlineTimer(30000))
{
    while (!holdsFileLock(pid)) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

}  // namespace qebtest
