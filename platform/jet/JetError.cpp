#include "platform/jet/JetError.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace jet {

namespace {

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
    default: return QStringLiteral("数据库错误。");
    }
}

QString fill(QString text, const QString &a1, const QString &a2)
{
    // Arguments are inserted literally: a file name holding "%2" must not be
    // taken for a place holder.
    const int p1 = text.indexOf(QLatin1String("%1"));
    const int p2 = text.indexOf(QLatin1String("%2"));
    if (p1 >= 0 && p2 >= 0 && p2 > p1) {
        text.replace(p2, 2, a2);
        text.replace(p1, 2, a1);
    } else {
        if (p1 >= 0) text.replace(p1, 2, a1);
        if (p2 >= 0) text.replace(text.indexOf(QLatin1String("%2")), 2, a2);
    }
    return text;
}

// The engine names schema-qualified objects ("src.T_IKH_S"); the user knows the table.
QString bareName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : name;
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

void raiseEngineCode(int rc, const QString &message, const QString &file)
{
    if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY) raise(err::UnfinishedWrite, file);
    const int primary = rc & 0xff;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(err::FileInUse, file);
    case SQLITE_NOTADB:
        raise(err::NotADatabase, file);
    case SQLITE_CORRUPT:
        raise(err::DatabaseDamaged, file);
    case SQLITE_READONLY:
        raise(err::ReadOnlyFile, file);
    case SQLITE_CANTOPEN:
        // The file itself, or the journal beside it that a write needs.
        if (!file.isEmpty() && !QFileInfo::exists(file)) raise(err::FileNotFound, file);
        raise(err::DiskIO, file, message);
    case SQLITE_IOERR:
    case SQLITE_FULL:
        raise(err::DiskIO, file, message);
    default:
        break;
    }

    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression hasNoColumn(QStringLiteral("^table (\\S+) has no column named (.+)$"));
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: ([^.,]+)\\.([^,]+)"));
    static const QRegularExpression primaryKey(QStringLiteral("^PRIMARY KEY must be unique"));
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: ([^.]+)\\.(.+)$"));

    QRegularExpressionMatch m;
    if ((m = noTable.match(message)).hasMatch())
        raise(err::TableNotFound, bareName(m.captured(1)));
    if ((m = noColumn.match(message)).hasMatch()) {
        const QString name = m.captured(1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            raise(err::ColumnNotFound, bareName(name.left(dot)), name.mid(dot + 1));
        raise(err::ColumnNotFound, QStringLiteral("?"), name);
    }
    if ((m = hasNoColumn.match(message)).hasMatch())
        raise(err::ColumnNotFound, bareName(m.captured(1)), m.captured(2));
    if ((m = unique.match(message)).hasMatch())
        raise(err::DuplicateValue, m.captured(1), m.captured(2));
    if (primaryKey.match(message).hasMatch())
        raise(err::DuplicateValue, QStringLiteral("?"), QStringLiteral("?"));
    if ((m = notNull.match(message)).hasMatch())
        raise(err::NotNullable, m.captured(1), m.captured(2));
    if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("near ")) ||
        message.startsWith(QLatin1String("unrecognized token")) || message.startsWith(QLatin1String("incomplete input")))
        raise(err::SyntaxError, message);
    raise(err::Engine, message);
}

void raiseEngine(sqlite3 *db, int rc, const QString &file)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    raiseEngineCode(extended ? extended : rc, message, file);
}

}  // namespace jet
