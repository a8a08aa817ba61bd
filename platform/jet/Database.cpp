#include "platform/jet/Database.h"

#include "platform/jet/DatabaseFile.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <sqlite3.h>

namespace jet {

namespace {

// The progress handler runs every kStepsPerCall engine steps.
constexpr int kStepsPerCall = 1000;
// The step budget of one statement: kBaseSteps, and kStepsPerPage for every
// page of the files the connection reads. Measured on a file of a million
// voucher lines (22,000 pages): the heaviest statements of the system (the
// repair's filtered copy of the lines with the header join, a whole-file
// integrity check) run about 3,000 steps a page, a compaction 500, and
// writing a million generated rows into an empty file 60 million steps in
// all; the engine runs about 100 million steps a second. So every real
// statement stays well inside its budget, and an endless one stops after
// about two seconds on a small file and well under a minute on a large one.
constexpr long long kBaseSteps = 200'000'000;
constexpr long long kStepsPerPage = 50'000;

// The engine's defences for a file from outside (see Database.h).
void defend(sqlite3 *db, int (*progress)(void *), void *stepCount)
{
    int applied = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &applied);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &applied);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &applied);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &applied);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &applied);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, Database::kMaxValueBytes);
    sqlite3_progress_handler(db, kStepsPerCall, progress, stepCount);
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

Database::Database(sqlite3 *db, QString path)
    : db_(db), path_(std::move(path)), count_(std::make_unique<StepCount>())
{
    defend(db_, &Database::onProgress, count_.get());
}

int Database::onProgress(void *stepCount)
{
    auto *count = static_cast<StepCount *>(stepCount);
    count->steps += kStepsPerCall;
    if (count->steps <= count->budget) return 0;
    count->exceeded = true;
    return 1;
}

Database::~Database() { close(); }

