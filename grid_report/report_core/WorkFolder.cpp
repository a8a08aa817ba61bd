#include "grid_report/report_core/WorkFolder.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <signal.h>
#include <string>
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

// A folder of ours (not a link) under `path`: only what this library made
// is ever removed.
bool isOurFolder(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

void removeFolder(const std::string &path)
{
    std::error_code ignored;
    if (isOurFolder(path)) std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

// The process id a folder's name stands for ("1234", no sign, no leading
// zero), else 0.
pid_t pidOfName(const char *name)
{
    long long value = 0;
    if (name[0] < '1' || name[0] > '9') return 0;
    for (const char *c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + (*c - '0');
        if (value > INT_MAX) return 0;
    }
    return pid_t(value);
}

// The work folders of this process, removed when the library unloads (a
// process that ends normally unloads it too). Their pages and mail are
// business data and must not stay behind in a cache folder. The folders of
// processes that ended without unloading (killed, crashed) go at the next
// process's first use of the library folder.
struct Folders {
    std::mutex mutex;
    std::set<std::string> made;
    std::set<std::string> swept;

    ~Folders()
    {
        // Only the folders named by this process's id: a child forked
        // without a new program ends with a copy of its parent's list.
        const std::string self = '/' + std::to_string(::getpid());
        for (const std::string &folder : made)
            if (folder.ends_with(self)) removeFolder(folder);
    }

    // Removes the folders under `library` whose process has ended: named by
    // a process id, ours, and no process of that id runs. A folder whose id
    // belongs to a running process stays, even when that process is another
    // program that got the id later.
    void sweep(const std::string &library)
    {
        if (!swept.insert(library).second) return;
        DIR *dir = ::opendir(library.c_str());
        if (!dir) return;
        const pid_t self = ::getpid();
        while (const dirent *entry = ::readdir(dir)) {
            const pid_t pid = pidOfName(entry->d_name);
            if (pid <= 0 || pid == self) continue;
            const std::string path = library + '/' + entry->d_name;
            if (!isOurFolder(path)) continue;
            if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
            removeFolder(path);
        }
        ::closedir(dir);
    }
};

Folders &folders()
{
    static Folders f;
    return f;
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
    Folders &f = folders();
    const std::lock_guard<std::mutex> lock(f.mutex);
    f.made.insert(QFile::encodeName(folder).toStdString());
    f.sweep(QFile::encodeName(library).toStdString());
    return folder;
}

}  // namespace greport
