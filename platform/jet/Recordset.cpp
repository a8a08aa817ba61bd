/*
 * Runs a query and exposes its result as a cursor over rows, with field handles and in-place
 * editing. A RecordsetImpl holds all state and is shared by the Recordset and by every Fields and
 * Field taken from it, so closing or reopening the Recordset shows through them. At open, when a
 * writable lock is asked for and the select reads plain columns of one table, a row id column is
 * put first and all row ids are read at once; rows are then reloaded by id. Otherwise rows are
 * stepped from the running statement. Edits collect in the current row and are written by
 * update(), which every move calls first.
 */
#include "platform/jet/Recordset.h"

#include "platform/jet/JetError.h"

#include "platform/vb/Conversions.h"

#include <QRegularExpression>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace jet {

namespace {

// The text with quoted names and string literals blanked, so keywords can be
// looked for without finding them inside a value or a name.
QString blankQuoted(const QString &sql)
{
    // Delimiters stay and only the characters between them become spaces, so the length and
    // positions match the input. A doubled quote inside a literal closes and reopens at once,
    // which still blanks the text on both sides.
    QString out = sql;
    QChar close;
    bool inside = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (inside) {
            if (c == close) inside = false;
            else out[i] = u' ';
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            inside = true;
            // A bracketed name closes with ']', and each quote character closes with itself.
            close = c == u'[' ? QChar(u']') : c;
        }
    }
    return out;
}

bool isSingleTableSelect(const QString &sql)
{
    static const QRegularExpression grouped(
        QStringLiteral("\\b(GROUP\\s+BY|UNION|DISTINCT|INTERSECT|EXCEPT|HAVING)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only grouping and set keywords are looked for here. A join or a computed column passes this
    // test and is caught later by the origin checks in prepare().
    return !grouped.match(blankQuoted(sql)).hasMatch();
}

// A field's value as its text, by the rule of the typed path.
void typedOf(const vb::Variant &v, TypedValue &out)
{
    out.type = v.type();
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
    case vb::VarType::ByteArray:
    // These types have no text form on this path, so they show as empty.
    case vb::VarType::Object: out.text.clear(); return;
    case vb::VarType::String: out.text = v.asString(); return;
    default: break;
    }
    try {
        // Numbers, booleans, dates and currency go through CStr, so the text matches what the
        // program prints for the same Variant.
        out.text = vb::CStr(v);
    } catch (const vb::Error &) {
        out.text.clear();  // a value the language cannot write shows as nothing
    }
}

// The value of a column of the current row straight to its typed text, by the
// reading rules of columnValue() with the column's kind already known.
void typedOf(sqlite3_stmt *stmt, int index, ColumnKind kind, TypedValue &out)
{
    // Unlike columnValue(), the kind comes from the caller, so no declared type is looked up per
    // value.
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
        out.type = vb::VarType::Null;
        out.text.clear();
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_column_int64(stmt, index);
        if (kind == ColumnKind::YesNo) {
            out.type = vb::VarType::Boolean;
            out.text = n != 0 ? QStringLiteral("True") : QStringLiteral("False");
            return;
        }
        // A value within 32 bits reports Long and a wider one LongLong: -5 is Long, 3000000000 is
        // LongLong, the same types columnValue() gives.
        out.type = n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()
                       ? vb::VarType::Long
                       : vb::VarType::LongLong;
        out.text = QString::number(n);
        return;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, index);
        if (kind == ColumnKind::YesNo) {
            out.type = vb::VarType::Boolean;
            out.text = d != 0 ? QStringLiteral("True") : QStringLiteral("False");
            return;
        }
        // The double goes through the Variant overload so its text is the CStr form.
        typedOf(vb::Variant(d), out);
        return;
    }
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
        QString s = QString::fromUtf8(p, sqlite3_column_bytes(stmt, index));
        // Only Date and undeclared columns (such as expressions) turn ISO text into a date. A Text
        // column keeps the string even when it looks like a date.
        if (kind == ColumnKind::Date || kind == ColumnKind::Undeclared) {
            if (auto d = parseIso(s)) {
                typedOf(vb::Variant(*d), out);
                return;
            }
        }
        out.type = vb::VarType::String;
        out.text = std::move(s);
        return;
    }
    default:
        // Blobs report ByteArray with no text.
        out.type = vb::VarType::ByteArray;
        out.text.clear();
        return;
    }
}

}  // namespace

