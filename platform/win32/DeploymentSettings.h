#pragma once
// Deployment settings of an installation: values that the installer sets once
// for every component, kept in "varnoke.ini" in the program folder.
#include <QString>

namespace win32 {

// The settings file of the installation whose program folder is given
// (the folder ends with "/").
QString deploymentSettingsFile(const QString &programFolder);

// The workgroup password that every accounts connection carries: section
// "Workgroup", key "Password" of the settings file; empty when it is not set.
// Never log or show the value.
QString workgroupPassword(const QString &programFolder);

}  // namespace win32
