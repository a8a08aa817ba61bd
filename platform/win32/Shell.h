#pragma once
// The shell and version calls that the report libraries make.
#include <QString>
#include <functional>

namespace win32 {

// Opens a file with the application the desktop associates with it (the
// shell's "open"): the opener program (xdg-open) runs with the path as its
// only argument, never through a shell, in a session of its own, and is
// left to run when this process ends. True when the opener started.
//
// The opener may start and still find no program for the file (xdg-open
// exits 3 or 4 then). With `ended` given, it is called once the opener
// ended, from the event loop of the thread that asked, with the opener's
// exit code (-1 when it did not exit by itself, as when killed); a process
// that ends first never hears of it. Without it, nobody waits for the
// opener.
bool openWithApplication(const QString &path, std::function<void(int exitCode)> ended = {});

// How many openers started with `ended` have not yet had it called: tests
// wait for 0 to know every answer came in.
int openersRunning();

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
