/*
 * Turns engine result codes and engine messages into this layer's numbered errors with Chinese
 * descriptions. pattern() gives a number's description template, fill() places up to two arguments
 * into it, and error() and raise() build or throw the vb::Error. raiseEngineCode() first maps
 * file-level failures by their primary code. It then reads the engine's English message for
 * missing tables and columns, constraint failures and syntax errors, using statementTable() on the
 * failing SQL to name a table the message leaves out. Anything unmatched becomes Engine carrying
 * the engine's own text, and raiseEngine() feeds it from a connection.
 */
#include "platform/jet/JetError.h"

#include "platform/jet/Database.h"
#include "platform/jet/JetFunctions.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace jet {

namespace {

// A number without a case gets a generic text with no place holder, so any arguments passed with
// it are dropped.
QString pattern(int number)
{
    switch (number) {
    case err::Engine: return QStringLiteral("数据库引擎错误：%1");
    case err::InvalidArgument: return QStringLiteral("参数不正确：%1");
    case err::NoCurrentRecord: return QStringLiteral("没有当前记录。");
    case err::DuplicateValue: return QStringLiteral("表[%1]的字段[%2]中已有相同的值，不能重复。");
    case err::FileNotFound: return QStringLiteral("找不到数据库文件[%1]。");
    case err::WorkgroupNotFound: return QStringLiteral("找不到工作组信息文件[%1]，无法登录。");
    case err::LoginFailed: return QStringLiteral("用户[%1]的名称或密码不正确，无法登录。");
    case err::DiskIO: return QStringLiteral("读写数据库文件[%1]时出错：%2");
    case err::DamagedBeyondRepair: return QStringLiteral("数据库文件[%1]已严重损坏，无法修复。");
    case err::SyntaxError: return QStringLiteral("SQL 语句有语法错误：%1");
    case err::TableNotFound: return QStringLiteral("找不到表[%1]。");
    case err::ColumnNotFound: return QStringLiteral("表[%1]中没有字段[%2]。");
    case err::DatabaseExists: return QStringLiteral("目标文件[%1]已经存在。");
    case err::NotUpdatable: return QStringLiteral("记录集不能更新：%1。");
    case err::FileInUse: return QStringLiteral("数据库文件[%1]正被其他用户使用，请稍后再试。");
    case err::FieldNotFound: return QStringLiteral("记录集中没有字段[%1]。");
    case err::NotNullable: return QStringLiteral("表[%1]的字段[%2]不能为空。");
    case err::NotADatabase: return QStringLiteral("文件[%1]不是有效的数据库文件。");
    case err::ReadOnlyFile: return QStringLiteral("数据库文件[%1]是只读的，不能写入。");
    case err::BadConnectionString: return QStringLiteral("连接字符串不正确：%1。");
    case err::ObjectClosed: return QStringLiteral("%1已关闭，不能进行此操作。");
    case err::OneStatementOnly: return QStringLiteral("一次只能执行一条 SQL 语句。");
    case err::DatabaseDamaged: return QStringLiteral("数据库文件[%1]已损坏，部分内容无法读取。");
    case err::UnfinishedWrite: return QStringLiteral("数据库文件[%1]上次的写入没有完成，只读打开时不能读取。");
    case err::BadWorkgroupFile: return QStringLiteral("工作组信息文件[%1]已损坏或格式不正确。");
    case err::StatementTooLong:
        return QStringLiteral("数据库文件[%1]上的查询运行的步骤超过了上限，已被中止（文件中的数据可能有误）。");
    case err::ValueTooLarge: return QStringLiteral("数据库文件[%1]中有超过 %2 的值，不能读取或写入。");
    case err::NameTooLong: return QStringLiteral("文件[%1]的名称太长：%2。");
    default: return QStringLiteral("数据库错误。");
    }
}

// Only the first "%1" and the first "%2" are filled; for example "表[%1]的字段[%2]" with "T" and "C"
// gives "表[T]的字段[C]".
QString fill(QString text, const QString &a1, const QString &a2)
{
    // Arguments are inserted literally: a file name holding "%2" must not be
    // taken for a place holder.
    const int p1 = text.indexOf(QLatin1String("%1"));
    const int p2 = text.indexOf(QLatin1String("%2"));
    // Replacing the later place holder first keeps p1 pointing at the template's own "%1".
    if (p1 >= 0 && p2 >= 0 && p2 > p1) {
        text.replace(p2, 2, a2);
        text.replace(p1, 2, a1);
    } else {
        if (p1 >= 0) text.replace(p1, 2, a1);
        // Here "%2" lies before "%1" or "%1" is absent, so searching again finds the template's
        // "%2", never one brought in by a1.
        if (p2 >= 0) text.replace(text.indexOf(QLatin1String("%2")), 2, a2);
    }
    return text;
}

// The engine names schema-qualified objects ("src.T_IKH_S"); the user knows the table.
QString bareName(const QString &name)
{
    // "main.T" gives "T"; a name without a dot comes back unchanged.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : name;
}

// The table a statement works on when it names exactly one (after FROM,
// JOIN, UPDATE or INTO); `alias` asks for the table behind that alias.
QString statementTable(const QString &sql, const QString &alias = QString())
{
    // An empty result tells callers to fall back to other wording.
    if (sql.isEmpty()) return {};
    // Names in brackets, quotes or backquotes, or plain; an optional schema before them.
    static const QString name = QStringLiteral(R"((?:(?:"[^"]+"|\[[^\]]+\]|`[^`]+`|[\w$]+)\.)?("[^"]+"|\[[^\]]+\]|`[^`]+`|[\w$]+))");
    // Group 1 is the table with any schema dropped; group 2 is the word after it, which may be an
    // alias or just the next keyword.
    static const QRegularExpression tables(QStringLiteral(R"(\b(?:FROM|JOIN|UPDATE|INTO)\s+)") + name +
                                               QStringLiteral(R"((?:\s+(?:AS\s+)?([\w$]+))?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Words the alias group can catch that are no alias: in "FROM T WHERE ...", group 2 is
    // "WHERE".
    static const QRegularExpression keyword(
        QStringLiteral("^(WHERE|ON|INNER|LEFT|RIGHT|CROSS|JOIN|GROUP|ORDER|LIMIT|SET|VALUES|SELECT|DEFAULT|USING|"
                       "NATURAL|OUTER|UNION|HAVING|WINDOW|RETURNING|AS|EXCEPT|INTERSECT)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Words inside string literals are no names.
    QString text = sql;
    // Each single quote toggles the state, so a doubled quote inside a literal toggles twice and
    // stays inside; blanked characters keep all positions.
    bool literal = false;
    for (QChar &c : text) {
        if (c == u'\'') literal = !literal;
        else if (literal) c = u' ';
    }
    QStringList found;
    for (auto it = tables.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString table = m.captured(1);
        // One pair of delimiters is stripped: "[T_A]" gives "T_A".
        if (table.size() >= 2 && QStringLiteral("\"[`").contains(table.front())) table = table.mid(1, table.size() - 2);
        const QString as = m.captured(2);
        if (!alias.isEmpty()) {
            // The first table whose alias matches case-insensitively wins; when none does, found
            // stays empty and the result is empty.
            if (!as.isEmpty() && !keyword.match(as).hasMatch() && as.compare(alias, Qt::CaseInsensitive) == 0) return table;
            continue;
        }
        if (!found.contains(table, Qt::CaseInsensitive)) found << table;
    }
    // Two different tables ("FROM A JOIN B") name none, so the result is empty; the same table
    // named twice counts once.
    return found.size() == 1 ? found.first() : QString();
}

// The user's words for the codes of file-level failures.
QString fileFailure(int primary)
{
    switch (primary) {
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开文件（文件夹不存在、没有权限，或旁边的日志文件无法建立）");
    case SQLITE_FULL: return QStringLiteral("磁盘空间已满");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有访问权限");
    case SQLITE_NOMEM: return QStringLiteral("内存不足");
    case SQLITE_NOLFS: return QStringLiteral("文件太大，文件系统不支持");
    // Covers SQLITE_IOERR and every code without its own words.
    default: return QStringLiteral("磁盘读写错误");
    }
}

}  // namespace

vb::Error error(int number, const QString &a1, const QString &a2)
{
    return vb::Error(number, fill(pattern(number), a1, a2));
}

void raise(int number, const QString &a1, const QString &a2)
{
    throw error(number, a1, a2);
}

void raiseEngineCode(int rc, const QString &message, const QString &file, const QString &sql)
{
    // These extended codes share the primary SQLITE_READONLY, so they must be caught before
    // masking or they would become ReadOnlyFile.
    if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY) raise(err::UnfinishedWrite, file);
    // The low byte is the primary code: SQLITE_IOERR_READ (266) & 0xff gives 10, SQLITE_IOERR.
    const int primary = rc & 0xff;
    switch (primary) {
    // raise() never returns, so the cases need no break.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(err::FileInUse, file);
    case SQLITE_NOTADB:
        raise(err::NotADatabase, file);
    case SQLITE_CORRUPT:
        raise(err::DatabaseDamaged, file);
    case SQLITE_READONLY:
        raise(err::ReadOnlyFile, file);
    case SQLITE_TOOBIG:
        // Whole megabytes, rounded down by the shift.
        raise(err::ValueTooLarge, file, QStringLiteral("%1 MB").arg(Database::kMaxValueBytes >> 20));
    case SQLITE_INTERRUPT:
        raise(err::Engine, QStringLiteral("操作已被中断"));
    case SQLITE_CANTOPEN:
        // The file itself, or the journal beside it that a write needs.
        if (!file.isEmpty() && !QFileInfo::exists(file)) raise(err::FileNotFound, file);
        raise(err::DiskIO, file, fileFailure(primary));
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOMEM:
    case SQLITE_NOLFS:
        raise(err::DiskIO, file, fileFailure(primary));
    default:
        break;
    }

    // Anchored patterns over the engine's English messages; the first one that matches decides the
    // error.
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    // A view (or another object that is no table) stored in the file never runs.
    static const QRegularExpression view(QStringLiteral("^access to view \"(.+)\" prohibited$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression hasNoColumn(QStringLiteral("^table (\\S+) has no column named (.+)$"));
    // Only the first column of a composite key is captured: "UNIQUE constraint failed: T.a, T.b"
    // gives T and a.
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: ([^.,]+)\\.([^,]+)"));
    static const QRegularExpression primaryKey(QStringLiteral("^PRIMARY KEY must be unique"));
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: ([^.]+)\\.(.+)$"));

    QRegularExpressionMatch m;
    if ((m = noTable.match(message)).hasMatch())
        raise(err::TableNotFound, bareName(m.captured(1)));
    if ((m = view.match(message)).hasMatch())
        raise(err::TableNotFound, bareName(m.captured(1)));
    if ((m = noColumn.match(message)).hasMatch()) {
        const QString name = m.captured(1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        QString table;
        if (dot >= 0) {
            // The qualifier may be an alias ("L.S_ZK" of "T_ZMX_C AS L"): name the table behind it.
            const QString qualifier = bareName(name.left(dot));
            // For "L.S_ZK" in "... FROM T_ZMX_C AS L" this gives T_ZMX_C; an unknown alias falls
            // back to the qualifier itself.
            table = statementTable(sql, qualifier);
            if (table.isEmpty()) table = qualifier;
        } else {
            table = statementTable(sql);
        }
        // Without a dot, dot is -1 and mid(0) keeps the whole name as the column.
        const QString column = name.mid(dot + 1);
        // With no table known, the description names only the column, keeping the ColumnNotFound
        // number.
        if (table.isEmpty()) throw vb::Error(err::ColumnNotFound, QStringLiteral("找不到字段[%1]。").arg(column));
        raise(err::ColumnNotFound, table, column);
    }
    if ((m = hasNoColumn.match(message)).hasMatch())
        raise(err::ColumnNotFound, bareName(m.captured(1)), m.captured(2));
    if ((m = unique.match(message)).hasMatch())
        raise(err::DuplicateValue, m.captured(1), m.captured(2));
    // This message names no table, so the table comes from the statement, when it names exactly
    // one.
    if (primaryKey.match(message).hasMatch()) {
        const QString table = statementTable(sql);
        throw vb::Error(err::DuplicateValue, table.isEmpty() ? QStringLiteral("已有相同的主键值，不能重复。")
                                                             : QStringLiteral("表[%1]中已有相同的主键值，不能重复。").arg(table));
    }
    if ((m = notNull.match(message)).hasMatch())
        raise(err::NotNullable, m.captured(1), m.captured(2));
    if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("near ")) ||
        message.startsWith(QLatin1String("unrecognized token")) || message.startsWith(QLatin1String("incomplete input")))
        raise(err::SyntaxError, message);
    // A run-time error raised inside one of our engine functions keeps its own number.
    if (const auto raised = functionError(message)) throw *raised;
    raise(err::Engine, message);
}

void raiseEngine(sqlite3 *db, int rc, const QString &file, const QString &sql)
{
    // Without a connection, the engine's generic text for the code stands in for a message.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // An extended code of zero falls back to rc.
    raiseEngineCode(extended ? extended : rc, message, file, sql);
}

}  // namespace jet
