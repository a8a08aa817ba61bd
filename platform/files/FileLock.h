#pragma once
// Locks held by live processes on files (flock): a lock goes with the
// process that holds it, however that process ends, so a lock file tells
// whether its owner still works, where a process id or the file's presence
// cannot.
#include <QString>
#include <functional>

namespace files {

enum class LockFileOpen {
    Existing,       // the file must be there
    New,            // the file is made, and must not be there yet
    ExistingOrNew,  // the file is made when missing
};

// Takes an exclusive lock on the file at `path` without waiting and returns
// the descriptor that holds it (closing it lets go; programs this process
// starts do not inherit it), else -1: another open file holds the lock, the
// file cannot be opened as `open` asks (a link there is never followed), or
// the name no longer leads to the file locked, since another process removed
// or replaced it between our open and our lock. So a lock counts only on the
// file that still stands under its name.
int lockWithoutWaiting(const QString &path, LockFileOpen open);

// For tests of that last check: called with the path between the open and
// the lock, where another process may replace or remove the file. Empty:
// nothing is called.
void setBetweenOpenAndLockHook(std::function<void(const QString &path)> hook);

}  // namespace files
