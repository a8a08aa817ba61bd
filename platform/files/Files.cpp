/*
 * Copy, delete, existence and listing services that report every failure by throwing vb::Error
 * with the file service's numbers. copyFile validates the source and target names, then offers the
 * copy to the database layer first and falls back to copyPlain when that declines. copyPlain
 * writes a hidden temporary file beside the target, syncs it and has jet::replaceFile rename it
 * over the name. Database-layer errors are mapped onto InUse or CopyFailed. The listing functions
 * read folders directly, leaving out dot files, non-regular entries and names that are not valid
 * UTF-8.
 */
#include "platform/files/Files.h"

#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

[[noreturn]] void raise(int number, const QString &description)
{
    throw vb::Error(number, description);
}

// Built from UTF-16, so a name with characters outside the local encoding still reaches
// std::filesystem unchanged.
std::filesystem::path fsPath(const QString &p) { return std::filesystem::path(p.toStdU16String()); }

// A database file is copied by the database layer, which owns every engine
// handle; its failures are told here in the file service's numbers.
bool copyDatabase(const QString &source, const QString &target)
{
    try {
        // A false result sends copyFile on to copyPlain; only a thrown error is translated here.
        return jet::copyDatabaseFile(source, target);
    } catch (const vb::Error &e) {
        // A target held by another connection becomes InUse; every other engine error becomes
        // CopyFailed, both keeping the engine's description.
        if (e.number() == jet::err::FileInUse)
            raise(err::InUse, QStringLiteral("不能复制文件[%1]到[%2]：%3").arg(source, target, e.description()));
        raise(err::CopyFailed, QStringLiteral("复制文件[%1]到[%2]失败：%3").arg(source, target, e.description()));
    }
}

void copyPlain(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        raise(err::CopyFailed, QStringLiteral("读取文件[%1]失败：%2").arg(source, in.errorString()));
    // Written whole beside the target, then renamed over its name, as a
    // database is: a link there is replaced, never written through.
    const QString temporary = jet::hiddenFileBeside(QFileInfo(target).absolutePath() + QLatin1Char('/'),
                                                    QStringLiteral("qebcopy"), QStringLiteral(".tmp"));
    QFile out(temporary);
    // Every failure after the temporary file is opened goes through here, so that no temporary
    // file stays in the target's folder and the old target is never touched.
    auto fail = [&](const QString &description) {
        out.close();
        QFile::remove(temporary);
        raise(err::CopyFailed, description);
    };
    // NewOnly refuses a name that already exists, so the temporary file is always a fresh file and
    // never something placed there beforehand.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(QStringLiteral("写入文件[%1]失败：%2").arg(target, out.errorString()));
    QByteArray chunk;
    // Reads at most 1 MiB (1 << 20 bytes) at a time; an empty chunk ends the loop, both at the end
    // of the file and on a read error, which is why the error is checked after the loop. An empty
    // source writes nothing and yields an empty copy.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) fail(QStringLiteral("写入文件[%1]失败：%2").arg(target, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        fail(QStringLiteral("读取文件[%1]失败：%2").arg(source, in.errorString()));
    if (!out.flush()) fail(QStringLiteral("写入文件[%1]失败：%2").arg(target, out.errorString()));
    out.close();
    // Synced before the rename so that after a crash the target's name holds either the old file
    // or the whole new one.
    if (const int e = syncToDisk(temporary))
        fail(QStringLiteral("写入文件[%1]失败：%2").arg(target, QString::fromLocal8Bit(std::strerror(e))));
    try {
        jet::replaceFile(temporary, target);
    } catch (const vb::Error &e) {
        // The rename failed, so the temporary file is still there and must go.
        QFile::remove(temporary);
        if (e.number() == jet::err::FileInUse)
            raise(err::InUse, QStringLiteral("不能复制文件[%1]到[%2]：%3").arg(source, target, e.description()));
        raise(err::CopyFailed, QStringLiteral("复制文件[%1]到[%2]失败：%3").arg(source, target, e.description()));
    }
}

bool hasWildcard(const QString &path)
{
    return path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'));
}

}  // namespace

int syncToDisk(const QString &path)
{
    int fd;
    do {
        // An open interrupted by a signal is retried; any other failure returns its errno at once.
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    const int e = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return e;
}

bool isSameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    // The error_code overload does not throw: a missing path sets ec, and the result is then
    // false.
    return std::filesystem::equivalent(fsPath(a), fsPath(b), ec) && !ec;
}

bool isSameFileAsName(const QString &file, const QString &name)
{
    struct stat f {}, n {};
    // stat follows links on the file side while lstat leaves the name as it stands, so a link at
    // the name compares as the link itself.
    return ::stat(QFile::encodeName(file).constData(), &f) == 0 &&
           ::lstat(QFile::encodeName(name).constData(), &n) == 0 && f.st_dev == n.st_dev && f.st_ino == n.st_ino;
}