std::shared_ptr<Database> Database::open(const QString &path, Mode mode)
{
    if (path.trimmed().isEmpty()) raise(err::FileNotFound, path);
    const QString abs = absolutePath(path);
    const QFileInfo info(abs);
    // A file that is only read needs no journal beside it.
    checkNameLength(abs, mode != Mode::ReadOnly);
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
        int code = raw ? sqlite3_extended_errcode(raw) : rc;
        // A file still to be made is missing by nature: when its folder is
        // there, the folder refused it, and that is the cause to name.
        if (mode == Mode::CreateNew && (code & 0xff) == SQLITE_CANTOPEN && info.dir().exists()) code = SQLITE_PERM;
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

template <class F> int Database::underBudget(long long &steps, F &&call)
{
    count_->steps = steps;
    count_->budget = stepBudget();
    count_->exceeded = false;
    const int rc = call();
    steps = count_->steps;
    return rc;
}

QStringList Database::schemas() const
{
    QStringList names{QStringLiteral("main")};
    for (const auto &a : attached_) names << a.first;
    return names;
}

QString Database::viewNamedIn(const QString &sql)
{
    for (const QString &schema : schemas()) {
        sqlite3_stmt *st = nullptr;
        const QByteArray query = QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'view'").arg(schema).toUtf8();
        if (sqlite3_prepare_v2(db_, query.constData(), int(query.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        QString found;
        long long steps = 0;
        while (found.isEmpty() && underBudget(steps, [st] { return sqlite3_step(st); }) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            const QRegularExpression word(QStringLiteral("(?<![\\w$])") + QRegularExpression::escape(name) +
                                              QStringLiteral("(?![\\w$])"),
                                          QRegularExpression::CaseInsensitiveOption);
            if (!name.isEmpty() && word.match(sql).hasMatch()) found = name;
        }
        sqlite3_finalize(st);
        if (!found.isEmpty()) return found;
    }
    return {};
}

void Database::countPages()
{
    long long pages = 0;
    for (const QString &schema : schemas()) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA %1.page_count").arg(schema).toUtf8();
        long long steps = 0;
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK &&
            underBudget(steps, [st] { return sqlite3_step(st); }) == SQLITE_ROW)
            pages += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    pages_ = pages;
}

long long Database::stepBudget() const { return kBaseSteps + kStepsPerPage * pages_; }

void Database::checkReadable()
{
    // Reading the schema makes the engine look at the file header, so random
    // bytes fail here; an empty file would pass as an empty database, which no
    // file of ours ever is.
    try {
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (scalar(QStringLiteral("PRAGMA page_count")).asLong() == 0) raise(err::NotADatabase, path_);
        countPages();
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
    sqlite3 *h = handle();
    const QByteArray utf8 = sql.toUtf8();
    long long steps = 0;
    const int rc = underBudget(steps, [&] { return sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &message); });
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        if (count_->exceeded) raise(err::StatementTooLong, path_);
        raiseEngineCode(sqlite3_extended_errcode(db_), text, path_, sql);
    }
    // The script may have grown the file.
    countPages();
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

    checkNameLength(abs, mode != AttachMode::ReadOnly);

    const QString uri = fileUri(abs, mode == AttachMode::ReadOnly ? "ro" : "rw");
    try {
        execute(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {vb::Variant(uri)});
    } catch (const vb::Error &e) {
        // The failure is the attached file's, not this connection's.
        if (e.number() == err::DiskIO) raise(err::DiskIO, abs, QStringLiteral("无法打开"));
        if (e.number() == err::FileInUse || e.number() == err::NotADatabase || e.number() == err::DatabaseDamaged ||
            e.number() == err::FileNotFound || e.number() == err::UnfinishedWrite)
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
    countPages();
}

void Database::detach(const QString &alias)
{
    if (!isPlainName(alias)) raise(err::InvalidArgument, QStringLiteral("附加数据库的别名[%1]不可用").arg(alias));
    execute(QStringLiteral("DETACH DATABASE ") + alias);
    std::erase_if(attached_, [&](const auto &a) { return a.first.compare(alias, Qt::CaseInsensitive) == 0; });
    countPages();
}

QString Database::attachedPath(const QString &alias) const
{
    for (const auto &a : attached_)
        if (a.first.compare(alias, Qt::CaseInsensitive) == 0) return a.second;
    return {};
}

// ---------------------------------------------------------------------------

Statement::Statement(std::shared_ptr<Database> db, const QString &sql) : db_(std::move(db)), sql_(sql)
{
    sqlite3 *h = db_->handle();
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        const int code = sqlite3_extended_errcode(h);
        // A view that the statement names is refused, though the engine may
        // name a table inside the view's own query instead.
        const QString view = db_->viewNamedIn(sql);
        if (!view.isEmpty()) raise(err::TableNotFound, view);
        raiseEngineCode(code ? code : rc, message, db_->path(), sql);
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
    bindParams(s, params, db_->path());
}

bool Statement::step()
{
    sqlite3_stmt *s = handle();
    const int rc = db_->underBudget(steps_, [s] { return sqlite3_step(s); });
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3 *h = sqlite3_db_handle(s);
    const QString message = QString::fromUtf8(sqlite3_errmsg(h));
    const int code = sqlite3_extended_errcode(h);
    const bool exceeded = db_->count_->exceeded;
    sqlite3_reset(s);
    steps_ = 0;
    if (exceeded) raise(err::StatementTooLong, db_->path());
    raiseEngineCode(code ? code : rc, message, db_->path(), sql_);
}

void Statement::reset()
{
    sqlite3_reset(handle());
    steps_ = 0;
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

Statement::Storage Statement::storage(int index) const
{
    switch (sqlite3_column_type(handle(), index)) {
    case SQLITE_NULL: return Storage::Null;
    case SQLITE_INTEGER: return Storage::Integer;
    case SQLITE_FLOAT: return Storage::Real;
    case SQLITE_TEXT: return Storage::Text;
    default: return Storage::Binary;
    }
}

long long Statement::wholeValue(int index) const { return sqlite3_column_int64(handle(), index); }

double Statement::realValue(int index) const { return sqlite3_column_double(handle(), index); }

}  // namespace jet
