#pragma once
// Shared routines of the account-set services: the accounts connection
// string, the end of the waiting window, and the registry read that the
// programs use for their folder settings.
#include "account_services/services/ContextFolders.h"
#include "account_services/services/QEBHKey.h"

#include <QString>
#include <cstdint>

namespace ModPub {

// The accounts connection string for a database file at `dataSource` (a full
// path), with the workgroup file in `programFolder` (ending with "/"):
//   "Provider=Microsoft.Jet.OLEDB.3.51;Password=<password>;"
//   "Persist Security Info=True;User ID=varnoke;"
//   "Jet OLEDB:System database=<programFolder>varnoke.img;"
//   "Data Source=<dataSource>"
// (a value holding ";" is written in double quotes: jet::ConnectionString).
// The password is the installation's deployment setting of that program
// folder. The text carries the password: never log or show it. An empty
// dataSource gives the prefix that full paths are appended to.
QString BuildConnString(const QString &programFolder, const QString &dataSource);

// The connection string of `file`, a name in the accounts folder BackWay,
// with the workgroup file in FrontWay. Checks and opens nothing.
QString GetConnString(const QString &file);

// The same for a database file given by its full path (a backup copy, a file
// chosen in a dialog).
QString GetConnStringForPath(const QString &fullPath);

// Ends a process that this process started (through the platform's process
// start) and that still runs; true when this call ended it. 0, an id that is
// no such child, and a child that has already ended give false. A bare id is
// never signalled: it may by now belong to an unrelated process.
bool EndProcess(int32_t pid);

// The text of value `SubKeyRef` of key `KeyName` under `KeyRoot`, the key
// opened for reading only: text values as stored (no expansion), binary
// values as a decimal number (below), other types the empty text; a missing
// key or value, or data of more than 1024 bytes, give `Default`. The data
// end at their first zero byte. Binary data: the bytes from the last to the
// first, each as hexadecimal digits without leading zero, joined and read as
// one hexadecimal number of any size, written in decimal (empty data give the
// empty text).
QString GetKeyValue(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                    const QString &Default = QString());

}  // namespace ModPub
