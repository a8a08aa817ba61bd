// Backups: the backup names and marks, QEBBaseInfo's automatic backup with
// its purge, the reminder when automatic backups have stopped, the automatic
// repair, and the repair-and-compaction sequence every repair runs.
#include "account_services/services/Backup.h"

#include "account_services/services/AccountContext.h"
#include "account_services/services/ModPub.h"
#include "account_services/services/QEBBaseInfo.h"
#include "account_services/services/QEBBaseInfoSupport.h"
#include "account_services/services/WaitingWindow.h"
#include "platform/files/Files.h"
#include "platform/forms/Delay.h"
#include "platform/jet/Connection.h"
#include "platform/jet/DBEngine.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/Values.h"
#include "platform/vb/Dates.h"
#include "platform/win32/DeploymentSettings.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace ModPub {

namespace {

const QString kCompactionLocale = QStringLiteral(";LANGID=0x0804;CP=936;COUNTRY=0");

// True only for a non-empty text of the ASCII digits 0 to 9: "20240115" passes and "2024011x" does
// not. The loop finds nothing in an empty text, so the final test decides that case.
bool isDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// The account name of the database file at a full path, read without
// writing the file; raises when it cannot be read.
QString accountNameAt(const QString &path)
{
    auto db = jet::Connection::openDatabase(GetConnStringForPath(path), jet::Connection::ConnectMode::Read);
    const vb::Variant name = db->scalar(QStringLiteral("SELECT T_ZMMC FROM T_IZM_S LIMIT 1"));
    db->close();
    // A null or empty stored value gives an empty name, which fails IsBackupCopy's tests; any
    // other value goes through jet::displayText before it is compared.
    return name.isNull() || name.isEmpty() ? QString() : jet::displayText(name.asString());
}

// A new name for the compacted copy in the folder of `path`: a dot file,
// which no scan lists, and a new one each time.
QString compactionFileBeside(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    // Draws 64 random bits written as 16 zero-padded hex digits, so 255 gives
    // ".tmpdatabase-00000000000000ff.mdb". It draws again while that name is an existing file or a
    // link, even a broken one.
    for (;;) {
        const QString name = folder + QStringLiteral(".tmpdatabase-%1.mdb")
                                          .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

bool existsOrLink(const QString &path)
{
    // QFileInfo::exists follows a link and is false for one whose target is gone; isSymLink still
    // reports such a link, so leftover links are found and deleted too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

QString DateStamp(vb::DateValue day) { return vb::toQDate(day).toString(QStringLiteral("yyyyMMdd")); }

// 15 January 2024 gives "20240115.kvb", 12 characters, the length IsBackupFileName requires.
QString BackupFileName(vb::DateValue day) { return DateStamp(day) + QStringLiteral(".kvb"); }

bool IsBackupFileName(const QString &name)
{
    if (name.size() != 12 || !isDigits(name.left(8)))
        return false;
    const QDate today = vb::toQDate(vb::Date());
    const int year = name.left(4).toInt();
    const int month = name.mid(4, 2).toInt();
    // On 20 March 2024 lastMonth is 2, so "20240215.kvb" and "20230315.kvb" pass while
    // "20240115.kvb" does not.
    const int lastMonth = today.month() == 1 ? 12 : today.month() - 1;
    return (year == today.year() || year == today.year() - 1) && (month == today.month() || month == lastMonth);
}

bool IsBackupCopy(const QString &path)
{
    try {
        const QString name = accountNameAt(path);
        return name.size() >= 4 && name.endsWith(kBackupMark);
    } catch (...) {
        return false;
    }
}

bool IsAccountsDatabase(const QString &path)
{
    try {
        auto db = jet::Connection::openDatabase(GetConnStringForPath(path), jet::Connection::ConnectMode::Read);
        // Any error in opening or querying lands in the catch as false. A table with no row gives
        // a null scalar and also false, so an empty accounts file is not accepted for a restore.
        const bool hasRow = !db->scalar(QStringLiteral("SELECT 1 FROM T_IZM_S LIMIT 1")).isNull();
        db->close();
        return hasRow;
    } catch (...) {
        return false;
    }
}

QString GetFileTitle(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so with neither the cut is 0 and the whole
    // text returns; "D:\bak/x.kvb" gives "x.kvb".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

jet::Workspace RepairWorkspace()
{
    const QString front = FrontWay();
    jet::DBEngine engine;
    engine.setSystemDB(front + QStringLiteral("varnoke.img"));
    return engine.createWorkspace(QString(), QStringLiteral("varnoke"), win32::workgroupPassword(front), 2);
}

void RepairAndCompact(jet::Workspace &workspace, const QString &path, const RepairSteps &steps, int32_t &waitingPid)
{
    // Every wait of the sequence, fixed ones included, is scaled: with waitScale 0.01, a 3-second
    // beforeRepair lasts 0.03 second.
    auto wait = [&](double seconds) { forms::Delay(seconds * steps.waitScale); };
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    QString compacted;
    auto removeCompacted = [&] {
        if (!compacted.isEmpty() && existsOrLink(compacted))
            files::deleteFile(compacted, true);
    };
    try {
        if (steps.showWaiting)
            waitingPid = StartWaiting(kWaitingRepair);
        wait(steps.beforeRepair);
        // Taken after the first waiting window and the first wait; a throw from here on destroys
        // held on the way to the catch.
        jet::ExclusiveFile held(path);
        workspace.repairDatabase(held);
        EndProcess(waitingPid);
        wait(0.5);

        if (steps.showWaiting)
            waitingPid = StartWaiting(kWaitingCompact);
        wait(steps.beforeCompaction);
        const QString stale = folder + kStaleCompactionFile;
        if (existsOrLink(stale))
            files::deleteFile(stale, true);
        compacted = compactionFileBeside(path);
        // Only callers that set afterStaleDelete (the maintenance window uses 0.5) wait here and
        // then delete whatever has meanwhile appeared under the new name.
        if (steps.afterStaleDelete > 0) {
            wait(steps.afterStaleDelete);
            removeCompacted();
        }
        workspace.compactDatabase(held, compacted, kCompactionLocale);
        wait(steps.afterCompaction);
        if (QFileInfo::exists(compacted))
            held.replaceContent(compacted);
        // Released only after the content is replaced; the copy is deleted afterwards, so a
        // failure up to here still leaves it for the catch to remove.
        held.release();
        wait(steps.afterCopyBack);
        removeCompacted();
        wait(0.1);
        EndProcess(waitingPid);
    } catch (...) {
        vb::step([&] { removeCompacted(); });
        wait(0.1);
        EndProcess(waitingPid);
        throw;
    }
}

}  // namespace ModPub

namespace {

using ModPub::Context;
using namespace baseinfo;

}  // namespace

bool QEBBaseInfo::IsBackuped(int16_t vWringday)
{
    return vb::asRunTimeError([&] {
        const ModPub::AccountContext &c = Context();
        // With BackupDay 1 March and vWringday 7 the limit is 8 March. On 8 March nothing is shown
        // and true returns; from 9 March on, the warning appears and false returns.
        if (vb::Date() > vb::DateAdd(QStringLiteral("d"), vWringday, c.BackupDay)) {
            forms::MsgBox(QStringLiteral("系统发现您的帐目文件至少已有[") + QString::number(vWringday) +
                              QStringLiteral("]天以上没有正常自动备份了！请系统管理员检查软件是否运行正常。"),
                          forms::vbExclamation, QStringLiteral("系统提示！"));
            return false;
        }
        return true;
    });
}

bool QEBBaseInfo::AutoBackup(bool vIsShow)
{
    return vb::asRunTimeError([&] {
        const ModPub::AccountContext &c = Context();
        // The purge and the copy build their paths on the one folder; without
        // one, nothing is written (never into the working folder).
        const QString backups = ModPub::FolderPath(c.backupway);
        if (backups.isEmpty())
            return false;
        const QString current = ModPub::BackWay() + c.CurrentFileName;

        // Purge: dated copies older than the days kept. A file that cannot be
        // read is no backup copy and stays; the current file never goes.
        const vb::DateValue today = vb::Date();
        // Names are compared as text, which for dated names of equal length follows the day. On 20
        // March 2024 with Backuptimes 7, oldest is "20240313.kvb", and "20240312.kvb" sorts before
        // it.
        const QString oldest = ModPub::BackupFileName(vb::DateAdd(QStringLiteral("d"), -double(c.Backuptimes), today));
        for (const QString &f : files::ordinaryFiles(backups, QStringLiteral("*.kvb"))) {
            const QString path = backups + f;
            // The name and same-file tests keep the current file when the backup folder is the
            // accounts folder or a link leads to it. The account-name test comes last, so it opens
            // only files that passed the cheaper tests.
            if (ModPub::IsBackupFileName(f) && f < oldest && f != c.CurrentFileName &&
                !files::isSameFile(path, current) && ModPub::IsBackupCopy(path))
                files::deleteFile(path, true);
        }

        try {
            // A current file that names nothing inside the accounts folder is never copied.
            if (!ModPub::IsPlainFileName(c.CurrentFileName))
                throw vb::Error(files::err::FileNotFound);
            if (vIsShow)
                waitingPid_ = ModPub::StartWaiting(ModPub::kWaitingBackup);
            forms::Delay(3.0);
            // A link under today's name is replaced by the copy, never written through.
            const QString copy = backups + ModPub::BackupFileName(today);
            files::copyFile(current, copy, true);
            jet::Connection connection(ModPub::GetConnStringForPath(copy));
            connection.open();
            // Appending the mark in the copy is what lets a later purge's IsBackupCopy recognise
            // it; the current file is left unmarked.
            connection.execute(QStringLiteral("UPDATE T_IZM_S SET T_ZMMC = Concat(T_ZMMC, '") + ModPub::kBackupMark +
                               QStringLiteral("')"));
            connection.close();
            forms::Delay(0.1);
            if (vIsShow)
                ModPub::EndProcess(waitingPid_);
            return true;
        } catch (...) {
            // Every failure, the refused name included, ends here and returns false; the waiting
            // window is ended only when one could have been started.
            forms::Delay(0.1);
            if (vIsShow)
                ModPub::EndProcess(waitingPid_);
            return false;
        }
    });
}

bool QEBBaseInfo::AutoRepair(bool vIsShow)
{
    return vb::asRunTimeError([&] {
        jet::Workspace workspace = ModPub::RepairWorkspace();
        if (!ModPub::IsPlainFileName(Context().CurrentFileName))
            return false;
        ModPub::RepairSteps steps;
        steps.showWaiting = vIsShow;
        steps.beforeRepair = 3;
        steps.beforeCompaction = 3;
        steps.afterCompaction = 0.1;
        int32_t pid = 0;
        try {
            ModPub::RepairAndCompact(workspace, ModPub::BackWay() + Context().CurrentFileName, steps, pid);
        } catch (...) {
            // pid stays 0 when no window was started, so waitingPid_ keeps its earlier value;
            // otherwise it takes the last window's id, on failure as on success.
            if (pid)
                waitingPid_ = pid;
            return false;
        }
        if (pid)
            waitingPid_ = pid;
        return true;
    });
}
