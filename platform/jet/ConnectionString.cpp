/*
 * Reads and writes key=value connection strings. parse() walks the text key by key. It reads
 * quoted values with readQuoted() and plain ones up to the next ";", and stops at Data Source,
 * whose value is the whole rest of the text. It then checks that the provider, workgroup file and
 * data source are present. toString() writes fixed keys through quoteValue(), which quotes any
 * value the parser would otherwise cut or trim.
 */
#include "platform/jet/ConnectionString.h"

#include "platform/jet/JetError.h"

namespace jet {

namespace {

// Only space and tab count here, while keys are cut with trimmed(), which also strips line breaks.
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Reads a quoted value whose opening quote is at `open`; returns the position
// after the closing quote, or -1 when the quote is never closed.
qsizetype readQuoted(const QString &text, qsizetype open, QString &value)
{
    value.clear();
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
            value += u'"';
            ++i;
        } else {
            return i + 1;
        }
    }
    return -1;
}

// The data source: a value wholly in quotes (blanks around it allowed) is
// read as quoted; anything else is taken as it stands.
QString dataSourceValue(const QString &rest)
{
    // Example: ` "C:/x;y.mdb" ;` gives C:/x;y.mdb, but `"a"b` has text after the closing quote, so
    // the whole rest, quotes included, is returned.
    qsizetype start = 0;
    while (start < rest.size() && isBlank(rest[start])) ++start;
    if (start < rest.size() && rest[start] == u'"') {
        QString value;
        qsizetype end = readQuoted(rest, start, value);
        if (end > 0) {
            while (end < rest.size() && (isBlank(rest[end]) || rest[end] == u';')) ++end;
            if (end == rest.size()) return value;
        }
    }
    return rest;
}

}  // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    bool haveProvider = false, haveSource = false, haveSystem = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        // Leftover text with no "=" is an error unless blank, so a trailing ";" is accepted but
        // "Provider=x;junk" is not.
        if (eq < 0) {
            if (!text.mid(pos).trimmed().isEmpty())
                raise(err::BadConnectionString, QStringLiteral("有一项没有值"));
            break;
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        // The loop ends here, so keys written after Data Source are never read, and a path holding
        // ";" or "=" needs no quotes.
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            cs.dataSource = dataSourceValue(text.mid(eq + 1));
            haveSource = true;
            break;
        }
        qsizetype start = eq + 1;
        while (start < text.size() && isBlank(text[start])) ++start;
        QString value;
        qsizetype end;
        if (start < text.size() && text[start] == u'"') {
            end = readQuoted(text, start, value);
            if (end < 0) raise(err::BadConnectionString, QStringLiteral("[%1]的值缺少后引号").arg(key));
            while (end < text.size() && isBlank(text[end])) ++end;
            // A quoted value may be followed only by blanks, then ";" or the end of the text.
            if (end < text.size() && text[end] != u';')
                raise(err::BadConnectionString, QStringLiteral("[%1]的值在引号后还有内容").arg(key));
        } else {
            end = text.indexOf(QLatin1Char(';'), eq + 1);
            if (end < 0) end = text.size();
            // The plain value starts right after "=", so leading blanks stay: "Password= a b ;"
            // gives " a b ". Other keys trim theirs below.
            value = text.mid(eq + 1, end - eq - 1);
        }
        // Skips the ";"; at the end of the text pos passes the size and the loop stops.
        pos = end + 1;

        // A repeated key overwrites the earlier value; unknown keys are dropped; a missing User ID
        // keeps the default user.
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
            cs.provider = value.trimmed();
            haveProvider = true;
        } else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
            // Not trimmed: blanks around a password are part of it.
            cs.password = value;
        } else if (key.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0) {
            cs.userId = value.trimmed();
        } else if (key.compare(QLatin1String("Jet OLEDB:System database"), Qt::CaseInsensitive) == 0) {
            cs.systemDatabase = value.trimmed();
            haveSystem = true;
        }
    }
    // Any version of the Jet provider is accepted.
    if (!haveProvider || !cs.provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB."), Qt::CaseInsensitive))
        raise(err::BadConnectionString, QStringLiteral("没有指定 Jet 数据提供程序（Provider）"));
    if (!haveSystem || cs.systemDatabase.isEmpty())
        raise(err::BadConnectionString, QStringLiteral("没有指定工作组信息文件（Jet OLEDB:System database）"));
    if (!haveSource || cs.dataSource.isEmpty())
        raise(err::BadConnectionString, QStringLiteral("没有指定数据库文件（Data Source）"));
    return cs;
}

QString ConnectionString::quoteValue(const QString &value)
{
    // An empty value is plain; a quote counts only at the start, so a"b is written as it stands.
    const bool plain = !value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('"')) &&
                       (value.isEmpty() || (!isBlank(value.front()) && !isBlank(value.back())));
    if (plain) return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ConnectionString::toString() const
{
    // A data source that would read back as a quoted value is quoted itself;
    // any other is written as it stands (it is the rest of the string).
    const QString source = dataSourceValue(dataSource) == dataSource ? dataSource : quoteValue(dataSource);
    return QStringLiteral("Provider=") + quoteValue(provider) + QStringLiteral(";Password=") + quoteValue(password) +
           QStringLiteral(";Persist Security Info=True;User ID=") + quoteValue(userId) +
           QStringLiteral(";Jet OLEDB:System database=") + quoteValue(systemDatabase) + QStringLiteral(";Data Source=") +
           source;
}

}  // namespace jet
