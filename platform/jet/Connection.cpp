/*
 * Keeps a shared Database opened from a parsed connection string after the workgroup login check,
 * plus a Transaction that brackets statements between BEGIN IMMEDIATE and COMMIT or ROLLBACK.
 * Connection stores the string and mode so open() can be repeated. Every statement helper goes
 * through database(), which raises ObjectClosed once the file is closed. A Transaction holds its
 * own shared pointer, so the Database object outlives the Connection, but a Connection::close()
 * still closes it underneath.
 */
#include "platform/jet/Connection.h"

#include "platform/jet/ConnectionString.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Workgroup.h"

namespace jet {

Connection::Connection() = default;
Connection::Connection(const QString &connectionString) : connectionString_(connectionString) {}
Connection::~Connection() { close(); }
Connection::Connection(Connection &&) noexcept = default;
// The current file is closed before taking over the other's, and the moved-from pointer is left
// empty, so the other's destructor closes nothing.
Connection &Connection::operator=(Connection &&o) noexcept
{
    if (this != &o) {
        close();
        connectionString_ = std::move(o.connectionString_);
        mode_ = o.mode_;
        db_ = std::move(o.db_);
    }
    return *this;
}

void Connection::setConnectionString(const QString &connectionString) { connectionString_ = connectionString; }

void Connection::open(const QString &connectionString)
{
    connectionString_ = connectionString;
    open();
}

std::shared_ptr<Database> Connection::openDatabase(const QString &connectionString, ConnectMode mode)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    // The login is checked before the file is touched, so a failed login never opens the database
    // file.
    checkLogin(cs.systemDatabase, cs.userId, cs.password);
    return Database::open(cs.dataSource, mode == ConnectMode::Read ? Database::Mode::ReadOnly : Database::Mode::ReadWrite);
}

void Connection::open()
{
    // Closing first means a repeated open() with a new string or mode releases the earlier file.
    close();
    db_ = openDatabase(connectionString_, mode_);
}

bool Connection::isOpen() const { return db_ && db_->isOpen(); }

void Connection::close()
{
    // Closes the shared Database even when a Transaction still holds it; reset() then drops this
    // connection's reference.
    if (db_) db_->close();
    db_.reset();
}

long long Connection::execute(const QString &sql, const Params &params) { return database()->execute(sql, params); }

void Connection::attach(const QString &path, const QString &alias, AttachMode mode)
{
    database()->attach(path, alias, mode);
}

void Connection::detach(const QString &alias) { database()->detach(alias); }

QString Connection::dataSource() const { return db_ ? db_->path() : QString(); }

std::shared_ptr<Database> Connection::database() const
{
    if (!isOpen()) raise(err::ObjectClosed, QStringLiteral("数据库连接"));
    return db_;
}

Transaction::Transaction(Connection &connection) : Transaction(connection.database()) {}

Transaction::Transaction(std::shared_ptr<Database> database) : db_(std::move(database))
{
    // IMMEDIATE takes the write lock at once, so a busy file fails here rather than at the first
    // write; open_ is set only after it succeeds.
    db_->execute(QStringLiteral("BEGIN IMMEDIATE"));
    open_ = true;
}

Transaction::~Transaction()
{
    // Skips the rollback after commit(), or when the Database was closed underneath, for instance
    // by Connection::close().
    if (!open_ || !db_->isOpen()) return;
    try {
        db_->execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // Nothing to undo any more: the engine has already rolled back.
    }
}

void Transaction::commit()
{
    if (!open_) return;
    db_->execute(QStringLiteral("COMMIT"));
    // Cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    open_ = false;
}

}  // namespace jet