// Every piece of a result's state, held by shared_ptr by its Recordset and by each Fields and
// Field handed out, so those handles outlive a move but see the close.
struct RecordsetImpl {
    std::shared_ptr<Database> db;
    // Set only when the Recordset opened the database itself from a connection string; close()
    // then closes the database too.
    bool ownsDb = false;
    QString sql;  // the statement as run (with the row id column when updatable)
    // Kept so recordCount() can run the statement again with the same values.
    Params params;
    std::unique_ptr<Statement> stmt;
    // Prepared on the first reload() and reused for every key after that.
    std::unique_ptr<Statement> reloader;

    bool updatable = false;
    QString table, schema;
    int offset = 0;  // 1 when the first result column is the row id
    // names, origins and kinds run in parallel with one entry per visible field, the row id column
    // excluded; field i is result column i + offset.
    QStringList names, origins;
    QList<ColumnKind> kinds;

    // saved is the row as it stood before an edit or addNew() began, and cancelUpdate() restores
    // it.
    QList<vb::Variant> row, saved;
    qint64 rowid = 0;
    std::vector<qint64> keys;  // updatable results: the row ids, in result order
    // size_t(-1) means before the first key; fetch() adds one, which wraps to 0.
    size_t pos = size_t(-1);
    // current means a row is loaded. atEnd means the running statement has finished (read-only
    // results). anyRow means some row has been reached since the last rewind, which bof() relies
    // on.
    bool current = false;
    bool atEnd = true;
    bool anyRow = false;
    enum class Edit { None, Editing, Adding } edit = Edit::None;
    // One flag per field, set by Field::setValue(); only flagged columns are written by update().
    QList<bool> dirty;
    // Unknown until filled: readKeys() and a saved addNew() set it for updatable results, and
    // recordCount() sets it for read-only ones.
    std::optional<long long> count;

    bool isOpen() const { return stmt && stmt->isOpen(); }
    void ensureOpen() const
    {
        if (!isOpen()) raise(err::ObjectClosed, QStringLiteral("记录集"));
    }

