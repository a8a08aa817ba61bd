#include "platform/jet/Database.h"

#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <sqlite3.h>

namespace jet {

namespace {

constexpr int kBusyTimeoutMs = 2000;

QString absolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The engine's file name form for a path with options: every character that
// the form gives a meaning to ("?", "#", "%") is escaped.
QString fileUri(const QString &absPath, const char *mode)
{
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(absPath, "/")) +
           QStringLiteral("?mode=") + QLatin1String(mode);
}

[[noreturn]] void raiseClosed()
{
    raise(err::ObjectClosed, QStringLiteral("数据库连接"));
}

}  // namespace

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Database::Database(sqlite3 *db, QString path) : db_(db), path_(std::move(path)) {}

Database::~Database() { close(); }

std::shared_ptr<Database> Database::open(const QString &path, Mode mode)
{
    if (path.trimmed().isEmpty()) raise(err::FileNotFound, path);
    const QString abs = absolutePath(path);
    const QFileInfo info(abs);
    int flags = SQLITE_OPEN_URI;
    switch (mode) {
    case Mode::CreateNew:
        if (info.exists() || info.isSymLink()) raise(err::DatabaseExists, abs);
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadWrite:
    case Mode::ReadOnly:
        if (!info.exists()) raise(err::FileNotFound, abs);
        if (!info.isFile()) raise(err::NotADatabase, abs);
        flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        break;
    }

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(abs.toUtf8().constData(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = raw ? sqlite3_extended_errcode(raw) : rc;
        sqlite3_close(raw);
        raiseEngineCode(code, message, abs);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    registerJetFunctions(raw);

    std::shared_ptr<Database> db(new Database(raw, abs));
    if (mode == Mode::CreateNew) {
        // One file per database, safe to copy once closed.
        db->executeScript(QStringLiteral("PRAGMA journal_mode=DELETE;"));
    } else {
        db->checkReadable();
    }
    return db;
}

void Database::checkReadable()
{
    // Reading the schema makes the engine look at the file header, so random
    // bytes fail here; an empty file would pass as an empty database, which no
    // file of ours ever is.
    try {
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (scalar(QStringLiteral("PRAGMA page_count")).asLong() == 0) raise(err::NotADatabase, path_);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (!db_) return;
    for (Statement *s : statements_) s->finalizeNow();
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    attached_.clear();
}

sqlite3 *Database::handle() const
{
    if (!db_) raiseClosed();
    return db_;
}

long long Database::execute(const QString &sql, const Params &params)
{
    Statement st(shared_from_this(), sql);
    st.bind(params);
    while (st.step()) {
    }
    if (sqlite3_stmt_readonly(st.handle())) return 0;
    return sqlite3_changes64(db_);
}

void Database::executeScript(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        raiseEngineCode(sqlite3_extended_errcode(db_), text, path_);
    }
}

vb::Variant Database::scalar(const QString &sql, const Params &params)
{
    Statement st(shared_from_this(), sql);
    st.bind(params);
    if (!st.step() || st.columnCount() == 0) return vb::Variant::null();
    return st.value(0);
}

void Database::attach(const QString &path, const QString &alias, AttachMode mode)
{
    if (!isPlainName(alias) || alias.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 ||
        alias.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
        raise(err::InvalidArgument, QStringLiteral("附加数据库的别名[%1]不可用").arg(alias));
    handle();
    const QString abs = absolutePath(path);
    const QFileInfo info(abs);
    if (!info.exists()) raise(err::FileNotFound, abs);
    if (!info.isFile()) raise(err::NotADatabase, abs);

    const QString uri = fileUri(abs, mode == AttachMode::ReadOnly ? "ro" : "rw");
    try {
        execute(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {vb::Variant(uri)});
    } catch (const vb::Error &e) {
        // The engine's text names the file by its URI form; name it plainly.
        const QString text = e.description();
        if (text.contains(QLatin1String("not a database"))) raise(err::NotADatabase, abs);
        if (text.contains(QLatin1String("unable to open"))) raise(err::DiskIO, abs, QStringLiteral("无法打开"));
        if (e.number() == err::FileInUse || e.number() == err::NotADatabase || e.number() == err::DatabaseDamaged ||
            e.number() == err::FileNotFound)
            raise(e.number(), abs);
        throw;
    }
    try {
        Statement st(shared_from_this(), QStringLiteral("SELECT count(*) FROM ") + alias + QStringLiteral(".sqlite_schema"));
        st.step();
        Statement pages(shared_from_this(), QStringLiteral("PRAGMA ") + alias + QStringLiteral(".page_count"));
        if (!pages.step() || pages.value(0).asLong() == 0) raise(err::NotADatabase, abs);
    } catch (const vb::Error &e) {
        try {
            execute(QStringLiteral("DETACH DATABASE ") + alias);
        } catch (const vb::Error &) {
            // Nothing attached that needs letting go.
        }
        if (e.number() == err::NotADatabase || e.number() == err::DatabaseDamaged || e.number() == err::FileInUse)
            raise(e.number(), abs);
        throw;
    }
    attached_.emplace_back(alias, abs);
}

void Database::detach(const QString &alias)
{
    if (!isPlainName(alias)) raise(err::InvalidArgument, QStringLiteral("附加数据库的别名[%1]不可用").arg(alias));
    execute(QStringLiteral("DETACH DATABASE ") + alias);
    std::erase_if(attached_, [&](const auto &a) { return a.first.compare(alias, Qt::CaseInsensitive) == 0; });
}

QString Database::attachedPath(const QString &alias) const
{
    for (const auto &a : attached_)
        if (a.first.compare(alias, Qt::CaseInsensitive) == 0) return a.second;
    return {};
}

// ---------------------------------------------------------------------------

Statement::Statement(std::shared_ptr<Database> db, const QString &sql) : db_(std::move(db))
{
    sqlite3 *h = db_->handle();
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        raiseEngine(h, rc, db_->path());
    }
    if (!stmt_) raise(err::InvalidArgument, QStringLiteral("SQL 语句为空"));
    // Only one statement per call: what follows may be blanks and semicolons.
    for (const char *p = tail; p && *p; ++p) {
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            raise(err::OneStatementOnly);
        }
    }
    db_->statements_.insert(this);
}

Statement::~Statement()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    db_->statements_.erase(this);
}

