/*
 * Builds accounts database files for tests from table definitions and batches of rows. An
 * AccountsFixture starts from the layout's tables and the template's rows. Its chained calls
 * replace, append or remove batches, change table definitions or queue scripts. write then creates
 * the file, the tables, the rows and the scripts in one transaction, and deletes the file on any
 * failure. Free functions also write the template and the system database, write a file of random
 * bytes, and list awkward file names.
 */
#include "data/Fixture.h"

#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/vb/Dates.h"

#include <QFile>
#include <QRandomGenerator>

namespace data {

namespace {

vb::Variant v(const char *text) { return vb::Variant(QString::fromUtf8(text)); }

void insertRows(const std::shared_ptr<jet::Database> &db, const TableRows &tr)
{
    // Names are quoted with jet::quoteName and values bound through placeholders, so one prepared
    // statement serves every row of the batch.
    QStringList names, marks;
    for (const QString &c : tr.columns) {
        names << jet::quoteName(c);
        marks << QStringLiteral("?");
    }
    jet::Statement st(db, QStringLiteral("INSERT INTO ") + jet::quoteName(tr.table) + QStringLiteral(" (") +
                              names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                              marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    for (const Row &row : tr.rows) {
        // A row of the wrong length raises InvalidArgument naming the table and both counts,
        // before any of its values are bound.
        if (row.size() != tr.columns.size())
            jet::raise(jet::err::InvalidArgument,
                       QStringLiteral("表[%1]的一行有 %2 个值，应为 %3 个").arg(tr.table).arg(row.size()).arg(tr.columns.size()));
        st.bind(jet::Params(row.begin(), row.end()));
        st.step();
        // reset lets the same statement run again for the next row.
        st.reset();
    }
}

}  // namespace

AccountsFixture::AccountsFixture() : tables_(accountsTables())
{
    // Template batches are stored first under their table names, so rows() replaces them and
    // addRows appends after them.
    for (const TableRows &tr : templateRows()) rows_[tr.table].append(tr);
}

AccountsFixture AccountsFixture::empty()
{
    AccountsFixture f;
    // Keeps every table definition but drops all row batches, the template's included.
    f.rows_.clear();
    return f;
}

AccountsFixture &AccountsFixture::rows(const QString &table, const QStringList &columns, const QList<Row> &rows)
{
    // Replaces every batch held for the table, template rows included, with this one.
    rows_[table] = {TableRows{table, columns, rows}};
    return *this;
}

AccountsFixture &AccountsFixture::addRows(const QString &table, const QStringList &columns, const QList<Row> &rows)
{
    rows_[table].append(TableRows{table, columns, rows});
    return *this;
}

AccountsFixture &AccountsFixture::clear(const QString &table)
{
    rows_.remove(table);
    return *this;
}

AccountsFixture &AccountsFixture::drop(const QString &table)
{
    // Table definitions match without regard to case, while the row batches are removed under the
    // name as given.
    tables_.removeIf([&](const Table &t) { return t.name.compare(table, Qt::CaseInsensitive) == 0; });
    rows_.remove(table);
    return *this;
}

AccountsFixture &AccountsFixture::oldLineLayout()
{
    for (Table &t : tables_)
        if (t.name == QLatin1String("T_ZMX_C")) t = data::oldLineLayout();
    return *this;
}

AccountsFixture &AccountsFixture::sql(const QString &script)
{
    scripts_ << script;
    return *this;
}

AccountsFixture &AccountsFixture::withoutKeys()
{
    withKeys_ = false;
    return *this;
}

AccountsFixture &AccountsFixture::addColumn(const QString &table, const QString &column, Kind kind)
{
    for (Table &t : tables_)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) t.columns << Column{column, kind, {}, {}};
    return *this;
}

QString AccountsFixture::write(const QString &path) const
{
    auto db = jet::Database::open(path, jet::Database::Mode::CreateNew);
    try {
        jet::Transaction transaction(db);
        // Tables are created before any rows. Every batch must name a table still in tables_
        // (compared without case), or TableNotFound is raised.
        for (const Table &t : tables_) db->executeScript(createTableSql(t, withKeys_));
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            bool present = false;
            for (const Table &t : tables_) present = present || t.name.compare(it.key(), Qt::CaseInsensitive) == 0;
            if (!present) jet::raise(jet::err::TableNotFound, it.key());
            for (const TableRows &tr : it.value()) insertRows(db, tr);
        }
        // Scripts run last and in the order given, inside the same transaction, so they see all
        // rows and a failing one undoes the whole file.
        for (const QString &script : scripts_) db->executeScript(script);
        transaction.commit();
    } catch (...) {
        db->close();
        QFile::remove(path);
        throw;
    }
    // The path is taken from the open database before it is closed.
    const QString written = db->path();
    db->close();
    return written;
}

