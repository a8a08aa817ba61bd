#pragma once
// Backups and the repair of accounts files: the backup file name of a day,
// the backup mark in a copy's account name, the tests the automatic backup's
// purge makes, and the repair-and-compaction sequence that the automatic
// repair, the folder scan's self-repair, the maintenance window and the
// wizard run on one accounts file.
//
// "Today" is the run time's clock (vb::Date), which tests pin.
#include "platform/jet/DBEngine.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <cstdint>

namespace ModPub {

// The mark appended to the account name of a backup copy.
inline const QString kBackupMark = QStringLiteral("[备份]");
// The compaction target that older installations left in the accounts
// folder; deleted when found, never written any more.
inline const QString kStaleCompactionFile = QStringLiteral("tmpdatabase.mdb");

// The day's stamp "yyyymmdd" and the automatic backup's file name "yyyymmdd.kvb".
QString DateStamp(vb::DateValue day);
QString BackupFileName(vb::DateValue day);

// True for a name of exactly 12 characters whose first 8 are digits, whose
// characters 1 to 4 are this year or last year and whose characters 5 and 6
// are this month or the one before it (12 in January). Year and month are
// tested apart: in January 2024 "202301xx" counts as well as "202312xx".
// The extension is not looked at.
bool IsBackupFileName(const QString &name);

// True when the database file at `path` (a full path) opens as an accounts
// database whose account name has at least 4 characters and ends with the
// backup mark. A file that cannot be read is no backup copy.
bool IsBackupCopy(const QString &path);

// True when the file at `path` (a full path) opens as an accounts database:
// under the workgroup login, with a row in T_IZM_S. The file is only read.
bool IsAccountsDatabase(const QString &path);

// The text after the last "/" (or "\") of a path; the whole text without one.
QString GetFileTitle(const QString &path);

// The waits and the waiting window of one run of the repair-and-compaction
// sequence; each caller has its own (AutoRepair, the scan, the maintenance
// window, the wizard). Waits are in seconds.
struct RepairSteps {
    bool showWaiting = true;         // the waiting window during repair and compaction
    double beforeRepair = 0;         // after the waiting window starts
    double beforeCompaction = 0;     // after the second waiting window starts
    double afterStaleDelete = 0;     // > 0: wait, then delete the temporary file again
    double afterCompaction = 0.1;
    double afterCopyBack = 0;        // between the copy back and the temporary file's deletion
    double waitScale = 1;            // every wait is multiplied by it (tests shorten them)
};

// The engine and the workspace that a repair runs in, logged in with the
// workgroup file of FrontWay. Raises the login's errors.
jet::Workspace RepairWorkspace();

// Repairs the accounts file at `path` (a full path) in place and compacts it,
// while the waiting window shows "正在修理帐目文件" and then
// "正在压缩帐目文件". The file is held under an exclusive lock from the
// repair until the compacted copy has replaced its content, so nobody reads a
// half-written file and no other user's change is lost; when another
// connection holds the file, nothing is done and FileInUse is raised. The
// compacted copy is a new, hidden file beside it (two repairs never share
// one), removed on every path; a stale "tmpdatabase.mdb" there is deleted.
// `waitingPid` holds the id of each waiting window started, which is ended
// before the call returns. On a failure the call waits 0.1 second, ends the
// waiting window and raises the error.
void RepairAndCompact(jet::Workspace &workspace, const QString &path, const RepairSteps &steps, int32_t &waitingPid);

}  // namespace ModPub
