#pragma once
// One running instance per program. The first instance of a program holds an
// exclusive lock (flock) on a file named after the program, in a folder only
// the user can write, for as long as it runs; a second start finds the lock
// held and can end quietly. Only a live lock counts: the kernel drops it when
// the holder ends, however it ends (kill -9 included), and the file's
// presence or content means nothing, so an empty, garbage or left-over file
// never keeps a program from starting. The file is never removed, so every
// start locks the same file.
//
// Where no safe folder is found (or the lock file cannot be opened), the
// guard takes no lock and lets the start go ahead: a second instance is the
// lesser harm than a program that silently refuses to start.
#include <QString>

namespace forms {

class SingleInstance {
public:
    // `folder` empty: defaultFolder().
    explicit SingleInstance(const QString &programName, const QString &folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another process (or another guard of this process) holds the
    // program's lock. The first call tries to take the lock; while this guard
    // holds it the answer is false.
    bool PrevInstance();
    bool holdsLock() const { return fd_ >= 0; }
    // Empty when there is no safe folder.
    QString lockFilePath() const { return path_; }

    // The user's own folder for the lock: $XDG_RUNTIME_DIR when it is a real
    // folder of this user that nobody else may enter (as the session makes
    // it), else "qeb-<uid>" in the temporary folder, made with mode 0700 and
    // used only when it is a real folder (not a link) owned by this user and
    // closed to others. Empty when neither is safe.
    static QString defaultFolder();

private:
    QString path_;
    int fd_ = -1;
    bool tried_ = false;
    bool refused_ = false;
};

}  // namespace forms
