#include "platform/forms/SingleInstance.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {

namespace {

// A folder of this user that nobody else can write into or replace: a real
// folder (not a link), owned by us, with no rights for group or others.
bool isPrivateFolder(const QString &folder)
{
    struct stat st {};
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("qeb-%1").arg(geteuid()));
    const QByteArray name = QFile::encodeName(own);
    // Made with no rights for others. An existing one is used only when it is
    // our own real folder (its rights are then closed again, should they have
    // been opened): a folder or link planted under our name by someone else
    // is not used.
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat st {};
    const bool ours = fstat(fd, &st) == 0 && st.st_uid == geteuid() && ((st.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours && isPrivateFolder(own) ? own : QString();
}

SingleInstance::SingleInstance(const QString &programName, const QString &folder)
{
    // The program name becomes part of a file name: keep it to safe characters.
    QString key = programName;
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (key.isEmpty())
        key = QStringLiteral("program");
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    if (!dir.isEmpty())
        path_ = QDir(dir).filePath(QStringLiteral("qeb-") + key + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance()
{
    // Closing the file releases the lock; the file stays for the next start.
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::PrevInstance()
{
    if (tried_)
        return refused_;
    tried_ = true;
    if (path_.isEmpty())
        return false;
    // Opened for reading, which is all a lock needs (a read-only file left
    // there serves as well); never follows a link, and never hands the
    // descriptor to a child process (a child would keep the lock alive after
    // this program ends).
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return false;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    refused_ = held;
    return refused_;
}

}  // namespace forms
