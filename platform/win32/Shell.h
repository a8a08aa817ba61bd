#pragma once
// The shell and version calls that the report libraries make.
#include <QString>

namespace win32 {

// Opens a file with the application the desktop associates with it (the
// shell's "open"): the opener program (xdg-open) runs detached with the path
// as its only argument, never through a shell. True when the opener started;
// what the opener then does is not known here, as the platform did not tell.
bool openWithApplication(const QString &path);

// The program that opens files; tests put a program of their own here so no
// desktop application starts. Default "xdg-open".
void setOpenProgram(const QString &program);
QString openProgram();

// The platform identifier of the version record: 1 for the Windows 95
// family, 2 for the NT family. Always the NT family here.
constexpr int VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr int VER_PLATFORM_WIN32_NT = 2;
int platformId();

}  // namespace win32
