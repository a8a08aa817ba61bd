#pragma once
// Start and end of the system's own child programs (the waiting window).
//
// A child is started from a program path and an argument list, never through
// a shell, so blanks, quotes and Chinese characters in the path or the
// arguments pass unchanged. Its handle stays in a process-wide table keyed by
// its process id until it is ended or found to have ended. Only a child in
// that table can be ended: a bare process id is never signalled, since after
// the child ended its id may belong to an unrelated process.
//
// Use from the thread that started the child (the user-interface thread).
#include <QString>
#include <QStringList>
#include <cstdint>

namespace win32 {

// Starts the program; returns its process id, or 0 when it could not start.
int64_t startProcess(const QString &program, const QStringList &arguments);

// Whether a child started by startProcess still runs. A child found ended
// leaves the table.
bool isChildRunning(int64_t pid);

// Ends a running child started by startProcess and waits until it is gone.
// True when this call ended it; false for 0, for an id that is no such child,
// and for a child that had already ended.
bool endChildProcess(int64_t pid);

}  // namespace win32
