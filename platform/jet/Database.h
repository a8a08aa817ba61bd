#pragma once
// One open database file: an engine connection with the Jet SQL
// functions registered (JetFunctions.h). It knows nothing of logins: the
// accounts connection (Connection.h) checks the workgroup login before it
// opens one; the template builder and test fixtures use it directly.
//
// Opening never creates a file, except in mode CreateNew, which refuses an
// existing one. An open file is checked at once, so a file that is no database
// fails here, not at its first statement.
//
// Every file is outside input (an accounts file comes from anywhere; even the
// template can be replaced), so every connection is opened with the engine's
// defences for untrusted databases:
//  - views and triggers stored in a file never run: reading a view raises
//    TableNotFound, as if the table were missing, and a trigger never fires
//    (no statement of the system creates either);
//  - functions named in the file's schema run only when harmless (the
//    schema is not trusted), and the file's schema cannot be written by a
//    statement (defensive mode);
//  - no value read or made is longer than kMaxValueBytes (ValueTooLarge);
//  - a statement that runs past its step budget is stopped (StatementTooLong).
//    The budget counts the engine's steps, never time, and grows with the
//    size of the files the connection reads, so a statement over a large
//    file does the work it must.
// Use isTable() (JetSql.h) where a name must be a table of the file.
#include "platform/jet/Values.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <set>

struct sqlite3;
struct sqlite3_stmt;

namespace jet {

class Statement;

enum class AttachMode {
    ReadOnly,   // the source of a copy: never written, never created
    ReadWrite,  // an existing file to write into
};

class Database : public std::enable_shared_from_this<Database> {
public:
    enum class Mode { ReadWrite, ReadOnly, CreateNew };

    // How long a statement waits for another user's lock on the file.
    static constexpr int kBusyTimeoutMs = 2000;
    // The longest text or binary value: the largest real values are the XML
    // files and pictures that the system database keeps in its binary
    // columns, a few megabytes at most; every text of the accounts tables is
    // short. 64 MB leaves room for many times that, and still keeps a hostile
    // value from taking the memory of the program that shows it.
    static constexpr int kMaxValueBytes = 64 * 1024 * 1024;

    static std::shared_ptr<Database> open(const QString &path, Mode mode);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The full path of the file.
    const QString &path() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }
    // Closes the file; statements still open on it are finalized and fail from
    // then on with ObjectClosed. Closing twice does nothing.
    void close();
    // The engine handle; raises ObjectClosed when closed.
    sqlite3 *handle() const;

    // Runs one statement (a trailing ";" is allowed, a second statement is
    // not) and returns the number of rows it changed.
    long long execute(const QString &sql, const Params &params = {});
    // Runs a script of statements without parameters (schema definitions).
    void executeScript(const QString &sql);
    // The first column of the first row, or Null without a row.
    vb::Variant scalar(const QString &sql, const Params &params = {});

    // Attaches another database file under `alias` (a plain name). The path is
    // bound as a parameter, so no character of it can change the statement; a
    // read-only source is opened so that the engine never writes it.
    void attach(const QString &path, const QString &alias, AttachMode mode = AttachMode::ReadOnly);
    void detach(const QString &alias);
    // The file attached under an alias, or empty.
    QString attachedPath(const QString &alias) const;

private:
    friend class Statement;
    // The step counter of the connection: the steps of the statement under way.
    struct StepCount {
        long long steps = 0;
        long long budget = 0;
        bool exceeded = false;
    };
    static int onProgress(void *stepCount);

    Database(sqlite3 *db, QString path);
    void checkReadable();
    // "main" and the aliases of the attached files.
    QStringList schemas() const;
    void countPages();
    // The number of engine steps one statement may run on this connection
    // now: a fixed part, and a part for every page of the files it reads.
    long long stepBudget() const;
    // The first view of the file (or an attached one) that `sql` names, or empty.
    QString viewNamedIn(const QString &sql);
    // Runs the engine call `call` under the step budget, `steps` being the
    // steps the statement has already run; returns the call's result code.
    template <class F> int underBudget(long long &steps, F &&call);

    sqlite3 *db_ = nullptr;
    QString path_;
    std::set<Statement *> statements_;
    std::vector<std::pair<QString, QString>> attached_;  // alias, path
    long long pages_ = 0;  // pages of the file and the attached ones
    std::unique_ptr<StepCount> count_;
};

// A prepared statement of one Database.
class Statement {
public:
    Statement(std::shared_ptr<Database> db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const Params &params);
    // Steps to the next row: true when there is one, false at the end.
    bool step();
    void reset();
    int columnCount() const;
    QString columnName(int index) const;
    QString declaredType(int index) const;
    // Origin of a result column: its table, the database it lies in, and its
    // column name; empty for computed columns.
    QString originTable(int index) const;
    QString originDatabase(int index) const;
    QString originColumn(int index) const;
    vb::Variant value(int index) const;
    // The value of a column as the engine holds it, for readers that take
    // many numbers without a Variant each: its storage class (Null, Integer,
    // Real, Text or Binary) and its number as the engine converts it.
    enum class Storage { Null, Integer, Real, Text, Binary };
    Storage storage(int index) const;
    long long wholeValue(int index) const;
    double realValue(int index) const;
    sqlite3_stmt *handle() const;
    Database &database() const { return *db_; }
    const std::shared_ptr<Database> &databasePtr() const { return db_; }
    bool isOpen() const { return stmt_ != nullptr; }

private:
    friend class Database;
    void finalizeNow();

    std::shared_ptr<Database> db_;
    sqlite3_stmt *stmt_ = nullptr;
    QString sql_;
    long long steps_ = 0;  // engine steps since the last reset
};

// Quotes a table or column name for a statement ("a""b").
QString quoteName(const QString &name);

}  // namespace jet
