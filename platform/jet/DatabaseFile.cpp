#include "platform/jet/DatabaseFile.h"

#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace jet {

namespace {

// The longest name the folder's file system takes, in bytes.
qsizetype nameMax(const QString &folder)
{
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? qsizetype(n) : 255;
}

std::function<void(const QString &)> &beforeReplaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void removeWhole(const QString &path)
{
    QFile::remove(path);
    removeCompanions(path);
}

}  // namespace

QString absolutePath(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

const QStringList &companionSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

QStringList companionFiles(const QString &path)
{
    QStringList out;
    for (const QString &suffix : companionSuffixes()) out << path + suffix;
    return out;
}

void removeCompanions(const QString &path)
{
    for (const QString &companion : companionFiles(path))
        if (QFileInfo::exists(companion)) QFile::remove(companion);
}

void checkNameLength(const QString &path, bool withCompanions)
{
    const QFileInfo info(absolutePath(path));
    const qsizetype limit = nameMax(info.absolutePath());
    const QString name = info.fileName();
    if (QFile::encodeName(name).size() > limit)
        raise(err::NameTooLong, info.absoluteFilePath(),
              QStringLiteral("名称超过了文件系统允许的 %1 字节，请改用较短的文件名").arg(limit));
    if (!withCompanions) return;
    for (const QString &suffix : companionSuffixes()) {
        if (QFile::encodeName(name + suffix).size() > limit)
            raise(err::NameTooLong, info.absoluteFilePath(),
                  QStringLiteral("数据库写入时要在旁边建立的日志文件[%1]的名称超过了文件系统允许的 %2 字节，"
                                 "请改用较短的文件名")
                      .arg(name + suffix)
                      .arg(limit));
    }
}

void backup(Database &source, Database &target)
{
    sqlite3 *to = target.handle();
    sqlite3_backup *b = sqlite3_backup_init(to, "main", source.handle(), "main");
    if (!b) raiseEngine(to, sqlite3_extended_errcode(to), target.path());
    int rc;
    int waited = 0;
    // One step copies every page, so the copy is one state of the source.
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited >= Database::kBusyTimeoutMs) break;
        QThread::msleep(20);
        waited += 20;
    }
    sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE) return;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) raise(err::FileInUse, target.path());
    raiseEngineCode(rc, QString::fromUtf8(sqlite3_errstr(rc)), target.path());
}

QString hiddenFileBeside(const QString &folder, const QString &stem, const QString &suffix)
{
    for (;;) {
        const QString name = folder + QStringLiteral(".%1-%2%3")
                                          .arg(stem)
                                          .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                          .arg(suffix);
        const QFileInfo info(name);
        if (!info.exists() && !info.isSymLink()) return name;
    }
}

void setBeforeReplaceHook(std::function<void(const QString &temporary)> hook) { beforeReplaceHook() = std::move(hook); }

void replaceFile(const QString &replacementPath, const QString &targetPath)
{
    const QString replacement = absolutePath(replacementPath);
    const QString target = absolutePath(targetPath);
    if (beforeReplaceHook()) beforeReplaceHook()(replacement);
    const QFileInfo info(target);
    std::unique_ptr<ExclusiveFile> held;
    if (info.isSymLink()) {
        // The link itself is replaced; what it points at is never touched.
    } else if (info.exists()) {
        if (!info.isFile()) raise(err::DiskIO, target, QStringLiteral("不是普通文件，不能替换"));
        try {
            held = std::make_unique<ExclusiveFile>(target);
        } catch (const vb::Error &e) {
            // No connection can hold a file that is no (sound) database;
            // one that is held stays as it is.
            if (e.number() != err::NotADatabase && e.number() != err::DatabaseDamaged) throw;
        }
    }
    // Nobody else uses the old file now: a journal beside it is stale and
    // must not reach the new file of that name.
    for (const QString &companion : companionFiles(target)) {
        const QFileInfo c(companion);
        if (c.exists() || c.isSymLink()) QFile::remove(companion);
    }
    if (::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()) != 0)
        raise(err::DiskIO, target, QStringLiteral("不能替换旧文件：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (held) held->release();
}

bool copyDatabaseFile(const QString &sourcePath, const QString &targetPath)
{
    const QString source = absolutePath(sourcePath);
    const QString target = absolutePath(targetPath);
    if (QFileInfo(source).size() == 0) return false;

    std::shared_ptr<Database> src;
    try {
        src = Database::open(source, Database::Mode::ReadOnly);
    } catch (const vb::Error &e) {
        if (e.number() == err::NotADatabase) return false;
        // A database left with a journal to roll back cannot be read
        // read-only; a read-write open rolls it back first, as any open does.
        if (e.number() != err::UnfinishedWrite && e.number() != err::DiskIO) throw;
        src = Database::open(source, Database::Mode::ReadWrite);
    }

    checkNameLength(target);
    // The copy is made whole in a file of its own beside the target, and only
    // then takes the target's name.
    const QString temporary =
        hiddenFileBeside(QFileInfo(target).absolutePath() + QLatin1Char('/'), QStringLiteral("qebcopy"), QStringLiteral(".tmp"));
    std::shared_ptr<Database> dst;
    try {
        dst = Database::open(temporary, Database::Mode::CreateNew);
        backup(*src, *dst);
        dst->close();
        src->close();
        replaceFile(temporary, target);
    } catch (...) {
        if (dst) dst->close();
        removeWhole(temporary);
        throw;
    }
    return true;
}

ExclusiveFile::ExclusiveFile(const QString &path) : path_(absolutePath(path))
{
    if (!QFileInfo(path_).isFile()) raise(err::FileNotFound, path_);
    db_ = Database::open(path_, Database::Mode::ReadWrite);
    // In exclusive locking mode the connection keeps the lock of its first
    // write transaction until it closes.
    try {
        db_->executeScript(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"));
    } catch (...) {
        db_->close();
        throw;
    }
}

ExclusiveFile::~ExclusiveFile() { release(); }

Database &ExclusiveFile::database() const
{
    if (!db_ || !db_->isOpen()) raise(err::ObjectClosed, path_);
    return *db_;
}

void ExclusiveFile::replaceContent(const QString &source)
{
    auto src = Database::open(source, Database::Mode::ReadOnly);
    try {
        backup(*src, database());
    } catch (...) {
        src->close();
        throw;
    }
    src->close();
}

void ExclusiveFile::release()
{
    if (db_) db_->close();
    db_.reset();
}

}  // namespace jet
