#pragma once
// The accounts connection string:
//   Provider=Microsoft.Jet.OLEDB.3.51;Password=<pw>;Persist Security Info=True;
//   User ID=varnoke;Jet OLEDB:System database=<program folder>varnoke.img;
//   Data Source=<full path>
// Keys compare without case and may come in any order; unknown keys are
// ignored. A value that holds ";" (a password, a folder "/opt/a;b/") or begins
// or ends with blanks or a double quote is written in double quotes, a quote
// inside doubled: Password="a;""b". "Data Source" comes last: a quoted value
// is read as one; any other value is the whole rest of the string, so a file
// name appended to the prefix that ends with "Data Source=" names its file
// whatever it holds.
#include <QString>

namespace jet {

struct ConnectionString {
    QString provider;
    QString userId = QStringLiteral("Admin");  // the engine's default user
    QString password;
    QString systemDatabase;  // the workgroup file
    QString dataSource;      // the database file

    // Parses a connection string. Raises BadConnectionString (naming the key,
    // never the text) when the provider is not the Jet provider, when the
    // data source or the workgroup file is missing, or when a quoted value is
    // not closed.
    static ConnectionString parse(const QString &text);

    // The value as it is written after "<key>=": unchanged when it reads back
    // as it is, else in double quotes with inner quotes doubled.
    static QString quoteValue(const QString &value);

    // The whole string, keys in the order above; an empty data source gives
    // the prefix ending with "Data Source=" that a full path is appended to.
    // The text carries the password: never log or show it.
    QString toString() const;
};

}  // namespace jet
