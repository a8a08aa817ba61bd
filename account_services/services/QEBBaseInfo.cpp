/*
 * Implements QEBBaseInfo's properties as thin reads and writes of the shared account-set context
 * and folder settings. It also builds the late-bound type description that pairs each dispatch
 * identifier with a getter, a setter or a method call. Hosts reach the members through that
 * description: each method entry coerces its positional arguments to the member's types, calls the
 * typed member and wraps the result in a variant. The description is built once, on first use, and
 * every object shares it.
 */
#include "account_services/services/QEBBaseInfo.h"

#include "account_services/services/AccountContext.h"
#include "account_services/services/QEBBaseInfoSupport.h"
#include "platform/automation/Coerce.h"
#include "platform/vb/Conversions.h"

namespace baseinfo {

QString textOf(const vb::Variant &v)
{
    // Null and Empty both read as an empty text instead of going through CStr.
    return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v);
}

}  // namespace baseinfo

namespace {

using ModPub::Context;

// An argument of a late-bound call; an omitted one is Missing, which the
// conversions refuse.
vb::Variant argAt(const automation::Args &a, size_t i) { return i < a.size() ? a[i] : vb::Variant::missing(); }

}  // namespace

// Only FilesFound is reset; every other context field keeps whatever an earlier object or call
// left there.
QEBBaseInfo::QEBBaseInfo() { Context().FilesFound = false; }

QEBBaseInfo::~QEBBaseInfo() = default;

// FrontWay and BackWay are held by ModPub's folder settings, not in the context record, so these
// accessors only forward to it.
QString QEBBaseInfo::FrontWay() const { return ModPub::FrontWay(); }
void QEBBaseInfo::setFrontWay(const QString &v) { ModPub::setFrontWay(v); }
QString QEBBaseInfo::backupway() const { return Context().backupway; }
// The backup folder goes through FolderPath before it is stored, while SysBaseName below is stored
// exactly as given.
void QEBBaseInfo::setbackupway(const QString &v) { Context().backupway = ModPub::FolderPath(v); }
QString QEBBaseInfo::BackWay() const { return ModPub::BackWay(); }
void QEBBaseInfo::setBackWay(const QString &v) { ModPub::setBackWay(v); }
QString QEBBaseInfo::SysBaseName() const { return Context().SysBaseName; }
void QEBBaseInfo::setSysBaseName(const QString &v) { Context().SysBaseName = v; }

// These getters only read what the last scan or upload left; none of them rescans the folder.
int16_t QEBBaseInfo::CurrentFileIndex() const { return Context().CurrentFileIndex; }
QString QEBBaseInfo::CurrentFileName() const { return Context().CurrentFileName; }
QString QEBBaseInfo::CurrentDBName() const { return Context().CurrentDBName; }
QString QEBBaseInfo::DBNameString() const { return Context().DBNameString; }
QString QEBBaseInfo::FileString() const { return Context().FileString; }
QString QEBBaseInfo::CurrentMenuNo() const { return Context().CurrentMenuNo; }

// Returns the stored number as decimal text, so a value set as "0012" reads back as "12".
QString QEBBaseInfo::Backuptimes() const { return QString::number(Context().Backuptimes); }

void QEBBaseInfo::setBackuptimes(const QString &v)
{
    // The conversion runs before the assignment, so a text that fails to convert raises a run-time
    // error and leaves the old value in place.
    Context().Backuptimes = vb::asRunTimeError([&] { return vb::CInt(vb::Variant(v)); });
}

int32_t QEBBaseInfo::NumCount() const { return Context().NumCount; }
void QEBBaseInfo::setNumCount(int32_t v) { Context().NumCount = v; }