QList<TableRows> templateRows()
{
    const vb::Variant null = vb::Variant::null();
    return {
        {QStringLiteral("T_IZM_S"),
         {QStringLiteral("T_ZMMC"), QStringLiteral("T_DWMC"), QStringLiteral("T_ZMXLH"), QStringLiteral("D_BACKUPDATE")},
         {{v("新帐目"), v("QEB8800LX"), null, null}}},
        {QStringLiteral("T_SWXXM_S"),
         {QStringLiteral("T_WXXM"), QStringLiteral("I_WXBH"), QStringLiteral("I_ZL"), QStringLiteral("B_YY")},
         {{v("1"), 3, 2, false}}},
        // Goods categories 1xx come in, 2xx go out; 101 carries opening stock and
        // stays out of balances (I_KM 10). Money categories 3xx post to the
        // receivable side (B_SZ true), 4xx to the payable side.
        {QStringLiteral("T_SFLPH_S"),
         {QStringLiteral("I_FLBH"), QStringLiteral("T_FLMC"), QStringLiteral("I_ZL"), QStringLiteral("B_SZ"),
          QStringLiteral("I_KM"), QStringLiteral("B_YY")},
         {{101, v("期初入库"), 1, false, 10, false},
          {102, v("采购入库"), 1, false, 1, false},
          {201, v("销售出库"), -1, true, 2, false},
          {301, v("期初应收"), 2, true, 3, false},
          {302, v("收款"), 2, true, 3, false},
          {401, v("期初应付"), -2, false, 4, false},
          {402, v("付款"), -2, false, 4, false}}},
        {QStringLiteral("T_SKX_S"), {QStringLiteral("I_KXBH"), QStringLiteral("T_KXMC")}, {{50, v("现金")}, {51, v("银行存款")}}},
        {QStringLiteral("T_SCK_S"), {QStringLiteral("I_CKBH"), QStringLiteral("T_CK")}, {{10, v("主仓库")}}},
        {QStringLiteral("T_PKM_S"), {QStringLiteral("I_KM"), QStringLiteral("T_KMMC")}, {{1, v("一般")}}},
        {QStringLiteral("T_IKH_S"), {QStringLiteral("I_KHBH"), QStringLiteral("T_KHMC"), QStringLiteral("B_YY")},
         {{10000, v("零散客户"), false}}},
    };
}

void writeTemplate(const QString &path)
{
    // The template is the default fixture: every table, holding the template's rows.
    AccountsFixture().write(path);
}

void writeSystemDatabase(const QString &path, const QString &currentFile, const QString &accountName,
                         const QString &backupDay, int pictures)
{
    const Table table = systemTable(pictures);
    auto db = jet::Database::open(path, jet::Database::Mode::CreateNew);
    try {
        jet::Transaction transaction(db);
        db->executeScript(createTableSql(table));
        // An empty backupDay is replaced by jet::isoText of a default vb::Date.
        const QString day = backupDay.isEmpty() ? jet::isoText(vb::Date()) : backupDay;
        // I_No is always 0; the file name, account name and day are bound.
        db->execute(QStringLiteral("INSERT INTO SysBase (T_CFileName, T_CDBName, I_No, D_BackupDay) VALUES (?, ?, 0, ?)"),
                    {vb::Variant(currentFile), vb::Variant(accountName), vb::Variant(day)});
        transaction.commit();
    } catch (...) {
        db->close();
        QFile::remove(path);
        throw;
    }
    db->close();
}

void writeNotADatabase(const QString &path, int size)
{
    QByteArray bytes(size, '\0');
    for (auto &b : bytes) b = char(QRandomGenerator::global()->generate() & 0xff);
    bytes[0] = 'Q';  // never the database header by chance
    QFile f(path);
    // A failed open or a short write raises DiskIO with the path and the file's error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        jet::raise(jet::err::DiskIO, path, f.errorString());
}

QStringList hostileFileNames()
{
    return {
        QStringLiteral("it's.kvb"),
        QStringLiteral("a]b[c.kvb"),
        QStringLiteral("x;Data Source=y.kvb"),
        QStringLiteral(" blank at both ends .kvb"),
        QStringLiteral("帐目 '[备份]' \"甲\" 100%.kvb"),
    };
}

}  // namespace data