void copyFile(const QString &source, const QString &target, bool overwrite)
{
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isFile()) raise(err::FileNotFound, QStringLiteral("找不到文件[%1]。").arg(source));
    // The target is a name: a link under it is replaced, never followed.
    const QFileInfo dst(target);
    // isSymLink covers a dangling link, which exists() reports as missing but which still occupies
    // the name.
    const bool taken = dst.exists() || dst.isSymLink();
    // A link to a folder passes this check: like any link at the target, it is replaced rather
    // than entered.
    if (target.isEmpty() || target.endsWith(QLatin1Char('/')) || (dst.isDir() && !dst.isSymLink()))
        raise(err::PathNotFound, QStringLiteral("复制的目标[%1]不是文件。").arg(target));
    // Checked before overwrite, so copying a file onto itself reports SameFile even when
    // overwriting is off.
    if (taken && isSameFileAsName(source, target))
        raise(err::SameFile, QStringLiteral("不能将文件[%1]复制到它自身。").arg(source));
    if (taken && !overwrite) raise(err::FileExists, QStringLiteral("文件[%1]已经存在。").arg(target));
    // Checked after the name tests, so a missing folder is reported as PathNotFound only for names
    // that are otherwise valid.
    if (!dst.absoluteDir().exists())
        raise(err::PathNotFound, QStringLiteral("找不到路径[%1]。").arg(dst.absolutePath()));

    const QString absSource = jet::absolutePath(source);
    const QString absTarget = jet::absolutePath(target);
    try {
        // The false argument is passed through to the database layer; a name that is too long is
        // reported as CopyFailed with that layer's description, before anything is written.
        jet::checkNameLength(absTarget, false);
    } catch (const vb::Error &e) {
        raise(err::CopyFailed, QStringLiteral("复制文件[%1]到[%2]失败：%3").arg(absSource, absTarget, e.description()));
    }
    if (!copyDatabase(absSource, absTarget)) copyPlain(absSource, absTarget);
}

void deleteFile(const QString &path, bool force)
{
    const QFileInfo info(path);
    // A dangling link counts as a file to delete, so the link itself is removed; a folder is
    // reported as not found.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()) || info.isDir())
        raise(err::FileNotFound, QStringLiteral("找不到文件[%1]。").arg(path));
    // Read-only as the file's own attribute says, whoever runs the program.
    if (!force && !(info.permissions() & QFileDevice::WriteOwner))
        raise(err::PermissionDenied, QStringLiteral("文件[%1]是只读的，不能删除。").arg(path));
    QFile file(path);
    if (!file.remove()) raise(err::DeleteFailed, QStringLiteral("不能删除文件[%1]：%2").arg(path, file.errorString()));
    // Companions are removed only after the file itself has gone, so a failed removal leaves them
    // in place.
    jet::removeCompanions(path);
}

bool ordinaryFileExists(const QString &path)
{
    // These names can never be one ordinary file, so they are rejected before touching the file
    // system; an empty path would otherwise resolve against the working folder.
    if (path.isEmpty() || hasWildcard(path) || path.endsWith(QLatin1Char('/'))) return false;
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

QString findFileNoCase(const QString &folder, const QString &name)
{
    // A name with a slash would reach into a subfolder and is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    const QDir dir(folder);
    // An exact match is taken first, so of two names that differ only in case, the exact one wins.
    if (QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    // Sorted by name, so when only case-insensitive matches exist, the first in that order is
    // returned.
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

QStringList ordinaryFiles(const QString &folder, const QString &pattern, QStringList *skipped)
{
    // The wildcard is anchored over the whole name, so "*.kvb" does not match "c.kvb.bak".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    // The folder is read as bytes: a name is handed on only when it is valid
    // UTF-8, since no path built from a name decoded with replacements would
    // name the file.
    const QByteArray dirBytes = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *dir = ::opendir(dirBytes.constData());
    if (!dir) return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw.startsWith('.')) continue;
        // A fresh stateless decoder for each entry, so an error in one name does not carry over to
        // the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(raw);
        // The pattern is tested first, so skipped lists only entries the caller asked for,
        // including badly encoded ones, which are shown with replacement characters.
        if (!re.match(name).hasMatch()) continue;
        if (utf8.hasError()) {
            if (skipped) *skipped << QStringLiteral("[%1] 名称不是有效的 UTF-8，已跳过").arg(name);
            continue;
        }
        // A regular file, or a link to one; never a folder, device, FIFO or
        // socket, nor a link to one (or to nothing).
        struct stat st {};
        const QByteArray path = dirBytes + '/' + raw;
        // stat follows links, so a link to a regular file is listed, while a dangling link fails
        // stat and is skipped.
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (skipped) *skipped << QStringLiteral("[%1] 不是普通文件，已跳过").arg(name);
            continue;
        }
        names << name;
    }
    ::closedir(dir);
    // readdir order is arbitrary; sorting by code unit puts upper case before lower case, as in
    // "A.KVB" before "b.kvb".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace files
