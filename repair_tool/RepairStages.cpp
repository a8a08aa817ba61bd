#include "repair_tool/RepairStages.h"

#include "platform/files/Files.h"
#include "platform/forms/MessageService.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "repair_tool/SourceDatabase.h"

#include <QStringList>
#include <algorithm>
#include <exception>

namespace repair {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A value as the messages write it; Null adds nothing, as in "text" & Null.
QString plain(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty()) return QString();
    return vb::CStr(v);
}

struct SourceTable {
    const char *name;
    bool rowRequired;
};

// The source tables in the order the structure check reads them.
const SourceTable kSourceTables[] = {
    {"T_IZM_S", true},  {"T_SysBASE", false}, {"T_SFLPH_S", true}, {"T_SKX_S", true},  {"T_SCK_S", true},
    {"T_PKM_S", true},  {"T_SWXXM_S", true},  {"T_IKH_S", true},   {"T_PCP_S", false}, {"T_IGXRY_S", false},
    {"T_ZZB_Z", false}, {"T_ZMX_C", false},   {"T_ZZJ_Z", false},
};

// Output tables emptied before the import, in this order.
const char *const kEmptiedTables[] = {"T_IKH_S", "T_PCP_S",  "T_IGXRY_S", "T_PKM_S",   "T_SCK_S", "T_SFLPH_S",
                                      "T_SKX_S", "T_SysBASE", "T_SWXXM_S", "T_ZMX_C", "T_ZZB_Z", "T_ZZJ_Z"};

struct BaseTable {
    const char *name;
    const char *where;  // over the source's columns; empty: every row
};

const BaseTable kBaseTables[] = {
    {"T_IKH_S", "I_KHBH BETWEEN 10000 AND 99999"},
    {"T_PCP_S", "I_CPBH BETWEEN 10000 AND 99999"},
    {"T_IGXRY_S", ""},
    {"T_PKM_S", "I_KM BETWEEN -99 AND 99"},
    {"T_SCK_S", "I_CKBH BETWEEN 10 AND 99"},
    {"T_SFLPH_S", "I_FLBH BETWEEN 100 AND 999 AND I_ZL > -10 AND I_ZL < 10"},
    {"T_SKX_S", "I_KXBH BETWEEN 50 AND 199"},
    {"T_SysBASE", ""},
    {"T_SWXXM_S", ""},
};

const QStringList &headerColumns()
{
    static const QStringList c = {"I_PJLB", "B_DD",  "B_GJ", "ID_ZD", "B_HD",  "D_RQ",  "I_KHBH",
                                  "I_ZL",   "I_FLBH", "T_JSR", "I_PH", "T_BZ", "B_HS",  "S_SL",
                                  "T_CKBH", "B_PHQ", "T_GXY", "T_FPH", "T_ZY", "I_HCDH"};
    return c;
}

