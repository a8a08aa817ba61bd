#pragma once
// QEBBaseInfo: the class through which host programs drive the account-set
// services. Its properties are the account-set context (AccountContext.h),
// which every object shares; its methods scan the accounts folder and keep
// the system database and the system files of the program folder.
//
// A host sets FrontWay, BackWay, backupway and SysBaseName (each folder
// ending with "/"), calls CreatLink, and then uses the other methods in any
// order. Errors that a method does not handle itself reach the host as
// vb::Error; no other exception leaves a member.
#include "account_services/services/QEBSysXMLFiletype.h"
#include "platform/automation/Dispatch.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <cstdint>

namespace jet {
class Recordset;
}

class QEBBaseInfo : public automation::Dispatchable {
public:
    // Identity in the library's type library, for hosts that bind by it.
    static constexpr const char TypeLibrary[] = "QEBXCom";
    static constexpr const char ProgId[] = "QEBXCom.QEBBaseInfo";
    static constexpr const char ClassId[] = "{FE84009D-F4D6-4056-B0E8-00DF28E3BA7B}";

    // Dispatch identifiers.
    static constexpr int32_t kFrontWay = int32_t(0x6803000A);
    static constexpr int32_t kbackupway = int32_t(0x68030009);
    static constexpr int32_t kBackWay = int32_t(0x68030008);
    static constexpr int32_t kCurrentFileIndex = int32_t(0x68030007);
    static constexpr int32_t kSysBaseName = int32_t(0x68030006);
    static constexpr int32_t kCreatLink = int32_t(0x6003000B);
    static constexpr int32_t kDownloadMenu = int32_t(0x6003000C);
    static constexpr int32_t kUploadMenu = int32_t(0x6003000D);
    static constexpr int32_t kCurrentFileName = int32_t(0x68030005);
    static constexpr int32_t kCurrentDBName = int32_t(0x68030004);
    static constexpr int32_t kDBNameString = int32_t(0x68030003);
    static constexpr int32_t kFileString = int32_t(0x68030002);
    static constexpr int32_t kUpLoadMenuNo = int32_t(0x6003000E);
    static constexpr int32_t kUpLoadCurrentFileName = int32_t(0x6003000F);
    static constexpr int32_t kCurrentMenuNo = int32_t(0x68030001);
    static constexpr int32_t kBackuptimes = int32_t(0x68030000);
    static constexpr int32_t kToolSetup = int32_t(0x60030010);
    static constexpr int32_t kAutoBackup = int32_t(0x60030011);
    static constexpr int32_t kAutoRepair = int32_t(0x60030012);
    static constexpr int32_t kIsBackuped = int32_t(0x60030013);
    static constexpr int32_t kUpLoadBackupDay = int32_t(0x60030019);
    static constexpr int32_t kDownloadPic = int32_t(0x6003001F);
    static constexpr int32_t kUploadPic = int32_t(0x60030020);
    static constexpr int32_t kNumCount = int32_t(0x68030021);

    // Places of the members in the class's interface (a property's let
    // follows its get).
    enum Slot {
        SlotFrontWay = 1,
        Slotbackupway = 3,
        SlotBackWay = 5,
        SlotCurrentFileIndex = 7,
        SlotSysBaseName = 8,
        SlotCreatLink = 10,
        SlotDownloadMenu = 11,
        SlotUploadMenu = 12,
        SlotCurrentFileName = 13,
        SlotCurrentDBName = 14,
        SlotDBNameString = 15,
        SlotFileString = 16,
        SlotUpLoadMenuNo = 17,
        SlotUpLoadCurrentFileName = 18,
        SlotCurrentMenuNo = 19,
        SlotBackuptimes = 20,
        SlotToolSetup = 22,
        SlotAutoBackup = 23,
        SlotAutoRepair = 24,
        SlotIsBackuped = 25,
        SlotUpLoadBackupDay = 26,
        SlotDownloadPic = 27,
        SlotUploadPic = 28,
        SlotNumCount = 29,
    };

    // A new object clears the context's "files found" mark and nothing else.
    QEBBaseInfo();
    ~QEBBaseInfo() override;

    const automation::TypeInfo &typeInfo() const override;

    // The folders, each ending with "/" (one given without it gets it), and
    // the system database's name, stored as given.
    QString FrontWay() const;
    void setFrontWay(const QString &v);
    QString backupway() const;
    void setbackupway(const QString &v);
    QString BackWay() const;
    void setBackWay(const QString &v);
    QString SysBaseName() const;
    void setSysBaseName(const QString &v);