    void prepare(const QString &text, bool wantUpdates)
    {
        static const QRegularExpression lead(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
        const auto m = lead.match(text);
        // Editing needs a plain select of one table, and putting the row id first makes each row's
        // key travel with it.
        if (wantUpdates && m.hasMatch() && isSingleTableSelect(text)) {
            // For example, SELECT a, b FROM t becomes SELECT rowid AS "qeb$rowid", a, b FROM t.
            const QString rewritten =
                text.left(m.capturedEnd()) + QStringLiteral("rowid AS \"qeb$rowid\", ") + text.mid(m.capturedEnd());
            std::unique_ptr<Statement> s;
            try {
                s = std::make_unique<Statement>(db, rewritten);
            } catch (const vb::Error &) {
                s.reset();  // a join or a view: read-only
            }
            // The row id column must come from a table and at least one field must follow it.
            // Every field must be a plain column of that same table and database, so an expression
            // (no origin column) or a second table leaves the result read-only and the rewritten
            // statement is dropped.
            if (s && s->columnCount() >= 2 && !s->originTable(0).isEmpty()) {
                const QString t = s->originTable(0), dbName = s->originDatabase(0);
                bool single = true;
                for (int i = 1; i < s->columnCount() && single; ++i)
                    single = s->originTable(i) == t && s->originDatabase(i) == dbName && !s->originColumn(i).isEmpty();
                if (single) {
                    stmt = std::move(s);
                    sql = rewritten;
                    updatable = true;
                    table = t;
                    schema = dbName;
                    offset = 1;
                }
            }
        }
        // Read-only by lock, by shape or by a failed check: the text runs as given, and offset
        // stays 0.
        if (!stmt) {
            stmt = std::make_unique<Statement>(db, text);
            sql = text;
        }
        for (int i = offset; i < stmt->columnCount(); ++i) {
            names << stmt->columnName(i);
            origins << stmt->originColumn(i);
            kinds << kindOfDeclaredType(stmt->declaredType(i));
        }
        // The row starts as all Nulls, sized to the visible fields, and no field is dirty.
        row = QList<vb::Variant>(names.size(), vb::Variant::null());
        dirty = QList<bool>(names.size(), false);
    }

    // Moves to the next row. A read-only result reads it from the running
    // statement; an updatable one (keyset) reads the row of the next key.
    void fetch()
    {
        if (updatable) {
            // On the first call pos is size_t(-1), so pos + 1 is 0 and the first key loads; an
            // empty key list goes straight to the end.
            if (pos + 1 < keys.size()) {
                ++pos;
                reload(keys[pos]);
                anyRow = true;
            } else {
                // pos parks at the end, so further calls keep reporting no row.
                pos = keys.size();
                current = false;
            }
            return;
        }
        // atEnd stops a finished, already reset statement from being stepped again, which would
        // start it over from the first row.
        if (!atEnd && stmt->step()) {
            for (int i = 0; i < names.size(); ++i) row[i] = stmt->value(i);
            current = true;
            anyRow = true;
            return;
        }
        // Releasing the statement at the end frees the file for other users.
        atEnd = true;
        current = false;
        stmt->reset();
    }

    void rewind()
    {
        if (updatable) {
            pos = size_t(-1);
        } else {
            // The reset lets the next fetch() step the statement from its first row again.
            stmt->reset();
            atEnd = false;
        }
        anyRow = false;
        current = false;
    }

    // The keys of an updatable result are read once, at open; the statement
    // is then released, so changes made through the result are committed at
    // once and other users see them.
    void readKeys()
    {
        keys.clear();
        while (stmt->step()) keys.push_back(sqlite3_column_int64(stmt->handle(), 0));
        stmt->reset();
        // The count is exact at once, so recordCount() has nothing to run for an updatable result.
        count = static_cast<long long>(keys.size());
    }

    QString target() const { return quoteName(schema) + QLatin1Char('.') + quoteName(table); }

    // Reads the row of a key into the current row (one prepared statement for the whole walk).
    void reload(qint64 id)
    {
        // Origin column names are selected because the result's names may be aliases the table
        // lacks; the reloaded row still lines up with names by position.
        if (!reloader) {
            QStringList cols;
            for (const QString &o : origins) cols << quoteName(o);
            reloader = std::make_unique<Statement>(db, QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                                                           QStringLiteral(" FROM ") + target() +
                                                           QStringLiteral(" WHERE rowid = ?"));
        }
        reloader->bind({vb::Variant(static_cast<int64_t>(id))});
        if (reloader->step()) {
            for (int i = 0; i < names.size(); ++i) row[i] = reloader->value(i);
        } else {
            row.fill(vb::Variant::null());  // deleted since the result was opened
        }
        // Reset after each read, so the same statement can be bound to the next key.
        reloader->reset();
        rowid = id;
        current = true;
    }

    void update()
    {
        // With no edit pending, a move simply proceeds.
        if (edit == Edit::None) return;
        QStringList cols;
        Params values;
        for (int i = 0; i < names.size(); ++i) {
            // Only fields written since the edit began are sent, and the others keep what the
            // database holds.
            if (!dirty[i]) continue;
            cols << quoteName(origins[i]);
            values.push_back(row[i]);
        }
        if (edit == Edit::Editing) {
            if (!cols.isEmpty()) {
                QStringList sets;
                for (const QString &c : cols) sets << c + QStringLiteral(" = ?");
                // The row id is the last parameter, matching the WHERE that follows the SET list.
                values.push_back(vb::Variant(static_cast<int64_t>(rowid)));
                db->execute(QStringLiteral("UPDATE ") + target() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                QStringLiteral(" WHERE rowid = ?"),
                            values);
            }
            // Reloading shows the values as stored. An edit with no field written only rereads the
            // row.
            reload(rowid);
        } else {
            if (cols.isEmpty()) {
                // A new row with no field written takes every column's default.
                db->execute(QStringLiteral("INSERT INTO ") + target() + QStringLiteral(" DEFAULT VALUES"));
            } else {
                QStringList marks;
                for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
                db->execute(QStringLiteral("INSERT INTO ") + target() + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                                QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                            values);
            }
            // The engine's last insert row id on this connection, which is the row just added.
            const qint64 id = sqlite3_last_insert_rowid(db->handle());
            // The new row joins the keys at the end and becomes the current row.
            keys.push_back(id);
            pos = keys.size() - 1;
            count = static_cast<long long>(keys.size());
            reload(id);
        }
        edit = Edit::None;
        dirty.fill(false);
    }

    // Names compare without case, so "NAME" finds "Name". A name not found whole is tried again by
    // its part after the last dot: "t.Name" finds "Name", and "a.b.c" tries "c".
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) return indexOf(name.mid(dot + 1));
        return -1;
    }

    void close()
    {
        // Both statements are released first, so none is still prepared on the database when it is
        // closed.
        reloader.reset();
        stmt.reset();
        // A database the result did not open stays open for its other users.
        if (ownsDb && db) db->close();
        db.reset();
        ownsDb = false;
        edit = Edit::None;
        current = false;
        atEnd = true;
    }
};

