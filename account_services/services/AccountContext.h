#pragma once
// The account-set context: the folders of the installation, the name of the
// system database, the current accounts file with its account name, and what
// the last scan of the accounts folder found. One set of values for the
// process, shared by every QEBBaseInfo object and by the library's windows:
// a host sets the folders once, through any object, and every later object,
// method and window sees them. Everything starts empty, zero or False.
//
// The program folder (FrontWay) and the accounts folder (BackWay) are kept
// with the shared routines (ContextFolders.h), which build the connection
// strings from them; the rest is here. The library is used from the host's
// user-interface thread only.
#include "account_services/services/ContextFolders.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ModPub {

struct AccountContext {
    QString backupway;        // the backup folder, ending with "/"
    QString SysBaseName;      // the system database: a file name in BackWay
    QString CurrentFileName;  // the current accounts file: a file name in BackWay
    QString CurrentDBName;    // its account name
    // The files that the last scan listed and their account names, each
    // followed by "/", the file found last in front ("c.kvb/b.kvb/a.kvb/").
    QString FileString;
    QString DBNameString;
    // The same entries one by one, in the same order. An account name may
    // hold "/", which the joined text cannot tell from a separator; choosing
    // a current file reads the names from here.
    QStringList FileList;
    QStringList DBNameList;
    // The current file's place among the files the last scan listed, counted
    // from 1 in the order the scan found them; 0 before a scan.
    int16_t CurrentFileIndex = 0;
    QString CurrentMenuNo;    // the menu number kept in the system database, as decimal text
    int16_t Backuptimes = 0;  // days that automatic backups stay in the backup folder
    int32_t NumCount = 0;     // kept for the host; nothing here reads it
    vb::DateValue BackupDay;  // the day of the last automatic backup
    bool FilesFound = false;  // the last scan listed at least one accounts file
};

// The context of the process.
AccountContext &Context();

// Adds the files a scan found and their account names (`files` and `names`
// in the order found, one name a file) to the context's lists and joined
// texts, the file found last in front.
void listScanned(AccountContext &c, const QStringList &files, const QStringList &names);

// True when `name` can name a file inside the accounts folder: not empty, no
// "/" or "\", not "." or "..". Only such a name is ever made the current
// file, so nothing outside the folder is opened, repaired, backed up or
// restored over in its name.
bool IsPlainFileName(const QString &name);

}  // namespace ModPub
