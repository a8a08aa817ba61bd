#include "account_services/wizard/NewSetBuilder.h"

#include "account_services/services/ContextFolders.h"
#include "account_services/services/ModPub.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Wizard {

namespace {

const QString kStem = QStringLiteral("newset");
const QString kWorkSuffix = QStringLiteral(".tmp");
const QString kLockSuffix = QStringLiteral(".lock");

// ".newset-<16 hex digits>" followed by ".tmp" (with the engine's companion
// endings) or ".lock".
const QRegularExpression &workEntry()
{
    static const QRegularExpression re(QStringLiteral("^(\\.newset-[0-9a-f]{16})\\.(tmp(-journal|-wal|-shm)?|lock)$"));
    return re;
}

QString lockPathOf(const QString &work) { return work.left(work.size() - kWorkSuffix.size()) + kLockSuffix; }

void removeWork(const QString &work)
{
    const QFileInfo info(work);
    if (info.exists() || info.isSymLink()) QFile::remove(work);
    jet::removeCompanions(work);
}

// The accounts folder itself, locked around the moments a lock file is made
// and locked (shared: builders do not wait on each other) and around the
// search for abandoned work files (exclusive). So the search never finds a
// lock file between its making and its locking, which would look abandoned;
// the folder, unlike a lock file, is never removed. Where the folder cannot
// be locked (some network file systems), both go on without it.
class FolderLock {
public:
    FolderLock(const QString &folder, int operation)
    {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int rc;
        do {
            rc = ::flock(fd_, operation);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

}  // namespace

NewSetBuilder::~NewSetBuilder()
{
    try {
        abandon();
    } catch (...) {
    }
}

QStringList NewSetBuilder::RemoveAbandonedWorkFiles(const QString &folder)
{
    const FolderLock searching(folder, LOCK_EX);
    QSet<QString> bases;
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto m = workEntry().match(entry);
        if (m.hasMatch()) bases.insert(m.captured(1));
    }
    QStringList removed;
    for (const QString &base : bases) {
        const QString work = dir.filePath(base + kWorkSuffix);
        const QString lock = dir.filePath(base + kLockSuffix);
        int fd = -1;
        if (QFileInfo::exists(lock)) {
            fd = files::lockWithoutWaiting(lock, files::LockFileOpen::Existing);
            if (fd < 0) continue;  // a live wizard builds there
        }
        removeWork(work);
        if (fd >= 0) {
            QFile::remove(lock);
            ::close(fd);
        }
        removed << base + kWorkSuffix;
    }
    removed.sort();
    return removed;
}

void NewSetBuilder::begin(const QString &source, const QString &targetName)
{
    abandon();
    completed_ = false;
    const QString folder = ModPub::BackWay();
    // The lock comes first, so that no moment exists in which the work file
    // is there and nobody holds it; it is made and locked while no search
    // for abandoned work files runs.
    for (;;) {
        const QString work = jet::hiddenFileBeside(folder, kStem, kWorkSuffix);
        const QString lock = lockPathOf(work);
        int fd;
        {
            const FolderLock making(folder, LOCK_SH);
            fd = files::lockWithoutWaiting(lock, files::LockFileOpen::New);
        }
        if (fd < 0) {
            if (QFileInfo::exists(lock)) continue;  // taken meanwhile: another name
            throw vb::Error(files::err::CopyFailed, QStringLiteral("不能在[%1]中建立新的帐目文件。").arg(folder));
        }
        lockFd_ = fd;
        lockPath_ = lock;
        work_ = work;
        break;
    }
    target_ = targetName;
    files::copyFile(source, work_, true);
}

QString NewSetBuilder::workFileName() const { return work_.isEmpty() ? QString() : QFileInfo(work_).fileName(); }

void NewSetBuilder::requireStarted() const
{
    if (work_.isEmpty() || completed_) throw vb::Error(vb::err::InvalidCall, QStringLiteral("新的帐目文件尚未建立。"));
}

void NewSetBuilder::writeAccountRecord(const QString &accountName, const QString &serial)
{
    requireStarted();
    jet::Recordset rs;
    rs.open(QStringLiteral("SELECT T_IZM_S.* FROM T_IZM_S"), ModPub::GetConnString(workFileName()),
            jet::CursorType::Dynamic, jet::LockType::Optimistic);
    rs.moveFirst();
    rs.fields(QStringLiteral("T_ZMMC")).setValue(vb::Variant(accountName));
    rs.fields(QStringLiteral("T_DWMC")).setValue(vb::Variant(QStringLiteral("QEB8800LX")));
    rs.fields(QStringLiteral("T_ZMXLH")).setValue(vb::Variant(serial));
    rs.update();
    rs.close();
}

void NewSetBuilder::clearToBlankSet(const NewSetOptions &options, const Wait &wait)
{
    requireStarted();
    ClearToBlankSet(workFileName(), options, wait);
}

void NewSetBuilder::keepBaseDataOnly(const NewSetOptions &options, const Wait &wait)
{
    requireStarted();
    KeepBaseDataOnly(workFileName(), options, wait);
}

void NewSetBuilder::dropProducts(const NewSetOptions &options, const Wait &wait)
{
    requireStarted();
    DropProducts(workFileName(), options, wait);
}

void NewSetBuilder::dropCustomers(const NewSetOptions &options, const Wait &wait)
{
    requireStarted();
    DropCustomers(workFileName(), options, wait);
}

void NewSetBuilder::prepareCarryOver(const NewSetOptions &options, bool isRebuild, const Wait &wait)
{
    requireStarted();
    PrepareCarryOverTables(workFileName(), options, isRebuild, wait);
}

CarryOverStatus NewSetBuilder::carryOver(CarryOverRequest request, int32_t &waitingPid)
{
    requireStarted();
    request.newFileName = workFileName();
    request.beforeSuccess = [this] { complete(); };
    return CarryOverAccounts(request, waitingPid);
}

void NewSetBuilder::complete()
{
    if (completed_) return;  // a carry-over completes the set itself
    requireStarted();
    jet::replaceFile(work_, ModPub::BackWay() + target_);
    completed_ = true;
    work_.clear();
    releaseLock();
}

void NewSetBuilder::abandon()
{
    if (!completed_ && !work_.isEmpty()) removeWork(work_);
    work_.clear();
    releaseLock();
}

void NewSetBuilder::releaseLock()
{
    if (lockFd_ < 0) return;
    QFile::remove(lockPath_);
    ::close(lockFd_);
    lockFd_ = -1;
    lockPath_.clear();
}

}  // namespace Wizard
