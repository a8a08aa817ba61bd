/*
 * Holds the fixed texts and names the repair state draws on: stage captions, default folder,
 * template name and main tables, each built once on first call and returned by reference.
 */
#include "repair_tool/RepairState.h"

namespace repair {

const std::array<QString, 4> &stepNames()
{
    static const std::array<QString, 4> names = {
        QStringLiteral("  检查帐目表结构的完整性"),
        QStringLiteral("  进行帐目数据导出重建"),
        QStringLiteral("  帐目表数据的合法性检测"),
        QStringLiteral("  表间数据关系的合法性检测"),
    };
    return names;
}

// Copies the captions into the state, where the window and the stages read them.
void RepairState::fillStepNames() { StepNames = stepNames(); }

QString defaultFolder() { return QStringLiteral("/opt/澄屿8800/"); }

QString templateName() { return QStringLiteral("Lxzm.new"); }

const std::array<QString, 5> &mainTables()
{
    static const std::array<QString, 5> tables = {
        QStringLiteral("T_IKH_S"), QStringLiteral("T_PCP_S"), QStringLiteral("T_ZZB_Z"),
        QStringLiteral("T_ZMX_C"), QStringLiteral("T_ZZJ_Z"),
    };
    return tables;
}

}  // namespace repair
