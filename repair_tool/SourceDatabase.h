#pragma once
// The accounts file to repair, opened so that it never changes on disk.
//
// The file is opened read-only under the workgroup login of its connection
// string. A read-only open cannot settle a file that was left in the middle
// of a change (a journal beside it, or a write-ahead log): such a file is
// first copied, with its journal, into a private temporary folder, and the
// copy is settled and read instead. The copy goes when the source is closed.
#include <QString>
#include <memory>

class QTemporaryDir;

namespace jet {
class Database;
}

namespace repair {

class SourceDatabase {
public:
    SourceDatabase();
    ~SourceDatabase();
    SourceDatabase(const SourceDatabase &) = delete;
    SourceDatabase &operator=(const SourceDatabase &) = delete;

    // Opens the file named by the connection string (closing what was open).
    // Raises the database layer's errors: bad string, failed login, missing
    // file, not a database, a name too long for a journal beside it.
    void open(const QString &connectionString);
    void close();
    bool isOpen() const;

    // The open database; raises ObjectClosed when closed.
    std::shared_ptr<jet::Database> database() const;
    // The file the rows are read from: the source itself, or its private copy.
    QString readPath() const;
    // The file named by the connection string.
    QString sourcePath() const { return sourcePath_; }
    bool readsPrivateCopy() const { return copyDir_ != nullptr; }

    // True when a read-only open could not read the file as it lies: a journal
    // or write-ahead log beside it, or a file in write-ahead-log mode.
    static bool needsPrivateCopy(const QString &path);

private:
    QString makePrivateCopy(const QString &path);

    std::shared_ptr<jet::Database> db_;
    std::unique_ptr<QTemporaryDir> copyDir_;
    QString sourcePath_;
};

}  // namespace repair
