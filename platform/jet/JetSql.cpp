/*
 * Builds SQL text for operations the engine has no single statement for, and reads schema facts
 * through prepared statements. tableColumns and isTable query the catalogue of a named schema.
 * appendByName runs tableColumns on both sides and builds one INSERT ... SELECT that pairs columns
 * by name. The literal helpers and withTop produce fragments that callers splice into statement
 * text.
 */
#include "platform/jet/JetSql.h"

#include "platform/jet/JetError.h"

#include <charconv>
#include <cmath>

namespace jet {

QStringList tableColumns(Database &database, const QString &schema, const QString &table)
{
    Statement st(database.shared_from_this(), QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
    st.bind({vb::Variant(table), vb::Variant(schema)});
    QStringList names;
    while (st.step()) names << st.value(0).asString();
    return names;
}

bool isTable(Database &database, const QString &schema, const QString &table)
{
    Statement st(database.shared_from_this(),
                 QStringLiteral("SELECT count(*) FROM ") + quoteName(schema) +
                     QStringLiteral(".sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE "
                                    "AND sql NOT LIKE 'CREATE VIRTUAL%'"));
    st.bind({vb::Variant(table)});
    // A count above zero means a matching ordinary table exists. If no row comes back, the answer
    // is false.
    return st.step() && st.value(0).asLong() > 0;
}

long long appendByName(Connection &connection, const QString &targetTable, const QString &sourceAlias,
                       const QString &sourceTable, const QString &where, const Params &params)
{
    auto db = connection.database();
    const QStringList targetColumns = tableColumns(*db, QStringLiteral("main"), targetTable);
    // An empty column list is how tableColumns reports a missing table, so the missing target is
    // caught here before any SQL is built.
    if (targetColumns.isEmpty()) raise(err::TableNotFound, targetTable);
    const QStringList sourceColumns = tableColumns(*db, sourceAlias, sourceTable);
    if (sourceColumns.isEmpty()) {
        const QString file = db->attachedPath(sourceAlias);
        // When the alias has a file attached, its path follows the table name in full-width
        // parentheses, so the error shows which file lacks the table.
        raise(err::TableNotFound, file.isEmpty() ? sourceTable : sourceTable + QStringLiteral("（") + file + QStringLiteral("）"));
    }

    QStringList into, from;
    for (const QString &column : sourceColumns) {
        QString match;
        // Every target column is compared, and a later case-insensitive match replaces an earlier
        // one.
        for (const QString &t : targetColumns)
            if (t.compare(column, Qt::CaseInsensitive) == 0) match = t;
        if (match.isEmpty()) raise(err::ColumnNotFound, targetTable, column);
        into << quoteName(match);
        from << quoteName(column);
    }
    QString sql = QStringLiteral("INSERT INTO main.") + quoteName(targetTable) + QStringLiteral(" (") +
                  into.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + from.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + quoteName(sourceAlias) + QLatin1Char('.') + quoteName(sourceTable);
    // A condition made only of spaces counts as empty, and then every source row is appended.
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return db->execute(sql, params);
}

QString sqlDate(const QDate &date)
{
    // The quotes are part of the literal, so the result goes straight into statement text.
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString sqlBool(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

QString sqlNumber(double value)
{
    if (!std::isfinite(value)) raise(err::InvalidArgument, QStringLiteral("数字不是有限值"));
    // Both zero and negative zero give "0", so no "-0" reaches the SQL.
    if (value == 0) return QStringLiteral("0");
    // The longest finite double in fixed notation has about 309 integer digits plus a sign, which
    // fits in 400 characters.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString withTop(const QString &select, int n)
{
    // Every trailing semicolon goes, along with any spaces around them: "SELECT a FROM t ;;" with
    // n = 5 becomes "SELECT a FROM t LIMIT 5".
    QString s = select.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s.chop(1);
    return s.trimmed() + QStringLiteral(" LIMIT ") + QString::number(n);
}

}  // namespace jet
