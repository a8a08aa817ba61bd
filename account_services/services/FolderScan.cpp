// QEBBaseInfo.CreatLink: the scan of the accounts folder, with the repair of
// a file whose account name cannot be read and the offer to set aside one
// that stays unreadable.
#include "account_services/services/AccountContext.h"
#include "account_services/services/Backup.h"
#include "account_services/services/ModPub.h"
#include "account_services/services/QEBBaseInfo.h"
#include "account_services/services/QEBBaseInfoSupport.h"
#include "platform/files/Files.h"
#include "platform/forms/Delay.h"
#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Values.h"
#include "platform/vb/Conversions.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

using ModPub::Context;
using namespace baseinfo;

const QString kTemplate = QStringLiteral("lxzm.new");
const QString kDefaultFile = QStringLiteral("new.kvb");

// How long the scan waits before it reads a set that another user holds
// once more; each read itself waits as long as a statement does.
constexpr double kBusyRetryWait = 1.0;

// The accounts files of a folder: its ordinary files ending in ".kvb" (in any
// case), never the system database. They are taken in the byte order of
// their names, so the lists and the index come out the same on every run and
// every machine. An entry that is no regular file, or whose name is no valid
// UTF-8, is left out with a line in the scan's log.
QStringList accountsFiles(const QString &folder, const QString &sysBaseName)
{
    QStringList skipped;
    QStringList names = files::ordinaryFiles(folder, QStringLiteral("*.kvb"), &skipped);
    for (const QString &line : skipped) qCWarning(baseinfo::scanLog).noquote() << folder + QLatin1Char(' ') + line;
    names.removeIf([&](const QString &n) { return n.compare(sysBaseName, Qt::CaseInsensitive) == 0; });
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

// A name under which a damaged file is set aside: the file's name with "ERR"
// in place of its extension, or "(2)", "(3)" ... before it when that name is
// taken, so that a file set aside before is never overwritten. Names compare
// without case, as the repair program finds such files; the folder's names
// are read once for all the names tried, not once for each.
QString setAsideName(const QString &folder, const QString &file)
{
    const QString stem = file.left(file.size() - 4);  // without ".kvb"
    const auto blindLess = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const std::set<QString, decltype(blindLess)> taken(entries.begin(), entries.end(), blindLess);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".ERR") : stem + QStringLiteral("(%1).ERR").arg(n);
        const QFileInfo info(folder + name);
        if (!info.exists() && !info.isSymLink() && !taken.contains(name))
            return name;
    }
}

}  // namespace

namespace baseinfo {
Q_LOGGING_CATEGORY(scanLog, "qeb.accounts.scan")
}

bool QEBBaseInfo::CreatLink()
{
    return vb::asRunTimeError([&] {
        ModPub::AccountContext &c = Context();
        c.FileString.clear();
        c.DBNameString.clear();
        c.FileList.clear();
        c.DBNameList.clear();
        c.CurrentFileName.clear();
        c.CurrentFileIndex = 0;
        c.FilesFound = false;

        {
            jet::Recordset rs;
            rs.open(QStringLiteral("SELECT SysBase.T_CFileName, SysBase.T_CDBName ,SysBase.I_No,SysBase.D_BackupDay "
                                   "FROM SysBase"),
                    ModPub::GetConnString(c.SysBaseName), jet::CursorType::Dynamic, jet::LockType::Optimistic);
            rs.moveFirst();
            // The stored name is used only when it names a file inside the
            // accounts folder; any other (a path, "..") is never opened,
            // repaired, backed up or restored over.
            const QString stored = textOf(rs.fields(QStringLiteral("T_CFileName")).value());
            if (ModPub::IsPlainFileName(stored))
                c.CurrentFileName = stored;
            else if (!stored.isEmpty())
                qCWarning(scanLog).noquote() << QStringLiteral("系统数据库中的当前帐目文件[%1]不是帐目路径中的文件名，不予使用")
                                                    .arg(stored);
            c.CurrentDBName = textOf(rs.fields(QStringLiteral("T_CDBName")).value());
            c.CurrentMenuNo = textOf(rs.fields(QStringLiteral("I_No")).value());
            const vb::Variant day = rs.fields(QStringLiteral("D_BackupDay")).value();
            c.BackupDay = day.isNull() || day.isEmpty() ? vb::DateValue{} : vb::CDate(day);
            rs.close();
        }

        const QString back = BackWay();
        if (back.isEmpty())
            return false;

        // The files found and their names, in the order found; the lists
        // take them also when an error ends the scan.
        QStringList foundFiles, foundNames;
        int16_t counter = 0;
        try {
            for (const QString &f : accountsFiles(back, c.SysBaseName)) {
                bool busy = false;
                QString name = ReadAccountNameWaiting(f, busy);
                if (name.isEmpty() && !busy) {
                    critical(QStringLiteral("系统发现帐目文件[") + f + QStringLiteral("]已被意外损坏或不合法，系统将自动尝试修复！"));
                    RepairAccountFile(f);
                    name = ReadAccountName(f, &busy);
                    if (!name.isEmpty()) {
                        // The scan goes on with the next file; the repaired one
                        // is listed like any other.
                        exclamation(QStringLiteral("帐目文件[") + f + QStringLiteral("]修复成功！"));
                    } else if (!busy) {
                        critical(QStringLiteral("帐目文件[") + f +
                                 QStringLiteral("]修复失败！此帐目文件可能已被破坏或为不合法文件，如果该帐目对您十分重要的话,"
                                                "请您试着用[维护工具/重建帐目]进行帐目重建！"));
                        if (f != c.CurrentFileName)
                            OfferSetAside(f);
                    }
                }
                if (busy)
                    qCWarning(scanLog).noquote() << QStringLiteral("帐目文件[%1]正被其他用户使用，未能读出帐目名称").arg(back + f);
                if (counter == std::numeric_limits<int16_t>::max())
                    throw vb::Error(vb::err::Overflow);
                ++counter;
                foundNames.append(name);
                foundFiles.append(f);
                if (f == c.CurrentFileName)
                    c.CurrentFileIndex = counter;
            }
        } catch (...) {
            ModPub::listScanned(c, foundFiles, foundNames);
            throw;
        }
        ModPub::listScanned(c, foundFiles, foundNames);

        if (counter > 0) {
            if (c.CurrentFileIndex == 0)
                c.CurrentFileIndex = 1;
            c.FilesFound = true;
            return true;
        }

        critical(QStringLiteral("你所指定的后台路径[") + back +
                 QStringLiteral("]上没有找到系统需要的后缀名称为kvb的帐目文件或[") + c.SysBaseName +
                 QStringLiteral("]系统文件！系统采用默认的初始化文件再试一次！"));
        const QString found = files::findFileNoCase(back, kTemplate);
        files::copyFile(found.isEmpty() ? back + kTemplate : found, back + kDefaultFile, true);
        return false;
    });
}