// A new Recordset holds a closed impl, so its calls raise ObjectClosed.
Recordset::Recordset() : d_(std::make_shared<RecordsetImpl>()) {}
Recordset::~Recordset()
{
    if (d_) d_->close();
}
// The source is left with a null d_, and impl() then raises ObjectClosed on it.
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&o) noexcept
{
    if (this != &o) {
        // The result this object held is closed first, so handles taken from it report it closed.
        if (d_) d_->close();
        d_ = std::move(o.d_);
    }
    return *this;
}

RecordsetImpl &Recordset::impl() const
{
    if (!d_) raise(err::ObjectClosed, QStringLiteral("记录集"));
    return *d_;
}

void Recordset::open(const QString &sql, Connection &connection, CursorType cursor, LockType lock, const Params &params)
{
    open(sql, connection.database(), cursor, lock, params);
}

void Recordset::open(const QString &sql, const QString &connectionString, CursorType cursor, LockType lock,
                     const Params &params)
{
    // The database is opened before anything else, so a failure in the open() call below can close
    // it again.
    auto db = Connection::openDatabase(connectionString);
    try {
        open(sql, db, cursor, lock, params);
    } catch (...) {
        db->close();
        throw;
    }
    // Set only after success, on the impl the inner open() created, so close() and the destructor
    // close this database too.
    d_->ownsDb = true;
}

void Recordset::open(const QString &sql, std::shared_ptr<Database> database, CursorType, LockType lock,
                     const Params &params)
{
    // A fresh result: fields taken from the previous one stay with it, closed.
    if (d_) d_->close();
    d_ = std::make_shared<RecordsetImpl>();
    // Checked after the old result is gone, so a failed open still leaves this object closed.
    if (!database || !database->isOpen()) raise(err::ObjectClosed, QStringLiteral("数据库连接"));
    d_->db = std::move(database);
    d_->params = params;
    // Any lock other than ReadOnly or Unspecified asks for an updatable result.
    const bool wantUpdates = lock == LockType::Optimistic || lock == LockType::Pessimistic ||
                             lock == LockType::BatchOptimistic;
    try {
        // The order matters: the statement must exist before binding, keys are read with the bound
        // values, and rewind() then fetch() leave the first row current (or eof() true).
        d_->prepare(sql, wantUpdates);
        d_->stmt->bind(params);
        if (d_->updatable) d_->readKeys();
        d_->rewind();
        d_->fetch();
    } catch (...) {
        // Any failure leaves the object closed, not half opened.
        d_->close();
        throw;
    }
}

bool Recordset::isOpen() const { return d_ && d_->isOpen(); }

void Recordset::close()
{
    if (d_) d_->close();
}

bool Recordset::eof() const
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    // A new row being added counts as a position, so eof() is false during addNew().
    return !d.current && d.edit != RecordsetImpl::Edit::Adding;
}

bool Recordset::bof() const
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    // True only when no row has been reached since the last rewind, which for a fresh open means
    // the result is empty.
    return !d.current && !d.anyRow && d.edit != RecordsetImpl::Edit::Adding;
}

void Recordset::moveFirst()
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    // Pending edits are saved before the rewind, as on any move.
    d.update();
    d.rewind();
    d.fetch();
    if (!d.current) raise(err::NoCurrentRecord);
}

void Recordset::moveNext()
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    d.update();
    // Checked after saving, so a move from past the end raises instead of doing nothing.
    if (!d.current) raise(err::NoCurrentRecord);
    d.fetch();
}

long long Recordset::recordCount()
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    // A read-only result is counted by stepping a second statement over the same text and values,
    // which leaves the result's own position untouched; the number is then cached.
    if (!d.count) {
        Statement counter(d.db, d.sql);
        counter.bind(d.params);
        long long n = 0;
        while (counter.step()) ++n;
        d.count = n;
    }
    return *d.count;
}

