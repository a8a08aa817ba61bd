#include "account_services/services/WaitingWindow.h"

#include "account_services/services/ContextFolders.h"
#include "platform/win32/Processes.h"

#include <QDir>
#include <QFileInfo>

namespace ModPub {

QString WaitingProgram()
{
    // A separator always stands before the name, as a folder without its
    // final "/" still names the program folder; the doubled separator of the
    // usual folder folds into one. The path is made absolute in any case: a
    // bare program name would be looked up along PATH and could start some
    // other program.
    return QDir::cleanPath(QFileInfo(FrontWay() + QStringLiteral("/QEBWaiting")).absoluteFilePath());
}

int32_t StartWaiting(const QString &message)
{
    const int64_t pid = win32::startProcess(WaitingProgram(), {message});
    return static_cast<int32_t>(pid);
}

}  // namespace ModPub
