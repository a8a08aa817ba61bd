#pragma once
// The accounts connection: opens one database file named by an accounts
// connection string (ConnectionString.h) under the workgroup login.
//
// Open never creates a file. It fails (vb::Error, numbers in JetError.h) when
// the string lacks a key, the workgroup file is missing, the login fails, the
// database file is missing, or the file is not a database. Error texts name
// the files and the user, never the password or the connection string.
//
// Statements are written for the engine (SQLite) at their call sites, with
// values bound to "?" parameters. Another database file is read by attaching
// it (attach()), its path bound as a parameter, and naming its tables
// "<alias>.<table>". Yes/no columns hold -1 and 0: write "B_HD = -1" or
// "B_HD <> 0", not "= TRUE" (the engine's TRUE is 1). Dates are ISO texts.
#include "platform/jet/Database.h"
#include <QString>
#include <memory>

namespace jet {

class Connection {
public:
    // How the file is opened: for reading and writing, or only for reading
    // (a source that must stay as it is; writes then fail with ReadOnlyFile).
    enum class ConnectMode { ReadWrite = 3, Read = 1 };

    Connection();
    explicit Connection(const QString &connectionString);
    ~Connection();
    Connection(Connection &&) noexcept;
    Connection &operator=(Connection &&) noexcept;

    void setConnectionString(const QString &connectionString);
    // Takes effect at the next open().
    void setMode(ConnectMode mode) { mode_ = mode; }
    ConnectMode mode() const { return mode_; }
    void open();
    void open(const QString &connectionString);
    bool isOpen() const;
    // Closes the file; results opened on this connection are closed too. The
    // file may then be copied or deleted.
    void close();

    // Runs one statement; returns the number of rows it changed.
    long long execute(const QString &sql, const Params &params = {});

    // Attaches another database file (see Database::attach); a source is
    // attached read-only and stays byte for byte as it was.
    void attach(const QString &path, const QString &alias, AttachMode mode = AttachMode::ReadOnly);
    void detach(const QString &alias);

    // The full path of the open database file.
    QString dataSource() const;
    // The open database; raises ObjectClosed when the connection is closed.
    std::shared_ptr<Database> database() const;

    // Parses the string, checks the login and opens the file, as open() does.
    static std::shared_ptr<Database> openDatabase(const QString &connectionString,
                                                  ConnectMode mode = ConnectMode::ReadWrite);

private:
    QString connectionString_;
    ConnectMode mode_ = ConnectMode::ReadWrite;
    std::shared_ptr<Database> db_;
};

// Runs a group of statements as one: rolled back when destroyed before commit().
class Transaction {
public:
    explicit Transaction(Connection &connection);
    explicit Transaction(std::shared_ptr<Database> database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    std::shared_ptr<Database> db_;
    bool open_ = false;
};

}  // namespace jet
