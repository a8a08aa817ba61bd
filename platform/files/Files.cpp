#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <filesystem>
#include <sqlite3.h>

namespace files {

namespace {

constexpr int kBusyTimeoutMs = 2000;

[[noreturn]] void raise(int number, const QString &description)
{
    throw vb::Error(number, description);
}

std::filesystem::path fsPath(const QString &p) { return std::filesystem::path(p.toStdU16String()); }

// A database connection of the copy, closed on every path out.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
};

enum class Kind { Database, OtherFile };

// Whether the source is a database file, found out through the engine: the
// engine keeps other connections' locks of this process intact, which a
// plain open and close of the file would drop.
Kind sourceKind(const QString &source, Handle &src)
{
    if (QFileInfo(source).size() == 0) return Kind::OtherFile;
    for (int flags : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE}) {
        sqlite3_close_v2(src.db);
        src.db = nullptr;
        int rc = sqlite3_open_v2(source.toUtf8().constData(), &src.db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(src.db, 1);
            sqlite3_busy_timeout(src.db, kBusyTimeoutMs);
            rc = sqlite3_exec(src.db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) return Kind::Database;
        const int primary = rc & 0xff;
        if (primary == SQLITE_NOTADB) return Kind::OtherFile;
        // A database left with a journal to roll back cannot be read
        // read-only; a read-write open rolls it back first, as any open does.
        if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY || primary == SQLITE_CANTOPEN) continue;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            raise(err::InUse, QStringLiteral("文件[%1]正被其他用户使用，无法复制。").arg(source));
        raise(err::CopyFailed, QStringLiteral("读取文件[%1]失败：%2").arg(source, src.message()));
    }
    raise(err::CopyFailed, QStringLiteral("读取文件[%1]失败：%2").arg(source, src.message()));
}

void removeCompanions(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString p = path + QLatin1String(suffix);
        if (QFileInfo::exists(p)) QFile::remove(p);
    }
}

bool backupInto(Handle &src, const QString &target, QString &failure, bool &notADatabase)
{
    Handle dst;
    notADatabase = false;
    if (sqlite3_open_v2(target.toUtf8().constData(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        failure = dst.message();
        return false;
    }
    sqlite3_extended_result_codes(dst.db, 1);
    sqlite3_busy_timeout(dst.db, kBusyTimeoutMs);
    sqlite3_backup *backup = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!backup) {
        failure = dst.message();
        notADatabase = (sqlite3_errcode(dst.db) & 0xff) == SQLITE_NOTADB;
        return false;
    }
    int rc;
    int waits = 0;
    // One step copies every page, so the copy is one consistent state of the source.
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits * 20 > kBusyTimeoutMs) break;
        QThread::msleep(20);
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) return true;
    const int primary = rc & 0xff;
    notADatabase = primary == SQLITE_NOTADB;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        failure.clear();
        throw vb::Error(err::InUse, QStringLiteral("目标文件[%1]正被其他用户使用，无法复制。").arg(target));
    }
    failure = QString::fromUtf8(sqlite3_errstr(rc));
    return false;
}

void copyDatabase(Handle &src, const QString &source, const QString &target)
{
    const bool existed = QFileInfo::exists(target);
    if (!existed) removeCompanions(target);  // a stale journal must not reach the new file
    QString failure;
    bool notADatabase = false;
    if (backupInto(src, target, failure, notADatabase)) return;
    if (existed && notADatabase) {
        // The old target is no database: it is replaced whole.
        if (!QFile::remove(target))
            raise(err::CopyFailed, QStringLiteral("不能替换文件[%1]。").arg(target));
        removeCompanions(target);
        if (backupInto(src, target, failure, notADatabase)) return;
    }
    if (!existed) {
        QFile::remove(target);
        removeCompanions(target);
    }
    raise(err::CopyFailed, QStringLiteral("复制文件[%1]到[%2]失败：%3").arg(source, target, failure));
}

void copyPlain(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        raise(err::CopyFailed, QStringLiteral("读取文件[%1]失败：%2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        raise(err::CopyFailed, QStringLiteral("写入文件[%1]失败：%2").arg(target, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            raise(err::CopyFailed, QStringLiteral("写入文件[%1]失败：%2").arg(target, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        raise(err::CopyFailed, QStringLiteral("读取文件[%1]失败：%2").arg(source, in.errorString()));
    if (!out.commit()) raise(err::CopyFailed, QStringLiteral("写入文件[%1]失败：%2").arg(target, out.errorString()));
    removeCompanions(target);
}

bool hasWildcard(const QString &path)
{
    return path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'));
}

}  // namespace

bool isSameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), ec) && !ec;
}

void copyFile(const QString &source, const QString &target, bool overwrite)
{
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isFile()) raise(err::FileNotFound, QStringLiteral("找不到文件[%1]。").arg(source));
    const QFileInfo dst(target);
    if (target.isEmpty() || target.endsWith(QLatin1Char('/')) || dst.isDir())
        raise(err::PathNotFound, QStringLiteral("复制的目标[%1]不是文件。").arg(target));
    if (dst.exists() && isSameFile(source, target))
        raise(err::SameFile, QStringLiteral("不能将文件[%1]复制到它自身。").arg(source));
    if (dst.exists() && !overwrite) raise(err::FileExists, QStringLiteral("文件[%1]已经存在。").arg(target));
    if (!dst.absoluteDir().exists())
        raise(err::PathNotFound, QStringLiteral("找不到路径[%1]。").arg(dst.absolutePath()));

    const QString absSource = src.absoluteFilePath();
    const QString absTarget = dst.absoluteFilePath();
    Handle handle;
    if (sourceKind(absSource, handle) == Kind::Database)
        copyDatabase(handle, absSource, absTarget);
    else
        copyPlain(absSource, absTarget);
}

void deleteFile(const QString &path, bool force)
{
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()) || info.isDir())
        raise(err::FileNotFound, QStringLiteral("找不到文件[%1]。").arg(path));
    // Read-only as the file's own attribute says, whoever runs the program.
    if (!force && !(info.permissions() & QFileDevice::WriteOwner))
        raise(err::PermissionDenied, QStringLiteral("文件[%1]是只读的，不能删除。").arg(path));
    QFile file(path);
    if (!file.remove()) raise(err::DeleteFailed, QStringLiteral("不能删除文件[%1]：%2").arg(path, file.errorString()));
    removeCompanions(path);
}

bool ordinaryFileExists(const QString &path)
{
    if (path.isEmpty() || hasWildcard(path) || path.endsWith(QLatin1Char('/'))) return false;
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

QString findFileNoCase(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

QStringList ordinaryFiles(const QString &folder, const QString &pattern)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files, QDir::Name)) {
        if (entry.startsWith(QLatin1Char('.'))) continue;
        if (re.match(entry).hasMatch()) names << entry;
    }
    return names;
}

}  // namespace files