const QStringList &lineColumns(bool oldLayout)
{
    static const QStringList older = {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_BZ", "T_SY", "S_QSJJ", "S_HSJJ", "S_HSXJ"};
    static const QStringList current = older + QStringList{"S_FZDJ", "S_FZXJ", "S_ZK"};
    return oldLayout ? older : current;
}

const QStringList &moneyColumns()
{
    static const QStringList c = {"I_PH",   "B_HD", "D_RQ", "I_KHBH", "I_ZL",   "I_FLBH", "T_JSR",
                                  "T_FZR", "S_JE", "T_HPH", "T_BZ",  "I_KXBH", "T_ZPH"};
    return c;
}

QString prefixed(const QStringList &columns, const QString &alias)
{
    QStringList out;
    for (const QString &c : columns) out << alias + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

QString headerImport(const QString &src)
{
    return QStringLiteral("INSERT INTO main.T_ZZB_Z (%1) SELECT %2 FROM %3.T_ZZB_Z AS H WHERE %4")
        .arg(headerColumns().join(QStringLiteral(", ")), prefixed(headerColumns(), QStringLiteral("H")), src,
             headerConditions(QStringLiteral("H")));
}

// The conditions a voucher line must meet itself, over the alias `L`.
QString lineConditions(bool oldLayout)
{
    QString sql = QStringLiteral("L.I_CPBH BETWEEN 10000 AND 99999 AND L.I_SL IS NOT NULL");
    if (!oldLayout) sql += QStringLiteral(" AND L.S_ZK BETWEEN 0 AND 200");
    return sql;
}

// The lines joined to their source headers, which must meet the header
// conditions: the import as the rule states it.
QString lineImport(const QString &src, bool oldLayout)
{
    return QStringLiteral("INSERT INTO main.T_ZMX_C (%1) SELECT %2 FROM %3.T_ZMX_C AS L INNER JOIN %3.T_ZZB_Z AS H "
                          "ON L.ID_ZD = H.ID_ZD WHERE %4 AND %5")
        .arg(lineColumns(oldLayout).join(QStringLiteral(", ")), prefixed(lineColumns(oldLayout), QStringLiteral("L")),
             src, headerConditions(QStringLiteral("H")), lineConditions(oldLayout));
}

QString brokenAmounts();

// The same lines joined to the headers already imported, which are the source
// headers that met the header conditions: the conditions are then tested once
// per header instead of once per line. The lines are read in their stored
// order (no index on L, L the outer loop).
QString lineImportOnOutputHeaders(const QString &src, bool oldLayout)
{
    return QStringLiteral("INSERT INTO main.T_ZMX_C (%1) SELECT %2 FROM %3.T_ZMX_C AS L NOT INDEXED "
                          "CROSS JOIN main.T_ZZB_Z AS H WHERE H.ID_ZD = L.ID_ZD AND %4")
        .arg(lineColumns(oldLayout).join(QStringLiteral(", ")), prefixed(lineColumns(oldLayout), QStringLiteral("L")),
             src, lineConditions(oldLayout));
}

// The function through which the line import passes the remaining quantity
// of a line with impossible amounts, counting it.
QString brokenLineNote() { return QStringLiteral("qeb_note_broken_line"); }

// A line import that also notes the lines the relation check would find with
// impossible amounts: the note is made in the list of copied values, which
// the engine works out only for the lines that are copied.
QString notingBrokenLines(const QString &import)
{
    const QString plain = QStringLiteral("SELECT L.ID_ZD, L.I_CPBH, L.I_SL, L.S_HSDJ, L.T_BZ, L.T_SY,");
    QString noted = import;
    const qsizetype at = noted.indexOf(plain);
    if (at < 0) return QString();
    noted.replace(at, plain.size(),
                  QStringLiteral("SELECT L.ID_ZD, L.I_CPBH, L.I_SL, L.S_HSDJ, L.T_BZ, CASE WHEN %1 THEN %2(L.T_SY) "
                                 "ELSE L.T_SY END,")
                      .arg(brokenAmounts(), brokenLineNote()));
    return noted;
}

// The engine's plan of a statement, one step a line.
QStringList queryPlan(const std::shared_ptr<jet::Database> &db, const QString &sql)
{
    jet::Statement st(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QStringList steps;
    while (st.step()) steps << st.value(3).asString();
    return steps;
}

// The line import for this source. Both statements copy the same lines; the
// order in which they reach the output (and so the numbers the lines get) is
// the order of the plan. When the engine reads the source's lines in their
// stored order and finds each line's one header by its key, the join to the
// imported headers gives the same lines in the same order; any other plan (an
// index or statistics in the source, a source without keys) keeps the import
// as the rule states it.
QString chooseLineImport(const std::shared_ptr<jet::Database> &db, const QString &src, bool oldLayout)
{
    static const QStringList byKey = {QStringLiteral("SCAN L"),
                                      QStringLiteral("SEARCH H USING INTEGER PRIMARY KEY (rowid=?)")};
    const QString plain = lineImport(src, oldLayout);
    const QString fast = lineImportOnOutputHeaders(src, oldLayout);
    return queryPlan(db, plain) == byKey && queryPlan(db, fast) == byKey ? fast : plain;
}

QString moneyImport(const QString &src)
{
    return QStringLiteral(
               "INSERT INTO main.T_ZZJ_Z (%1) SELECT %1 FROM %2.T_ZZJ_Z WHERE I_ZL IN (-2, 2) AND Len(I_PH) = 9 "
               "AND I_KHBH BETWEEN 10000 AND 99999 AND Len(I_FLBH) = 3 AND S_JE IS NOT NULL")
        .arg(moneyColumns().join(QStringLiteral(", ")), src);
}

QString templatePath(const QString &backWay)
{
    const QString found = files::findFileNoCase(backWay, templateName());
    return found.isEmpty() ? backWay + templateName() : found;
}

long long countRows(const std::shared_ptr<jet::Database> &db, const QString &table)
{
    return (long long)vb::CDbl(db->scalar(QStringLiteral("SELECT count(*) FROM ") + table));
}

// The category prefix of a voucher number: its first three characters read as
// a number. A whole number of nine or ten digits gives them by division, with
// no call per row; every other value goes through the engine's functions.
QString categoryPrefix()
{
    return QStringLiteral(
        "CASE WHEN typeof(I_PH) = 'integer' AND I_PH BETWEEN 100000000 AND 999999999 THEN I_PH / 1000000 "
        "WHEN typeof(I_PH) = 'integer' AND I_PH BETWEEN 1000000000 AND 9999999999 THEN I_PH / 10000000 "
        "ELSE Val([Left](I_PH, 3)) END");
}

// The amount condition of a broken voucher line, over the alias `L`.
QString brokenAmounts()
{
    return QStringLiteral("(L.S_HSDJ < 0 OR L.S_HSDJ > 100000000) AND (L.T_SY < 0 OR L.T_SY > 100000000) "
                          "AND (L.S_QSJJ < 0 OR L.S_QSJJ = 100000000)");
}

// True when some line of the output has no product or broken amounts, header
// or not: a line that either line check could name is among them. The whole
// product numbers are first made the key of a temporary table, so that the
// test of a line is one key lookup; a line whose product number is no whole
// number is always counted in.
template <class Log> bool lineFindingPossible(jet::Database &db, Log &&log)
{
    const QString statements[] = {
        QStringLiteral("CREATE TEMP TABLE product_numbers (I_CPBH INTEGER PRIMARY KEY)"),
        QStringLiteral("INSERT OR IGNORE INTO temp.product_numbers SELECT I_CPBH FROM main.T_PCP_S "
                       "WHERE typeof(I_CPBH) = 'integer'"),
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.T_ZMX_C AS L WHERE L.I_CPBH IS NULL "
                       "OR L.I_CPBH NOT IN (SELECT I_CPBH FROM temp.product_numbers) OR (%1))")
            .arg(brokenAmounts()),
        QStringLiteral("DROP TABLE temp.product_numbers")};
    for (const QString &sql : statements) log(sql);
    db.execute(statements[0]);
    db.execute(statements[1]);
    const bool possible = vb::CDbl(db.scalar(statements[2])) != 0;
    db.execute(statements[3]);
    return possible;
}

// The engine's "no current record", as a walk to the first row of an empty
// result raises it.
void requireRow(jet::Recordset &rs) { rs.moveFirst(); }

}  // namespace

QString headerConditions(const QString &h)
{
    return QStringLiteral(
               "%1.ID_ZD IS NOT NULL AND %1.I_KHBH BETWEEN 10000 AND 99999 AND %1.I_ZL IN (-1, 1) "
               "AND Len(%1.I_FLBH) = 3 AND Len(%1.I_PH) IN (9, 10) AND %1.S_SL >= 0 AND %1.S_SL < 99 "
               "AND %1.T_CKBH BETWEEN 10 AND 99")
        .arg(h);
}

QStringList filteredCopyStatements(const QString &src)
{
    QStringList statements;
    for (const char *table : kEmptiedTables) statements << QStringLiteral("DELETE FROM main.") + QLatin1String(table);
    for (const BaseTable &t : kBaseTables) {
        QString sql = QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(QLatin1String(t.name), src);
        if (*t.where) sql += QStringLiteral(" WHERE ") + QLatin1String(t.where);
        statements << sql;
    }
    statements << headerImport(src) << lineImport(src, false) << moneyImport(src);
    return statements;
}

RepairStages::RepairStages(RepairState &state, SourceDatabase &source, StageView &view)
    : state_(state), source_(source), view_(view)
{
}

void RepairStages::logged(bool onSource, StageStatement::Kind kind, const QString &sql)
{
    if (log_) log_->push_back({onSource, kind, sql});
}

bool RepairStages::fail(const QString &description)
{
    view_.showMessage(QStringLiteral("错误过程：") + state_.StepText + QStringLiteral("   ") + description,
                      forms::vbCritical, QStringLiteral("错误提示"));
    view_.hideNextButton();
    return true;
}

void RepairStages::advance(const QString &text)
{
    view_.setNote(0, view_.note(1));
    view_.wait(0.1);
    view_.setNote(1, text);
    view_.wait(0.1);
}

void RepairStages::tick(int stage) { view_.setStageCaption(stage, QStringLiteral("√") + state_.StepNames[stage]); }

bool RepairStages::finding(const QString &message)
{
    view_.showMessage(message, forms::vbCritical, QStringLiteral("系统提示"));
    view_.showMessage(QStringLiteral("请将该帐套交给澄屿公司维护人员处理！"), forms::vbOKOnly, QStringLiteral("系统提示"));
    return true;
}

bool RepairStages::CheckStructure()
{
    try {
        state_.resetDroppedRows();
        state_.OldLineLayout = false;
        for (const SourceTable &t : kSourceTables) {
            const QString table = QString::fromLatin1(t.name);
            state_.StepText = table + QStringLiteral(" 的帐目表错误！");
            auto db = source_.database();
            // A view or another object under a table's name is no table: it
            // is never read, and counts as missing.
            if (!jet::isTable(*db, QStringLiteral("main"), table)) jet::raise(jet::err::TableNotFound, table);
            jet::Recordset rs;
            logged(true, StageStatement::FirstRow, QStringLiteral("SELECT * FROM ") + table);
            rs.open(QStringLiteral("SELECT * FROM ") + table, db, jet::CursorType::Static, jet::LockType::ReadOnly);
            if (t.rowRequired) requireRow(rs);
            const int columns = rs.fields().count();
            rs.close();
            // One counting statement serves for the exact count.
            logged(true, StageStatement::Run, QStringLiteral("SELECT count(*) FROM ") + table);
            const long long rows = countRows(db, table);

            const int index = int(std::find(mainTables().begin(), mainTables().end(), table) - mainTables().begin());
            if (index < int(mainTables().size())) state_.DroppedRows[index] = int32_t(rows);
            if (table == QLatin1String("T_ZMX_C")) state_.OldLineLayout = columns < 15;

            if (table == QLatin1String("T_ZZB_Z") || table == QLatin1String("T_ZZJ_Z")) {
                jet::Recordset dup;
                const QString duplicates =
                    QStringLiteral("SELECT I_PH, Count(I_PH) AS N FROM %1 GROUP BY I_PH HAVING Count(I_PH) > 1").arg(table);
                logged(true, StageStatement::Run, duplicates);
                dup.open(duplicates, db, jet::CursorType::Static, jet::LockType::ReadOnly);
                if (!dup.eof()) {
                    const long long groups = dup.recordCount();
                    const QString first = plain(dup.fields(QStringLiteral("I_PH")).value());
                    const QString kind = table == QLatin1String("T_ZZB_Z") ? QStringLiteral(" 的往来帐目表中有[")
                                                                           : QStringLiteral(" 的收付款帐目表中有[");
                    view_.showMessage(table + kind + QString::number(groups) + QStringLiteral("]记录，例如[") + first +
                                          QStringLiteral("]票号重复！系统可能不能完成帐目修复工作。"),
                                      forms::vbCritical, QStringLiteral("系统错误"));
                }
            }
        }
    } catch (const vb::Error &e) {
        return fail(e.description());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    tick(0);
    return false;
}

bool RepairStages::RebuildData()
{
    const QString out = state_.RepairedFileName;
    notes_ = OutputNotes();
    try {
        files::copyFile(templatePath(state_.BackWay), out, true);
        view_.wait(0.5);

        state_.StepText = out + QStringLiteral("创建错误！");
        jet::Connection output(state_.ConnectionPrefix + out);
        output.open();

        // The source is attached read-only with its path bound as a parameter:
        // no character of the path reaches the statements' text. The engine
        // attaches no file inside a transaction, so this comes first; a failure
        // is named as the import's.
        state_.StepText = out + QStringLiteral("系统导入数据错误！");
        const QString src = sourceAlias();
        logged(false, StageStatement::Attach, QString());
        output.attach(source_.readPath(), src, jet::AttachMode::ReadOnly);

        // Every change of the rebuild is one transaction: a failure leaves the
        // output as the template made it, never half filled.
        // The work tables of the rebuild (the distinct product numbers of the
        // lines) are kept in memory: written to a file they cost more than
        // the reading they save.
        logged(false, StageStatement::Run, QStringLiteral("PRAGMA temp_store = MEMORY"));
        output.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        logged(false, StageStatement::Run, QStringLiteral("BEGIN IMMEDIATE"));
        jet::Transaction transaction(output);
        state_.StepText = out + QStringLiteral("初始删除错误！");
        view_.setNote(1, QStringLiteral("系统初始化"));
        view_.wait(0.1);
        const int emptied = int(std::size(kEmptiedTables));
        for (int i = 0; i < emptied; ++i) {
            logged(false, StageStatement::Run, QStringLiteral("DELETE FROM ") + QLatin1String(kEmptiedTables[i]));
            output.execute(QStringLiteral("DELETE FROM ") + QLatin1String(kEmptiedTables[i]));
            if (i + 1 < emptied) view_.wait(0.1);
        }

        state_.StepText = out + QStringLiteral("系统导入数据错误！");
        advance(QStringLiteral("系统准备导入数据"));

        for (const BaseTable &t : kBaseTables) {
            const QString table = QString::fromLatin1(t.name);
            state_.StepText = out + table + QStringLiteral(" 导入数据错误！");
            // Logged as the same copy by position, which the template's layout allows.
            logged(false, StageStatement::Run,
                   QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(table, src) +
                       (*t.where ? QStringLiteral(" WHERE ") + QLatin1String(t.where) : QString()));
            const long long copied = jet::appendByName(output, table, src, table, QString::fromLatin1(t.where));
            if (table == mainTables()[Customers]) notes_.rows[Customers] = copied;
            if (table == mainTables()[Products]) notes_.rows[Products] = copied;
            advance(QStringLiteral("导入数据 ") + table + QStringLiteral(" "));
        }

        const QString vouchers[] = {QStringLiteral("T_ZZB_Z"), QStringLiteral("T_ZMX_C"), QStringLiteral("T_ZZJ_Z")};
        const int voucherRows[] = {VoucherHeaders, VoucherLines, MoneyVouchers};
        bool linesNoted = false;
        for (int v = 0; v < 3; ++v) {
            const QString &table = vouchers[v];
            advance(QStringLiteral("导入数据 ") + table + QStringLiteral(" "));
            state_.StepText = out + table + QStringLiteral(" 导入数据错误！");
            QString import = table == QLatin1String("T_ZZB_Z")   ? headerImport(src)
                             : table == QLatin1String("T_ZMX_C") ? chooseLineImport(output.database(), src,
                                                                                    state_.OldLineLayout)
                                                                 : moneyImport(src);
            if (table == QLatin1String("T_ZMX_C")) {
                // The lines with impossible amounts are noted as they come in,
                // so that the relation check need not read the lines again.
                const QString noted = notingBrokenLines(import);
                if (!noted.isEmpty()) {
                    import = noted;
                    linesNoted = true;
                    jet::countRowsThrough(*output.database(), brokenLineNote(), &notes_.brokenLines);
                }
            }
            logged(false, StageStatement::Run, import);
            try {
                notes_.rows[voucherRows[v]] = output.execute(import);
            } catch (...) {
                if (linesNoted) jet::countRowsThrough(*output.database(), brokenLineNote(), nullptr);
                throw;
            }
            if (table == QLatin1String("T_ZMX_C") && linesNoted)
                jet::countRowsThrough(*output.database(), brokenLineNote(), nullptr);
        }

        state_.StepText = out + QStringLiteral("T_PCP_S 标志数据错误！");
        advance(QStringLiteral("标志 T_PCP_S 数据库"));
        // The distinct products, not a million line values, make the list.
        // The distinct product numbers of the lines, read once, serve the
        // in-use update and the relation check's test for lines whose
        // product number has no product.
        const QString productUpdates[] = {
            QStringLiteral("CREATE TEMP TABLE qeb_line_products AS SELECT DISTINCT I_CPBH FROM T_ZMX_C "
                           "WHERE I_CPBH IS NOT NULL"),
            QStringLiteral("UPDATE T_PCP_S SET B_YY = 0 WHERE I_CPBH NOT IN "
                           "(SELECT I_CPBH FROM temp.qeb_line_products)"),
        };
        for (const QString &sql : productUpdates) {
            logged(false, StageStatement::Run, sql);
            output.execute(sql);
        }
        // The join of the relation check, over the distinct numbers instead
        // of the lines (the engine indexes the products for it).
        const QString unknownProduct = QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM temp.qeb_line_products AS U LEFT JOIN main.T_PCP_S AS P "
            "ON U.I_CPBH = P.I_CPBH WHERE P.I_CPBH IS NULL)");
        logged(false, StageStatement::Run, unknownProduct);
        notes_.unknownProduct = vb::CDbl(output.database()->scalar(unknownProduct)) != 0;
        logged(false, StageStatement::Run, QStringLiteral("DROP TABLE temp.qeb_line_products"));
        output.execute(QStringLiteral("DROP TABLE temp.qeb_line_products"));

        advance(QStringLiteral("标志 T_IKH_S 数据库"));
        state_.StepText = out + QStringLiteral("T_IKH_S 标志数据错误！");
        const QString customersInUse = QStringLiteral("UPDATE T_IKH_S SET B_YY = 0 WHERE I_KHBH <> 10000 AND I_KHBH NOT IN "
                                                      "(SELECT DISTINCT I_KHBH FROM T_ZZB_Z WHERE I_KHBH IS NOT NULL)");
        logged(false, StageStatement::Run, customersInUse);
        output.execute(customersInUse);
        logged(false, StageStatement::Run, QStringLiteral("COMMIT"));
        transaction.commit();

        output.detach(src);
        output.close();
        notes_.valid = linesNoted;
        notes_.file = out;
    } catch (const vb::Error &e) {
        return fail(e.description());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    tick(1);
    return false;
}

bool RepairStages::CheckData()
{
    const QString out = state_.RepairedFileName;
    try {
        state_.StepText = out + QStringLiteral("表检查错误！");
        jet::Connection output(state_.ConnectionPrefix + out);
        output.open();

        advance(QStringLiteral("检查 T_IKH_S "));
        state_.StepText = QStringLiteral("T_IKH_S 的帐目表错误！");
        {
            jet::Recordset rs;
            logged(false, StageStatement::FirstRow, QStringLiteral("SELECT * FROM T_IKH_S WHERE I_KHBH = 10000"));
            rs.open(QStringLiteral("SELECT * FROM T_IKH_S WHERE I_KHBH = 10000"), output, jet::CursorType::Static,
                    jet::LockType::ReadOnly);
            requireRow(rs);
        }

        advance(QStringLiteral("检查 T_SCK_S "));
        state_.StepText = QStringLiteral("T_SCK_S 的帐目表错误！");
        {
            jet::Recordset rs;
            logged(false, StageStatement::FirstRow, QStringLiteral("SELECT * FROM T_SCK_S"));
            rs.open(QStringLiteral("SELECT * FROM T_SCK_S"), output, jet::CursorType::Static, jet::LockType::ReadOnly);
            requireRow(rs);
        }
        output.close();
    } catch (const vb::Error &e) {
        return fail(e.description());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    tick(2);
    return false;
}

bool RepairStages::CheckRelations()
{
    const QString out = state_.RepairedFileName;
    try {
        state_.StepText = out + QStringLiteral("表检查错误！");
        jet::Connection output(state_.ConnectionPrefix + out);
        output.open();
        auto first = [&](const QString &sql) {
            auto rs = std::make_unique<jet::Recordset>();
            logged(false, StageStatement::FirstRow, sql);
            rs->open(sql, output, jet::CursorType::Static, jet::LockType::ReadOnly);
            return rs;
        };

        advance(QStringLiteral("检查分类表 T_SFLPH_S "));
        state_.StepText = QStringLiteral("T_IKH_S 的帐目表错误！");
        const QString voucherTables[] = {QStringLiteral("T_ZZB_Z"), QStringLiteral("T_ZZJ_Z")};
        for (const QString &table : voucherTables) {
            auto rs = first(QStringLiteral("SELECT DISTINCT Z.I_FLBH FROM %1 AS Z LEFT JOIN T_SFLPH_S AS F "
                                           "ON Z.I_FLBH = F.I_FLBH WHERE F.I_FLBH IS NULL")
                                .arg(table));
            if (!rs->eof())
                return finding(QStringLiteral("修复失败, 帐目分类表 T_SFLPH_S 中至少[") +
                               plain(rs->fields(QStringLiteral("I_FLBH")).value()) + QStringLiteral("]丢失,或 ") +
                               table + QStringLiteral(" 中分类非法！"));
        }

        advance(QStringLiteral("检查主表 T_ZZB_Z "));
        state_.StepText = QStringLiteral("T_ZZB_Z 的帐目表错误！");
        {
            auto rs =
                first(QStringLiteral("SELECT I_PH, I_FLBH FROM T_ZZB_Z WHERE %1 <> I_FLBH").arg(categoryPrefix()));
            if (!rs->eof())
                return finding(QStringLiteral("修复失败, 主表 T_ZZB_Z 中至少[") +
                               plain(rs->fields(QStringLiteral("I_PH")).value()) + QStringLiteral("]的票号与[") +
                               plain(rs->fields(QStringLiteral("I_FLBH")).value()) +
                               QStringLiteral("]的分类编号不一致！"));
        }

        advance(QStringLiteral("检查子表 T_ZMX_C "));
        state_.StepText = QStringLiteral("子表T_ZMX_C 的帐目表错误！");
        // What the rebuild of this run noted tells whether a line of either
        // finding exists; without its notes one pass over the lines, without
        // their headers, tells whether one can. Only then do the queries run
        // that name the line.
        const bool noted = notes_.valid && notes_.file == out;
        const bool unknownProduct = !noted || notes_.unknownProduct;
        const bool brokenLine = !noted || notes_.brokenLines > 0;
        if ((unknownProduct || brokenLine) &&
            (noted || lineFindingPossible(*output.database(),
                                          [&](const QString &sql) { logged(false, StageStatement::Run, sql); }))) {
            auto missing = unknownProduct ? first(QStringLiteral(
                "SELECT H.I_PH, L.I_CPBH FROM T_ZMX_C AS L INNER JOIN T_ZZB_Z AS H ON L.ID_ZD = H.ID_ZD "
                "LEFT JOIN T_PCP_S AS P ON L.I_CPBH = P.I_CPBH WHERE P.I_CPBH IS NULL"))
                                          : nullptr;
            if (missing && !missing->eof())
                return finding(QStringLiteral("修复失败, 票号[") +
                               plain(missing->fields(QStringLiteral("I_PH")).value()) +
                               QStringLiteral("]的子表 T_ZMX_C 中[") +
                               plain(missing->fields(QStringLiteral("I_CPBH")).value()) +
                               QStringLiteral("]的编号与产品表不一致！"));
            auto broken = brokenLine ? first(QStringLiteral("SELECT H.I_PH, L.I_CPBH FROM T_ZMX_C AS L INNER JOIN "
                                                            "T_ZZB_Z AS H ON L.ID_ZD = H.ID_ZD WHERE %1")
                                                 .arg(brokenAmounts()))
                                     : nullptr;
            if (broken && !broken->eof())
                return finding(QStringLiteral("修复失败, 票号[") +
                               plain(broken->fields(QStringLiteral("I_PH")).value()) +
                               QStringLiteral("]的子表 T_ZMX_C 中[") +
                               plain(broken->fields(QStringLiteral("I_CPBH")).value()) +
                               QStringLiteral("]的产品的金额或剩余量严重错误！"));
        }

        auto db = output.database();
        for (int i = 0; i < int(mainTables().size()); ++i) {
            const QString &table = mainTables()[i];
            state_.StepText = table + QStringLiteral(" 的帐目表错误！");
            if (i == Customers) {
                jet::Recordset rs;
                logged(false, StageStatement::FirstRow, QStringLiteral("SELECT * FROM T_IKH_S"));
                rs.open(QStringLiteral("SELECT * FROM T_IKH_S"), output, jet::CursorType::Static,
                        jet::LockType::ReadOnly);
                requireRow(rs);
            }
            // The rows the rebuild of this run copied are the output's rows.
            if (!noted) logged(false, StageStatement::Run, QStringLiteral("SELECT count(*) FROM ") + table);
            const long long rows = noted ? notes_.rows[size_t(i)] : countRows(db, table);
            state_.DroppedRows[i] = int32_t(state_.DroppedRows[i] - rows);
        }
        output.close();
    } catch (const vb::Error &e) {
        return fail(e.description());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    tick(3);
    return false;
}

bool RepairStages::runAll()
{
    if (CheckStructure()) return false;
    if (RebuildData()) return false;
    if (CheckData()) return false;
    return !CheckRelations();
}

QString successMessage()
{
    return QStringLiteral("修复成功！请确保将此文件复制到澄屿软件帐目的后台路径中，在启动澄屿8800系统时可能提示帐目重整，"
                          "请帐目重整后完毕后继续使用。");
}

QString repairReport(const std::array<int32_t, 5> &droppedRows)
{
    static const char16_t *const tails[] = {
        u"]条非法的客户信息记录，并已删除！",     u"]条非法的商品信息记录，并已删除！",
        u"]条非法的帐目主信息记录，并已删除！",   u"]条非法的帐目明细信息记录，并已删除！",
        u"]条非法的收付款信息记录，并已删除！",
    };
    const QString header = QStringLiteral("修复报告：") + kCrLf;
    QString body;
    for (int i = 0; i < 5; ++i)
        if (droppedRows[i] != 0)
            body += QStringLiteral("   发现[") + QString::number(droppedRows[i]) + QString::fromUtf16(tails[i]) + kCrLf;
    if (body.isEmpty()) body = QStringLiteral("    系统已将所有记录修复！");
    return header + body + kCrLf +
           QStringLiteral("    由于帐目损坏的因素很复杂,，澄屿公司不保证修改后的帐目一定准确，请在确保修复后的帐目可正确使用前，"
                          "不要将旧的坏帐目删除！");
}

}  // namespace repair
