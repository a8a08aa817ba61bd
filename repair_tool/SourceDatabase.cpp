#include "repair_tool/SourceDatabase.h"

#include "platform/jet/ConnectionString.h"
#include "platform/jet/Database.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Workgroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace repair {

namespace {

QString copyName() { return QStringLiteral("source.kvb"); }

}  // namespace

SourceDatabase::SourceDatabase() = default;
SourceDatabase::~SourceDatabase() { close(); }

bool SourceDatabase::needsPrivateCopy(const QString &path)
{
    for (const QString &companion : jet::companionFiles(path))
        if (QFileInfo::exists(companion)) return true;
    // Bytes 18 and 19 of the header are 2 in write-ahead-log mode, where even a
    // reader makes files beside the database.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && (header[18] == 2 || header[19] == 2);
}

QString SourceDatabase::makePrivateCopy(const QString &path)
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qebfixtool-XXXXXX"));
    if (!dir->isValid())
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("不能建立临时文件夹：%1").arg(dir->errorString()));
    const QString copy = dir->filePath(copyName());
    // Plain byte copies: opening the source through the engine could settle
    // its journal, and that would write the source.
    if (!QFile::copy(path, copy))
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("不能读取文件[%1]。").arg(path));
    for (const QString &suffix : jet::companionSuffixes()) {
        const QString companion = path + suffix;
        if (QFileInfo::exists(companion) && !QFile::copy(companion, copy + suffix))
            throw vb::Error(vb::err::PathFileAccess, QStringLiteral("不能读取文件[%1]。").arg(companion));
    }
    {
        // The first read settles the copy (rolls the journal back or takes in
        // the log); the plain journal mode leaves it one file.
        auto settle = jet::Database::open(copy, jet::Database::Mode::ReadWrite);
        settle->executeScript(QStringLiteral("PRAGMA journal_mode=DELETE;"));
        settle->close();
    }
    copyDir_ = std::move(dir);
    return copy;
}

void SourceDatabase::open(const QString &connectionString)
{
    close();
    const jet::ConnectionString cs = jet::ConnectionString::parse(connectionString);
    jet::checkLogin(cs.systemDatabase, cs.userId, cs.password);
    sourcePath_ = cs.dataSource;
    QString path = jet::absolutePath(cs.dataSource);
    // A name whose journal could not lie beside it fails here, naming the
    // cause, rather than later as a failed copy or write.
    jet::checkNameLength(path);
    if (QFileInfo(path).isFile() && needsPrivateCopy(path)) {
        try {
            path = makePrivateCopy(path);
        } catch (...) {
            copyDir_.reset();
            throw;
        }
    }
    try {
        db_ = jet::Database::open(path, jet::Database::Mode::ReadOnly);
    } catch (...) {
        copyDir_.reset();
        throw;
    }
}

void SourceDatabase::close()
{
    if (db_) db_->close();
    db_.reset();
    copyDir_.reset();
}

bool SourceDatabase::isOpen() const { return db_ && db_->isOpen(); }

std::shared_ptr<jet::Database> SourceDatabase::database() const
{
    if (!isOpen()) jet::raise(jet::err::ObjectClosed, QStringLiteral("数据库连接"));
    return db_;
}

QString SourceDatabase::readPath() const { return db_ ? db_->path() : QString(); }

}  // namespace repair
