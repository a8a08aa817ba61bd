/*
 * Opens a lock file by name, takes an exclusive flock on it without waiting, and then checks that
 * the name still leads to the file whose lock is held. A static hook, empty unless tests set it,
 * runs between the open and the lock so that a replacement can be staged at that point.
 */
#include "platform/files/FileLock.h"
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

std::function<void(const QString &)> &betweenOpenAndLockHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

}  // namespace

void setBetweenOpenAndLockHook(std::function<void(const QString &path)> hook)
{
    betweenOpenAndLockHook() = std::move(hook);
}

int lockWithoutWaiting(const QString &path, LockFileOpen open)
{
    const QByteArray name = QFile::encodeName(path);
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    if (open == LockFileOpen::New) flags |= O_CREAT | O_EXCL;
    if (open == LockFileOpen::ExistingOrNew) flags |= O_CREAT;
    const int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0) return -1;
    if (betweenOpenAndLockHook()) betweenOpenAndLockHook()(path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    struct stat held {}, named {};
    // lstat, not stat, so that a link put under the name never matches the held file; a removed
    // name fails lstat and so also gives -1.
    if (::fstat(fd, &held) != 0 || ::lstat(name.constData(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace files
