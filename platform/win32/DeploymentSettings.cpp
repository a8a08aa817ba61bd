#include "platform/win32/DeploymentSettings.h"

#include "platform/win32/PrivateProfile.h"

namespace win32 {

QString deploymentSettingsFile(const QString &programFolder)
{
    return programFolder + QStringLiteral("varnoke.ini");
}

QString workgroupPassword(const QString &programFolder)
{
    // The value lives only in the installation's settings file; there is no
    // built-in fallback, so a missing setting gives an empty password.
    QString password;
    GetPrivateProfileString(QStringLiteral("Workgroup"), QStringLiteral("Password"), QString(),
                            password, 1024, deploymentSettingsFile(programFolder));
    return password;
}

}  // namespace win32
