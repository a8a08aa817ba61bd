#include "platform/jet/ConnectionString.h"

#include "platform/jet/JetError.h"

namespace jet {

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    bool haveProvider = false, haveSource = false, haveSystem = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0) {
            if (!text.mid(pos).trimmed().isEmpty())
                raise(err::BadConnectionString, QStringLiteral("有一项没有值"));
            break;
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            cs.dataSource = text.mid(eq + 1);
            haveSource = true;
            break;
        }
        qsizetype end = text.indexOf(QLatin1Char(';'), eq + 1);
        if (end < 0) end = text.size();
        const QString value = text.mid(eq + 1, end - eq - 1);
        pos = end + 1;

        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
            cs.provider = value.trimmed();
            haveProvider = true;
        } else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
            cs.password = value;
        } else if (key.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0) {
            cs.userId = value.trimmed();
        } else if (key.compare(QLatin1String("Jet OLEDB:System database"), Qt::CaseInsensitive) == 0) {
            cs.systemDatabase = value.trimmed();
            haveSystem = true;
        }
    }
    if (!haveProvider || !cs.provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB."), Qt::CaseInsensitive))
        raise(err::BadConnectionString, QStringLiteral("没有指定 Jet 数据提供程序（Provider）"));
    if (!haveSystem || cs.systemDatabase.isEmpty())
        raise(err::BadConnectionString, QStringLiteral("没有指定工作组信息文件（Jet OLEDB:System database）"));
    if (!haveSource || cs.dataSource.isEmpty())
        raise(err::BadConnectionString, QStringLiteral("没有指定数据库文件（Data Source）"));
    return cs;
}

}  // namespace jet