    // What the last CreatLink (or UpLoadCurrentFileName) left in the context.
    int16_t CurrentFileIndex() const;
    QString CurrentFileName() const;
    QString CurrentDBName() const;
    QString DBNameString() const;
    QString FileString() const;
    QString CurrentMenuNo() const;

    // Days that automatic backups are kept, as decimal text. The let reads
    // the text as a 16-bit whole number; a text that is none raises the
    // conversion error (13, or 6 out of range) and keeps the old value.
    QString Backuptimes() const;
    void setBackuptimes(const QString &v);

    int32_t NumCount() const;
    void setNumCount(int32_t v);

    // Loads the current file, its account name, the menu number and the last
    // backup day from the system database, then lists the accounts files of
    // BackWay with their account names, repairing a file whose name cannot be
    // read. A stored current file that is no plain file name (a path, "..")
    // is not taken: CurrentFileName stays empty. A set that another user
    // holds is no damaged set: it is read once more after a short wait and,
    // still held, listed without a name, never repaired or set aside. Entries
    // that are no regular file (or have names that are no valid UTF-8) are
    // passed over with a line in the scan's log. True when at least one
    // accounts file was listed. With none, puts a copy of the template there
    // as "new.kvb" for the next call and returns False. An unreadable system
    // database, or a missing template, raises.
    bool CreatLink();

    // System XML files: download writes the chosen files into FrontWay from
    // the system database, upload stores them there. True once the record
    // was reached, also when single files failed (each shows its message).
    bool DownloadMenu(QEBSysXMLFiletype vXMLFiletype);
    bool UploadMenu(QEBSysXMLFiletype vXMLFiletype);
    // Picture n: "P<n>.bmp" in FrontWay and the column O_P<n>.
    bool DownloadPic(int16_t vPicIndex);
    bool UploadPic(int16_t vPicIndex);
    // Records the menu number, the last backup day, or the current file (one
    // that the last scan listed; False without a message for any other name).
    bool UpLoadMenuNo(int32_t vMenuNo);
    bool UpLoadCurrentFileName(const QString &vCurrentFileName);
    bool UpLoadBackupDay(vb::DateValue vBackupDay);

    // Opens the maintenance window (F_Tool) modally; returns when it has
    // closed. Needs the folders and the current file.
    void ToolSetup();
    // Backs the current file up to backupway as "yyyymmdd.kvb" of today, its
    // account name marked "[备份]", after deleting the marked dated copies
    // older than Backuptimes days (never the current file, never a file that
    // cannot be read). vIsShow: with the waiting window. True when the copy
    // was made; errors of the purge reach the host.
    bool AutoBackup(bool vIsShow);
    // Repairs and compacts the current file (ModPub::RepairAndCompact).
    // True when it ran without error; a failed workgroup login raises.
    bool AutoRepair(bool vIsShow);
    // True when today is not later than BackupDay + vWringday days; else the
    // reminder is shown and False returned.
    bool IsBackuped(int16_t vWringday);

private:
    // The account name of an accounts file in BackWay, or "" when it cannot
    // be read (no file, no database, no T_IZM_S row, an empty name, or
    // another user holds the file: then `busy`, when given, is set).
    static QString ReadAccountName(const QString &file, bool *busy = nullptr);
    // The same, reading a file that another user holds once more after a
    // short wait; `busy` tells whether it was held both times.
    static QString ReadAccountNameWaiting(const QString &file, bool &busy);
    // Repairs and compacts the accounts file `file` of BackWay in place with
    // the waiting window and says so. A failed workgroup login raises; any
    // other failure is quiet (the caller finds the account name still
    // unreadable).
    void RepairAccountFile(const QString &file);
    // Offers to set the damaged file aside under a free damaged-file name;
    // the file is renamed under its exclusive lock, and stays where it is
    // when another user holds it.
    void OfferSetAside(const QString &file);

    // The column of the current row written to FrontWay + file, and back.
    static bool SaveFieldToFile(jet::Recordset &rs, const QString &column, const QString &file);
    static bool LoadFileToField(jet::Recordset &rs, const QString &column, const QString &file);
    bool MoveSystemFiles(QEBSysXMLFiletype vXMLFiletype, bool download);
    bool MovePicture(int16_t vPicIndex, bool download);

    // The process id of the waiting window that this object started last
    // (0: none runs); a backup or repair ends only its own window.
    int32_t waitingPid_ = 0;
};