const automation::TypeInfo &QEBBaseInfo::typeInfo() const
{
    using T = QEBBaseInfo;
    using automation::Args;
    namespace coerce = automation::coerce;
    // A function-local static is initialised once, on the first call from any object, and every
    // object then returns the same description.
    static const automation::TypeInfo info = [] {
        // Properties registered below with only a getter (CurrentFileIndex, CurrentFileName and
        // the other scan results) get no let entry.
        automation::TypeInfoBuilder<T> b(QStringLiteral("QEBBaseInfo"));
        // In slot order.
        b.property(QStringLiteral("FrontWay"), kFrontWay, &T::FrontWay, &T::setFrontWay)
            .property(QStringLiteral("backupway"), kbackupway, &T::backupway, &T::setbackupway)
            .property(QStringLiteral("BackWay"), kBackWay, &T::BackWay, &T::setBackWay)
            .property(QStringLiteral("CurrentFileIndex"), kCurrentFileIndex, &T::CurrentFileIndex)
            .property(QStringLiteral("SysBaseName"), kSysBaseName, &T::SysBaseName, &T::setSysBaseName)
            .method(QStringLiteral("CreatLink"), kCreatLink, [](T &o, Args &) { return vb::Variant(o.CreatLink()); })
            .method(QStringLiteral("DownloadMenu"), kDownloadMenu,
                    [](T &o, Args &a) {
                        // The argument is coerced to a long and then taken as a QEBSysXMLFiletype
                        // value; UploadMenu below does the same.
                        return vb::Variant(o.DownloadMenu(QEBSysXMLFiletype(coerce::toLong(argAt(a, 0)))));
                    })
            .method(QStringLiteral("UploadMenu"), kUploadMenu,
                    [](T &o, Args &a) {
                        return vb::Variant(o.UploadMenu(QEBSysXMLFiletype(coerce::toLong(argAt(a, 0)))));
                    })
            .property(QStringLiteral("CurrentFileName"), kCurrentFileName, &T::CurrentFileName)
            .property(QStringLiteral("CurrentDBName"), kCurrentDBName, &T::CurrentDBName)
            .property(QStringLiteral("DBNameString"), kDBNameString, &T::DBNameString)
            .property(QStringLiteral("FileString"), kFileString, &T::FileString)
            .method(QStringLiteral("UpLoadMenuNo"), kUpLoadMenuNo,
                    [](T &o, Args &a) { return vb::Variant(o.UpLoadMenuNo(coerce::toLong(argAt(a, 0)))); })
            .method(QStringLiteral("UpLoadCurrentFileName"), kUpLoadCurrentFileName,
                    [](T &o, Args &a) { return vb::Variant(o.UpLoadCurrentFileName(coerce::toString(argAt(a, 0)))); })
            .property(QStringLiteral("CurrentMenuNo"), kCurrentMenuNo, &T::CurrentMenuNo)
            .property(QStringLiteral("Backuptimes"), kBackuptimes, &T::Backuptimes, &T::setBackuptimes)
            .method(QStringLiteral("ToolSetup"), kToolSetup,
                    [](T &o, Args &) {
                        // ToolSetup has no result, so the call answers with an empty variant once
                        // the window has closed.
                        o.ToolSetup();
                        return vb::Variant();
                    })
            .method(QStringLiteral("AutoBackup"), kAutoBackup,
                    [](T &o, Args &a) { return vb::Variant(o.AutoBackup(coerce::toBoolean(argAt(a, 0)))); })
            .method(QStringLiteral("AutoRepair"), kAutoRepair,
                    [](T &o, Args &a) { return vb::Variant(o.AutoRepair(coerce::toBoolean(argAt(a, 0)))); })
            .method(QStringLiteral("IsBackuped"), kIsBackuped,
                    [](T &o, Args &a) { return vb::Variant(o.IsBackuped(coerce::toInteger(argAt(a, 0)))); })
            .method(QStringLiteral("UpLoadBackupDay"), kUpLoadBackupDay,
                    [](T &o, Args &a) { return vb::Variant(o.UpLoadBackupDay(vb::CDate(argAt(a, 0)))); })
            .method(QStringLiteral("DownloadPic"), kDownloadPic,
                    [](T &o, Args &a) { return vb::Variant(o.DownloadPic(coerce::toInteger(argAt(a, 0)))); })
            .method(QStringLiteral("UploadPic"), kUploadPic,
                    [](T &o, Args &a) { return vb::Variant(o.UploadPic(coerce::toInteger(argAt(a, 0)))); })
            .property(QStringLiteral("NumCount"), kNumCount, &T::NumCount, &T::setNumCount);
        return b.build();
    }();
    return info;
}
