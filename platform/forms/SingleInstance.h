#pragma once
// One running instance per program. The first instance of a program holds a
// lock file named after the program in the user's runtime folder for as long
// as it runs; a second start finds the lock held and can end quietly. A lock
// left behind by a program that crashed is taken over.
#include <QString>
#include <memory>

class QLockFile;

namespace forms {

class SingleInstance {
public:
    // `folder` empty: $XDG_RUNTIME_DIR, else the temporary folder.
    explicit SingleInstance(const QString &programName, const QString &folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another process (or another guard of this process) holds the
    // program's lock. The first call tries to take the lock; while this guard
    // holds it the answer is false.
    bool PrevInstance();
    bool holdsLock() const { return held_; }
    QString lockFilePath() const { return path_; }

    static QString defaultFolder();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool tried_ = false;
    bool held_ = false;
};

}  // namespace forms
