#pragma once
// The accounts connection string:
//   Provider=Microsoft.Jet.OLEDB.3.51;Password=<pw>;Persist Security Info=True;
//   User ID=varnoke;Jet OLEDB:System database=<program folder>varnoke.img;
//   Data Source=<full path>
// Keys compare without case and may come in any order. "Data Source" takes the
// whole rest of the string, so a file name holding ";" or "=" names its file.
// Unknown keys are ignored.
#include <QString>

namespace jet {

struct ConnectionString {
    QString provider;
    QString userId = QStringLiteral("Admin");  // the engine's default user
    QString password;
    QString systemDatabase;  // the workgroup file
    QString dataSource;      // the database file

    // Parses a connection string. Raises BadConnectionString (naming the key,
    // never the text) when the provider is not the Jet provider or when the
    // data source or the workgroup file is missing.
    static ConnectionString parse(const QString &text);
};

}  // namespace jet
