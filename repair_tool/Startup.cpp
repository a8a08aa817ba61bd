/*
 * Runs the program's start in a fixed order. The file name is cleared and the captions are filled
 * before the instance check, so they are set even when the program ends at once. The connection
 * prefix and the template check then need the folders that were just read.
 */
#include "repair_tool/Startup.h"

#include "account_services/services/ModPub.h"
#include "platform/jet/AccountsConnection.h"
#include "platform/files/Files.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/SingleInstance.h"

namespace repair {

QString settingsKey() { return QStringLiteral("Software\\varnoke\\Settings"); }

std::unique_ptr<W_Tool_S> Main(RepairState &state, const QString &commandLine, forms::SingleInstance &instance,
                               const QString &folder)
{
    state.SourceFileName.clear();
    state.fillStepNames();

    if (instance.PrevInstance()) return nullptr;

    // Each folder falls back to `folder` when the key does not hold that value.
    state.FrontWay = ModPub::GetKeyValue(HKEY_CURRENT_USER, settingsKey(), QStringLiteral("frontway"), folder);
    state.BackWay = ModPub::GetKeyValue(HKEY_CURRENT_USER, settingsKey(), QStringLiteral("backway"), folder);
    state.backupway = ModPub::GetKeyValue(HKEY_CURRENT_USER, settingsKey(), QStringLiteral("backupway"), folder);

    // The file part is left empty; CheckFile later appends the chosen path to this prefix to open
    // the source.
    state.ConnectionPrefix = jet::AccountsConnectionString(state.FrontWay, QString());

    // The template's name is matched without case, as the accounts folder on
    // Windows did.
    const QString found = files::findFileNoCase(state.BackWay, templateName());
    if (found.isEmpty() || !files::ordinaryFileExists(found)) {
        // Names the expected path, built from the folder and template name, because `found` is
        // empty when no match exists.
        forms::MsgBox(QStringLiteral("指定的后台路径上的系统文件不存在[") + state.BackWay + templateName() +
                          QStringLiteral("]，请重新安装澄屿8800管理系统后再试一次！"),
                      forms::vbCritical, QStringLiteral("错误提示"));
        return nullptr;
    }

    // The command line is joined to the accounts folder as it stands; Form_Load then checks the
    // resulting path.
    if (!commandLine.isEmpty()) state.SourceFileName = state.BackWay + commandLine;

    state.resetDroppedRows();

    auto window = std::make_unique<W_Tool_S>(state);
    window->Show();
    return window;
}

}  // namespace repair