void Statement::finalizeNow()
{
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

sqlite3_stmt *Statement::handle() const
{
    if (!stmt_) raiseClosed();
    return stmt_;
}

void Statement::bind(const Params &params)
{
    sqlite3_stmt *s = handle();
    sqlite3_clear_bindings(s);
    bindParams(s, params);
}

bool Statement::step()
{
    sqlite3_stmt *s = handle();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3 *h = sqlite3_db_handle(s);
    const QString message = QString::fromUtf8(sqlite3_errmsg(h));
    const int code = sqlite3_extended_errcode(h);
    sqlite3_reset(s);
    raiseEngineCode(code ? code : rc, message, db_->path());
}

void Statement::reset()
{
    sqlite3_reset(handle());
}

int Statement::columnCount() const { return sqlite3_column_count(handle()); }

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(handle(), index));
}

QString Statement::declaredType(int index) const
{
    const char *d = sqlite3_column_decltype(handle(), index);
    return d ? QString::fromUtf8(d) : QString();
}

QString Statement::originTable(int index) const
{
    const char *d = sqlite3_column_table_name(handle(), index);
    return d ? QString::fromUtf8(d) : QString();
}

QString Statement::originDatabase(int index) const
{
    const char *d = sqlite3_column_database_name(handle(), index);
    return d ? QString::fromUtf8(d) : QString();
}

QString Statement::originColumn(int index) const
{
    const char *d = sqlite3_column_origin_name(handle(), index);
    return d ? QString::fromUtf8(d) : QString();
}

vb::Variant Statement::value(int index) const
{
    return columnValue(handle(), index);
}

}  // namespace jet
