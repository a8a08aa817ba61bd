#pragma once
// The accounts connection: the one connection string every accounts and
// system database is opened with, built here so the repair program and the
// account-set services build it alike.
#include <QString>

namespace jet {

// The connection string for a database file at `dataSource` (a full path),
// with the workgroup file in `programFolder` (ending with "/"):
//   "Provider=Microsoft.Jet.OLEDB.3.51;Password=<password>;"
//   "Persist Security Info=True;User ID=varnoke;"
//   "Jet OLEDB:System database=<programFolder>varnoke.img;"
//   "Data Source=<dataSource>"
// (a value holding ";" is written in double quotes: ConnectionString). The
// password is the installation's deployment setting of that program folder.
// The text carries the password: never log or show it. An empty dataSource
// gives the prefix that full paths are appended to.
QString AccountsConnectionString(const QString &programFolder, const QString &dataSource);

}  // namespace jet