Fields Recordset::fields() const
{
    impl().ensureOpen();
    // The Fields shares the impl, so it follows later closes and reopens.
    return Fields(d_);
}

void Recordset::readForward(const std::function<void(std::vector<TypedValue> &)> &row)
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    // Edits are saved first, so the rows handed out match the file.
    d.update();
    const int n = int(d.names.size());
    std::vector<TypedValue> values(static_cast<size_t>(n));
    // The current row is already read; an updatable result reads its rows by
    // key, as a walk does.
    while (d.current && (d.updatable || !d.atEnd)) {
        for (int i = 0; i < n; ++i) typedOf(d.row[i], values[size_t(i)]);
        row(values);
        if (d.updatable) {
            d.fetch();
            continue;
        }
        break;
    }
    if (d.updatable) return;
    // The rest straight from the running statement, kinds known once.
    sqlite3_stmt *stmt = d.stmt->handle();
    const QList<ColumnKind> kinds = d.kinds;
    // The Variant row no longer marks the position, so eof() is true after the loop.
    d.current = false;
    while (!d.atEnd && d.stmt->step()) {
        d.anyRow = true;
        // offset is 0 here, because only read-only results reach this loop.
        for (int i = 0; i < n; ++i) typedOf(stmt, i + d.offset, kinds[i], values[size_t(i)]);
        row(values);
    }
    d.atEnd = true;
    d.stmt->reset();
}

bool Recordset::isUpdatable() const { return d_ && d_->isOpen() && d_->updatable; }

void Recordset::addNew()
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    // The message text is passed with the NotUpdatable code.
    if (!d.updatable) raise(err::NotUpdatable, QStringLiteral("不能添加新记录"));
    d.update();
    // The row shown before addNew() is kept, so cancelUpdate() can bring it back.
    d.saved = d.row;
    d.row.fill(vb::Variant::null());
    d.dirty.fill(false);
    d.edit = RecordsetImpl::Edit::Adding;
}

void Recordset::update()
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    d.update();
}

void Recordset::cancelUpdate()
{
    RecordsetImpl &d = impl();
    d.ensureOpen();
    if (d.edit == RecordsetImpl::Edit::None) return;
    // After an edit the row's earlier values return; after addNew() the row that was current
    // before it returns.
    d.row = d.saved;
    d.dirty.fill(false);
    d.edit = RecordsetImpl::Edit::None;
}

// ---------------------------------------------------------------------------

int Fields::count() const
{
    rs_->ensureOpen();
    return int(rs_->names.size());
}

Field Fields::item(int index) const
{
    rs_->ensureOpen();
    // Positions run from 0 to count() - 1, and a bad position is reported as its number.
    if (index < 0 || index >= rs_->names.size()) raise(err::FieldNotFound, QString::number(index));
    return Field(rs_, index);
}

Field Fields::item(const QString &name) const
{
    rs_->ensureOpen();
    const int i = rs_->indexOf(name);
    if (i < 0) raise(err::FieldNotFound, name);
    return Field(rs_, i);
}

QString Field::name() const
{
    rs_->ensureOpen();
    return rs_->names[index_];
}

vb::Variant Field::value() const
{
    rs_->ensureOpen();
    // During addNew() the new row is readable even though it has no current position.
    if (!rs_->current && rs_->edit != RecordsetImpl::Edit::Adding) raise(err::NoCurrentRecord);
    return rs_->row[index_];
}

void Field::setValue(const vb::Variant &value)
{
    rs_->ensureOpen();
    const QString &name = rs_->names[index_];
    if (!rs_->updatable) raise(err::NotUpdatable, QStringLiteral("字段[%1]不能写入").arg(name));
    // The first write to a row starts the edit and takes a snapshot of the row for cancelUpdate().
    if (rs_->edit == RecordsetImpl::Edit::None) {
        if (!rs_->current) raise(err::NoCurrentRecord);
        rs_->saved = rs_->row;
        rs_->edit = RecordsetImpl::Edit::Editing;
    }
    // The value is converted to the column's kind at once, so a mismatch raises at the write, not
    // at update().
    rs_->row[index_] = coerceForColumn(value, rs_->kinds[index_], name);
    rs_->dirty[index_] = true;
}

}  // namespace jet
