#pragma once
// Repair and compaction of whole database files, under the workgroup login
// (DAO's engine on Windows): set the workgroup file, create a workspace for
// a user and password (the login is checked there), then repair or compact.
#include <QString>

namespace jet {

class ExclusiveFile;

class Workspace {
public:
    const QString &userName() const { return user_; }

    // Checks the whole file. When it is damaged, everything that can still
    // be read (every table's readable rows, the indexes, the key counters)
    // goes into a fresh file, which then replaces the damaged file's content
    // while that file is held under an exclusive lock. Returns true when
    // the file was damaged and has been rebuilt, false when it was sound.
    // Raises FileNotFound, FileInUse when another user holds the file, and
    // DamagedBeyondRepair when not even its table list can be read.
    bool repairDatabase(const QString &path);
    // The same on a file the caller already holds (DatabaseFile.h), which
    // stays held afterwards.
    bool repairDatabase(ExclusiveFile &file);

    // Writes a compacted copy of `source` to `target`. Raises DatabaseExists
    // when the target exists (whatever it holds); the source is only read.
    // The locale argument (";LANGID=0x0804;CP=936;COUNTRY=0") is accepted as
    // the callers pass it; no statement of the system sorts text by it.
    void compactDatabase(const QString &source, const QString &target, const QString &locale = QString());
    // The same from a file the caller holds, so that the compacted copy is
    // the state that ExclusiveFile::replaceContent then writes back.
    void compactDatabase(ExclusiveFile &source, const QString &target, const QString &locale = QString());

private:
    friend class DBEngine;
    explicit Workspace(QString user) : user_(std::move(user)) {}
    QString user_;
};

class DBEngine {
public:
    void setSystemDB(const QString &workgroupFile) { systemDB_ = workgroupFile; }
    const QString &systemDB() const { return systemDB_; }

    // Logs the user in against the workgroup file; raises WorkgroupNotFound,
    // BadWorkgroupFile or LoginFailed. The name and type are accepted as the
    // callers pass them ("" and 2, the Jet kind).
    Workspace createWorkspace(const QString &name, const QString &user, const QString &password, int type = 2);

private:
    QString systemDB_;
};

}  // namespace jet
