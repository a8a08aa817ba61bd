#include "grid_report/report_core/WorkFolder.h"
#include "platform/files/FileLock.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace greport {

namespace {

const char kLockName[] = ".lock";
const char kHandedName[] = ".handed";
// The list of handed files is ours, but read with a bound all the same.
constexpr std::size_t kMaxHandedBytes = 1 << 20;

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

// The names the library gives its folders: "<process id>-<16 hex digits>",
// and an older version's "<process id>" alone (no sign, no leading zero).
enum class FolderName { None, Older, Current };

FolderName kindOfName(const char *name, pid_t &pid)
{
    long long value = 0;
    const char *c = name;
    if (*c < '1' || *c > '9') return FolderName::None;
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > INT_MAX) return FolderName::None;
    }
    pid = pid_t(value);
    if (*c == 0) return FolderName::Older;
    if (*c++ != '-') return FolderName::None;
    int digits = 0;
    for (; (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'); ++c) ++digits;
    return *c == 0 && digits == 16 ? FolderName::Current : FolderName::None;
}

// Takes the lock of a folder without waiting: the descriptor that holds it,
// else -1 (a live process holds it, or the folder went meanwhile). The lock
// file is made when missing, so the owner of a folder just made and a sweep
// meet on the same file: whoever locks it first has the folder.
int takeLock(const std::string &folder)
{
    return files::lockWithoutWaiting(QFile::decodeName(QByteArray::fromStdString(folder + '/' + kLockName)),
                                     files::LockFileOpen::ExistingOrNew);
}

bool plainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name != kLockName && name != kHandedName &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::set<std::string> handedNames(const std::string &folder)
{
    std::set<std::string> names;
    const int fd = ::open((folder + '/' + kHandedName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return names;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (text.size() < kMaxHandedBytes && ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) text.append(buffer, std::size_t(n));
    ::close(fd);
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string name = text.substr(from, end - from);
        if (plainName(name)) names.insert(name);
    }
    return names;
}

bool writeAll(int fd, const std::string &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void writeHandedNames(const std::string &folder, const std::set<std::string> &names)
{
    std::string text;
    for (const std::string &name : names) text += name + '\n';
    const int fd = ::open((folder + '/' + kHandedName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    writeAll(fd, text);
    ::close(fd);
}

// The handed files of a folder that are younger than the grace period, by
// the clock the rest of the system reads.
std::set<std::string> youngHandedFiles(const std::string &folder)
{
    std::set<std::string> young;
    const QDateTime oldest = vb::toQDateTime(vb::Now()).addSecs(-kHandedFileGraceSeconds);
    for (const std::string &name : handedNames(folder)) {
        struct stat st {};
        if (::lstat((folder + '/' + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            QDateTime::fromSecsSinceEpoch(st.st_mtime) >= oldest)
            young.insert(name);
    }
    return young;
}

// Removes everything in a folder but its lock, its list and the files in
// `keep`.
void clearFolderBut(const std::string &folder, const std::set<std::string> &keep)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (plainName(name) && !keep.count(name)) names.push_back(name);
        }
        ::closedir(dir);
    }
    for (const std::string &name : names) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder + '/' + name), ignored);
    }
}

// A folder whose lock this process holds, by a process that is over with it:
// what was handed to another program and is still young stays; the rest
// goes, and the folder with it when nothing stays.
void settle(const std::string &folder, const std::set<std::string> &keep)
{
    if (keep.empty()) {
        removeFolder(folder);
        return;
    }
    clearFolderBut(folder, keep);
    writeHandedNames(folder, keep);
}

struct Made {
    std::string library;
    std::string path;
    pid_t owner;
    int lock;
};

// The work folders this process made (and, in a child forked without a new
// program, those of its parent, which the child leaves alone), and the
// library folders it swept.
struct Folders {
    std::mutex mutex;
    std::vector<Made> made;
    std::set<std::string> swept;

    ~Folders()
    {
        // At the unload: this process's own folders go, but for what it
        // handed to other programs. The lock goes with the descriptor.
        const pid_t self = ::getpid();
        for (const Made &m : made) {
            if (m.owner == self) settle(m.path, handedNames(m.path));
            ::close(m.lock);
        }
    }

    const Made *mine(const std::string &library) const
    {
        const pid_t self = ::getpid();
        for (const Made &m : made)
            if (m.owner == self && m.library == library && isOurFolder(m.path)) return &m;
        return nullptr;
    }

    // Settles every folder under `library` whose lock can be taken: its
    // owner is gone. An older version's folder has no lock file; it is
    // taken for a leftover unless a process of its id runs here, which may
    // be that version at work (never this process, which names no folder so).
    void sweep(const std::string &library)
    {
        if (!swept.insert(library).second) return;
        DIR *dir = ::opendir(library.c_str());
        if (!dir) return;
        std::vector<std::string> candidates;
        const pid_t self = ::getpid();
        while (const dirent *entry = ::readdir(dir)) {
            pid_t pid = 0;
            const FolderName kind = kindOfName(entry->d_name, pid);
            if (kind == FolderName::None) continue;
            const std::string path = library + '/' + entry->d_name;
            if (!isOurFolder(path)) continue;
            if (kind == FolderName::Older && pid != self) {
                struct stat st {};
                const bool lockless = ::lstat((path + '/' + kLockName).c_str(), &st) != 0;
                if (lockless && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
            }
            candidates.push_back(path);
        }
        ::closedir(dir);
        for (const std::string &path : candidates) {
            const int fd = takeLock(path);
            if (fd < 0) continue;
            settle(path, youngHandedFiles(path));
            ::close(fd);
        }
    }

    // A new folder under a name no folder has, locked before anyone may
    // sweep it away.
    const Made *make(const std::string &library)
    {
        const pid_t self = ::getpid();
        for (int attempt = 0; attempt < 32; ++attempt) {
            char name[48];
            std::snprintf(name, sizeof name, "%d-%016llx", int(self),
                          static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
            const std::string path = library + '/' + name;
            if (::mkdir(path.c_str(), 0700) != 0) {
                if (errno == EEXIST) continue;
                return nullptr;
            }
            const int fd = takeLock(path);
            if (fd < 0) {
                // A sweep got there first and removes it; or the lock file
                // cannot be made (a full disk), and the empty folder goes.
                ::rmdir(path.c_str());
                continue;
            }
            if (!isOurFolder(path)) {
                ::close(fd);
                continue;
            }
            made.push_back({library, path, self, fd});
            return &made.back();
        }
        return nullptr;
    }
};

Folders &folders()
{
    static Folders f;
    return f;
}

QString libraryFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(base);
    return QDir::cleanPath(base + QStringLiteral("/QEBGReport"));
}
}  // namespace

QString privateWorkFolder()
{
    const QString library = libraryFolder();
    if (!ownFolder(library))
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("无法建立报表工作文件夹：") + library);
    const std::string libraryPath = QFile::encodeName(library).toStdString();
    Folders &f = folders();
    const std::lock_guard<std::mutex> lock(f.mutex);
    f.sweep(libraryPath);
    const Made *m = f.mine(libraryPath);
    if (!m) m = f.make(libraryPath);
    if (!m)
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("无法建立报表工作文件夹：") + library);
    return QFile::decodeName(QByteArray::fromStdString(m->path));
}

void keepHandedFile(const QString &path)
{
    const QFileInfo info(path);
    const std::string folder = QFile::encodeName(QDir::cleanPath(info.absolutePath())).toStdString();
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    if (!plainName(name)) return;
    Folders &f = folders();
    const std::lock_guard<std::mutex> lock(f.mutex);
    const pid_t self = ::getpid();
    for (const Made &m : f.made) {
        if (m.owner != self || m.path != folder) continue;
        std::set<std::string> names = handedNames(folder);
        if (names.insert(name).second) writeHandedNames(folder, names);
        return;
    }
}

}  // namespace greport
