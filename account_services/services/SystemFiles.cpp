// QEBBaseInfo and the system database: the system XML files and numbered
// pictures moved between its one row and the program folder, and the current
// file, menu number and backup day recorded there.
#include "account_services/services/AccountContext.h"
#include "account_services/services/ModPub.h"
#include "account_services/services/QEBBaseInfo.h"
#include "account_services/services/QEBBaseInfoSupport.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace {

using ModPub::Context;
using namespace baseinfo;

struct SystemFile {
    const char *column;
    const char *file;
};

// The seven system XML files, in the order in which all of them are moved.
const SystemFile kMenu{"O_Menu", "H7MenuProgrom.xml"};
const SystemFile kRole{"O_Role", "H7Role.xml"};
const SystemFile kPerson{"O_Person", "H7Person.Xml"};
const SystemFile kSys{"O_Sys", "QebSysBase.xml"};
const SystemFile kFlow{"O_Flow", "H7Flow.Xml"};
const SystemFile kCumstum{"O_Cumstum", "H7MenuCumstum.xml"};
const SystemFile kTool{"O_Tool", "QEBTools.xml"};

std::vector<SystemFile> chosenFiles(QEBSysXMLFiletype type)
{
    switch (type) {
    case QEBAllMenu: return {kMenu, kRole, kPerson, kSys, kFlow, kCumstum, kTool};
    case QebSysBase: return {kSys};
    case QEBCumstum: return {kCumstum};
    case QEBProgrom: return {kMenu};
    case QEBPerson: return {kPerson};
    case QEBRole: return {kRole};
    case QEBFlow: return {kFlow};
    case QEBTool: return {kTool};
    }
    return {};
}

const QString kRecordWithMenuNo = QStringLiteral("SELECT SysBase.T_CFileName, SysBase.T_CDBName ,I_No FROM SysBase");

// The system database's row, opened for changes, on its first row.
jet::Recordset openSystemRecord(const QString &sql)
{
    jet::Recordset rs;
    rs.open(sql, ModPub::GetConnString(Context().SysBaseName), jet::CursorType::Dynamic, jet::LockType::Optimistic);
    rs.moveFirst();
    return rs;
}

QString systemDatabaseMissing()
{
    return QStringLiteral("你所指定的后台路径[") + ModPub::BackWay() + QStringLiteral("]上没有找到系统需要的[") +
           Context().SysBaseName + QStringLiteral("]系统文件！请检查系统定义的帐目文件路径是否正确！");
}

void systemFileFailed(const QString &file)
{
    critical(QStringLiteral("你所指定的后台路径[") + ModPub::FrontWay() + QStringLiteral("]上没有找到系统需要的[") + file +
             QStringLiteral("]系统文件！或无效的文件格式请检查系统定义的帐目文件路径是否正确！"));
}

}  // namespace

bool QEBBaseInfo::SaveFieldToFile(jet::Recordset &rs, const QString &column, const QString &file)
{
    try {
        const vb::Variant value = rs.fields(column).value();
        const QByteArray bytes = value.asBytes();
        // The file is replaced only once the column's bytes are all written:
        // an empty column or a failed write leaves the old file as it was.
        if (value.type() == vb::VarType::ByteArray && !bytes.isEmpty()) {
            QSaveFile out(ModPub::FrontWay() + file);
            if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
                return true;
        }
    } catch (...) {
        // Told below.
    }
    systemFileFailed(file);
    return false;
}

bool QEBBaseInfo::LoadFileToField(jet::Recordset &rs, const QString &column, const QString &file)
{
    const QString path = ModPub::FrontWay() + file;
    try {
        QFile in(path);
        // A missing file is a failure (it is never created here), and so is
        // one larger than a column holds.
        if (QFileInfo(path).isFile() && in.size() <= jet::Database::kMaxValueBytes && in.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = in.readAll();
            if (in.error() == QFileDevice::NoError) {
                if (!bytes.isEmpty()) {
                    rs.fields(column).setValue(vb::Variant(bytes));
                    rs.update();
                }
                rs.update();
                return true;
            }
        }
    } catch (...) {
        // An unsaved change must not go out with a later save of the row.
        vb::step([&] { rs.cancelUpdate(); });
    }
    systemFileFailed(file);
    return false;
}

