/*
 * Fills a ConnectionString with the Jet provider, the fixed user and the workgroup file in the
 * program folder, adds that folder's workgroup password, and writes it with ConnectionString's
 * quoting.
 */
#include "platform/jet/AccountsConnection.h"
#include "platform/jet/ConnectionString.h"
#include "platform/win32/DeploymentSettings.h"

namespace jet {

QString AccountsConnectionString(const QString &programFolder, const QString &dataSource)
{
    ConnectionString cs;
    cs.provider = QStringLiteral("Microsoft.Jet.OLEDB.3.51");
    cs.password = win32::workgroupPassword(programFolder);
    cs.userId = QStringLiteral("varnoke");
    cs.systemDatabase = programFolder + QStringLiteral("varnoke.img");
    cs.dataSource = dataSource;
    return cs.toString();
}

}  // namespace jet
