#pragma once
// The start of the waiting window (the program QEBWaiting in the program
// folder) while a long step runs. The starter keeps the process id that the
// start returns and ends the window with EndProcess when the step is done.
#include <QString>
#include <cstdint>

namespace ModPub {

// The messages the services and the wizard show.
inline const QString kWaitingBackup = QStringLiteral("正在备份帐目文件");
inline const QString kWaitingRepair = QStringLiteral("正在修理帐目文件");
inline const QString kWaitingCompact = QStringLiteral("正在压缩帐目文件");
inline const QString kWaitingRestore = QStringLiteral("正在恢复备份帐目文件");
inline const QString kWaitingCarryOver = QStringLiteral("正在进行帐目结转");
inline const QString kWaitingRebuild = QStringLiteral("正在进行帐目重建");

// The waiting-window program in the program folder FrontWay.
QString WaitingProgram();

// Starts the waiting window with `message` as its one argument and returns
// its process id, 0 when it could not start. The program is started directly
// (no shell), so blanks, quotes or other signs in the program folder or the
// message pass unchanged. The window may still end at once (a second
// instance does); EndProcess then returns false for the id.
int32_t StartWaiting(const QString &message);

}  // namespace ModPub