bool QEBBaseInfo::MoveSystemFiles(QEBSysXMLFiletype vXMLFiletype, bool download)
{
    try {
        jet::Recordset rs = openSystemRecord(
            download ? QStringLiteral("SELECT SysBase.O_Menu, SysBase.O_Role, SysBase.O_Person, SysBase.O_Sys, "
                                      "SysBase.O_Flow, SysBase.O_Cumstum,SysBase.O_Tool FROM SysBase")
                     : QStringLiteral("SELECT SysBase.O_Menu, SysBase.O_Role, SysBase.O_Person, SysBase.O_Sys, "
                                      "SysBase.O_Flow, SysBase.O_Cumstum, SysBase.O_Tool FROM SysBase"));
        // Each file tells its own failure; the others are still moved.
        for (const SystemFile &f : chosenFiles(vXMLFiletype)) {
            const QString column = QString::fromLatin1(f.column);
            const QString file = QString::fromLatin1(f.file);
            download ? SaveFieldToFile(rs, column, file) : LoadFileToField(rs, column, file);
        }
        rs.close();
        return true;
    } catch (...) {
        critical(systemDatabaseMissing());
        return false;
    }
}

bool QEBBaseInfo::DownloadMenu(QEBSysXMLFiletype vXMLFiletype) { return MoveSystemFiles(vXMLFiletype, true); }
bool QEBBaseInfo::UploadMenu(QEBSysXMLFiletype vXMLFiletype) { return MoveSystemFiles(vXMLFiletype, false); }

bool QEBBaseInfo::MovePicture(int16_t vPicIndex, bool download)
{
    const QString n = QString::number(vPicIndex);
    try {
        jet::Recordset rs = openSystemRecord(QStringLiteral("SELECT SysBase.O_P") + n + QStringLiteral(" FROM SysBase"));
        const QString column = QStringLiteral("O_P") + n;
        const QString file = QStringLiteral("P") + n + QStringLiteral(".bmp");
        download ? SaveFieldToFile(rs, column, file) : LoadFileToField(rs, column, file);
        rs.close();
        return true;
    } catch (...) {
        critical(download ? QStringLiteral("你所指定的系统文件中没有找到") + n + QStringLiteral("号图片文件！请检查系统文件是否正确！")
                          : QStringLiteral("你所指定的路径中没有找到") + n + QStringLiteral("号图片文件！或系统文件不正确！"));
        return false;
    }
}

bool QEBBaseInfo::DownloadPic(int16_t vPicIndex) { return MovePicture(vPicIndex, true); }
bool QEBBaseInfo::UploadPic(int16_t vPicIndex) { return MovePicture(vPicIndex, false); }

bool QEBBaseInfo::UpLoadMenuNo(int32_t vMenuNo)
{
    try {
        jet::Recordset rs = openSystemRecord(kRecordWithMenuNo);
        rs.fields(QStringLiteral("I_No")).setValue(vb::Variant(vMenuNo));
        rs.update();
        rs.close();
        Context().CurrentMenuNo = QString::number(vMenuNo);
        return true;
    } catch (...) {
        critical(systemDatabaseMissing());
        return false;
    }
}

bool QEBBaseInfo::UpLoadBackupDay(vb::DateValue vBackupDay)
{
    try {
        jet::Recordset rs = openSystemRecord(
            QStringLiteral("SELECT SysBase.T_CFileName, SysBase.T_CDBName ,SysBase.D_BackupDay FROM SysBase"));
        rs.fields(QStringLiteral("D_BackupDay")).setValue(vb::Variant(vBackupDay));
        rs.update();
        rs.close();
        Context().BackupDay = vBackupDay;
        return true;
    } catch (...) {
        critical(QStringLiteral("帐目备份过程中，发现您所指定的后台路径[") + ModPub::BackWay() +
                 QStringLiteral("]上没有找到系统需要的[") + Context().SysBaseName +
                 QStringLiteral("]系统文件！请检查系统定义的帐目文件路径是否正确！"));
        return false;
    }
}

bool QEBBaseInfo::UpLoadCurrentFileName(const QString &vCurrentFileName)
{
    ModPub::AccountContext &c = Context();
    // The entries of the last scan, and the empty one after the last "/" of
    // the joined lists, which the empty name matches.
    const QStringList fileNames = QStringList(c.FileList) << QString();
    const QStringList accountNames = QStringList(c.DBNameList) << QString();
    const qsizetype i = fileNames.indexOf(vCurrentFileName);
    if (i < 0)
        return false;
    c.CurrentFileName = vCurrentFileName;
    c.CurrentDBName = accountNames.value(i);
    try {
        jet::Recordset rs = openSystemRecord(kRecordWithMenuNo);
        rs.fields(QStringLiteral("T_CDBName")).setValue(vb::Variant(c.CurrentDBName));
        rs.fields(QStringLiteral("T_CFileName")).setValue(vb::Variant(c.CurrentFileName));
        rs.update();
        rs.close();
        return true;
    } catch (...) {
        critical(QStringLiteral("你所指定的后台路径[") + ModPub::BackWay() +
                 QStringLiteral("]上没有找到系统帐目文件或帐目文件非法！"));
        return false;
    }
}