QString QEBBaseInfo::ReadAccountName(const QString &file, bool *busy)
{
    if (busy)
        *busy = false;
    try {
        jet::Recordset rs;
        rs.open(QStringLiteral("SELECT T_IZM_S.* FROM T_IZM_S"), ModPub::GetConnString(file), jet::CursorType::Dynamic,
                jet::LockType::Optimistic);
        // The name comes from outside: no longer than a name is ever shown.
        const QString name = jet::displayText(textOf(rs.fields(QStringLiteral("T_ZMMC")).value()));
        rs.close();
        return name;
    } catch (const vb::Error &e) {
        // A set that another user holds is in use, not damaged.
        if (busy && e.number() == jet::err::FileInUse)
            *busy = true;
        return QString();
    } catch (...) {
        return QString();
    }
}

QString QEBBaseInfo::ReadAccountNameWaiting(const QString &file, bool &busy)
{
    const QString name = ReadAccountName(file, &busy);
    if (!busy)
        return name;
    forms::Delay(kBusyRetryWait);
    return ReadAccountName(file, &busy);
}

void QEBBaseInfo::RepairAccountFile(const QString &file)
{
    jet::Workspace workspace = ModPub::RepairWorkspace();
    ModPub::RepairSteps steps;
    steps.showWaiting = true;
    steps.afterCompaction = 0.1;
    try {
        ModPub::RepairAndCompact(workspace, BackWay() + file, steps, waitingPid_);
    } catch (...) {
        return;  // the scan finds the account name still unreadable
    }
    exclamation(QStringLiteral("帐目文件已经修理完毕！"));
}

void QEBBaseInfo::OfferSetAside(const QString &file)
{
    const QString back = BackWay();
    const QString aside = setAsideName(back, file);
    const int32_t answer =
        forms::MsgBox(QStringLiteral("您如果认为该帐目不重要的话，系统建议将[") + file + QStringLiteral("]改名为[") + aside +
                          QStringLiteral("]！"),
                      forms::vbYesNo + forms::vbExclamation);
    if (answer != forms::vbYes)
        return;
    const QString path = back + file;
    // Set aside under the file's exclusive lock, so never under another
    // user; a file that is no database at all no connection can hold.
    std::unique_ptr<jet::ExclusiveFile> held;
    try {
        held = std::make_unique<jet::ExclusiveFile>(path);
    } catch (const vb::Error &e) {
        if (e.number() == jet::err::FileInUse) {
            qCWarning(scanLog).noquote() << QStringLiteral("帐目文件[%1]正被其他用户使用，未改名").arg(path);
            return;
        }
        if (e.number() != jet::err::NotADatabase && e.number() != jet::err::DatabaseDamaged)
            throw;
    }
    // The name moves, the bytes stay as they are; a taken name is never
    // replaced.
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(back + aside);
    if (::link(from.constData(), to.constData()) != 0 || ::unlink(from.constData()) != 0)
        throw vb::Error(files::err::DeleteFailed, QStringLiteral("不能将文件[%1]改名为[%2]。").arg(path, back + aside));
    jet::removeCompanions(path);
}
