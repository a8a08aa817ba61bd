// The second half of the carry-over: the opening vouchers of the stock still
// unconsumed, one per warehouse and tax group; every voucher dated after the
// carry-over date D, copied with its keys; the balances at D and the opening
// money vouchers made from them; the current stock and balance tables; the
// in-use flags.
#include "account_services/wizard/CarryOverSteps.h"

#include "platform/forms/Delay.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetSql.h"
#include "platform/vb/Conversions.h"

#include <array>

namespace Wizard::carry {

namespace {

// The columns of a goods voucher header, all copied for a voucher after D.
const QStringList kHeaderColumns = {
    QStringLiteral("I_PJLB"), QStringLiteral("B_DD"),  QStringLiteral("B_GJ"),  QStringLiteral("ID_ZD"),
    QStringLiteral("B_HD"),   QStringLiteral("D_RQ"),  QStringLiteral("I_KHBH"), QStringLiteral("I_ZL"),
    QStringLiteral("I_FLBH"), QStringLiteral("T_JSR"), QStringLiteral("I_PH"),  QStringLiteral("T_BZ"),
    QStringLiteral("B_HS"),   QStringLiteral("S_SL"),  QStringLiteral("T_CKBH"), QStringLiteral("B_PHQ"),
    QStringLiteral("T_GXY"),  QStringLiteral("T_FPH"), QStringLiteral("T_ZY"),  QStringLiteral("I_HCDH")};

// The columns of a goods voucher line that every layout has.
const QStringList kLineColumns = {
    QStringLiteral("ID_ZD"),  QStringLiteral("I_CPBH"), QStringLiteral("I_SL"),   QStringLiteral("S_HSDJ"),
    QStringLiteral("T_BZ"),   QStringLiteral("T_SY"),   QStringLiteral("S_QSJJ"), QStringLiteral("S_HSJJ"),
    QStringLiteral("S_HSXJ"), QStringLiteral("S_FZDJ"), QStringLiteral("S_FZXJ"), QStringLiteral("S_ZK")};
// Further line columns of this system's layout (the line's place in the
// voucher, its amount, the model and origin); they travel with a line when
// both files have them. The line's own key does not: the new file numbers it.
const QStringList kFurtherLineColumns = {QStringLiteral("I_HH"), QStringLiteral("S_JE"), QStringLiteral("T_GG"),
                                         QStringLiteral("T_CD")};

// The columns of a money voucher copied for a voucher after D (not its key).
const QStringList kMoneyColumns = {
    QStringLiteral("I_PH"),  QStringLiteral("B_HD"),  QStringLiteral("D_RQ"),   QStringLiteral("I_KHBH"),
    QStringLiteral("I_ZL"),  QStringLiteral("I_FLBH"), QStringLiteral("T_JSR"), QStringLiteral("T_FZR"),
    QStringLiteral("S_JE"),  QStringLiteral("T_HPH"), QStringLiteral("T_BZ"),   QStringLiteral("I_KXBH"),
    QStringLiteral("T_ZPH")};

QString columnList(const QStringList &columns, const QString &prefix = QString())
{
    QStringList out;
    for (const QString &c : columns) out << prefix + jet::quoteName(c);
    return out.join(QStringLiteral(", "));
}

bool hasColumn(const QStringList &columns, const QString &name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

// Phase 1: the opening voucher of each tax group and its lines. False when
// a voucher's key cannot be read back after its insert.
bool addTaxGroupVouchers(Run &run, const std::vector<TaxGroup> &groups)
{
    if (groups.empty()) return true;
    jet::Database &db = *run.newFile.database();
    // A voucher for the group's warehouse when the current file holds stock
    // there that an unconsumed incoming line at D stands for. The vouchers
    // lead the search (the lines are found by their voucher's key, the stock
    // rows by product), so the first match ends it early.
    const QString voucher = QStringLiteral(R"(
INSERT INTO main.T_ZZB_Z (ID_ZD, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, I_PH, T_BZ, B_HS, S_SL, T_CKBH, B_PHQ, T_GXY)
SELECT ?1, -1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0, ?5
WHERE EXISTS (
  SELECT 1 FROM cur.T_ZZB_Z z CROSS JOIN cur.T_ZMX_C m CROSS JOIN cur.T_MKC_S k
  WHERE z.ID_ZD = m.ID_ZD AND k.I_CPBH = m.I_CPBH AND z.B_HD = -1 AND z.T_CKBH = ?10 AND z.I_ZL = 1 AND +z.D_RQ <= ?2 AND m.T_SY >= ?11
    AND k.I_CKBH = ?10 AND k.I_KCSL >= ?11))");
    // One line per product: the unconsumed quantity of the group's lines at D
    // at their quantity-weighted average prices. Every group's sums come from
    // one grouped reading of the lines, made before the first voucher, instead
    // of a reading of every line for each group. The lines lead, so that each
    // sum adds the same numbers in the same order, the file's, as a reading of
    // the group alone. A line with nothing left (T_SY 0 or missing) adds
    // nothing to any of the sums (its products are 0 or missing), and a
    // product with nothing left at all gets no line, so only the lines with
    // stock left are grouped: most lines at D are long consumed.
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.carry_group_lines"));
    db.execute(QStringLiteral(R"(
CREATE TEMP TABLE carry_group_lines AS
SELECT z.T_CKBH AS T_CKBH, z.B_HS AS B_HS, z.S_SL AS S_SL, m.I_CPBH AS I_CPBH, Sum(m.T_SY) AS T_SY,
       CAST(Sum(m.S_HSDJ * m.T_SY) AS REAL) / Sum(m.T_SY) AS S_HSDJ,
       CAST(Sum(m.S_QSJJ * m.T_SY) AS REAL) / Sum(m.T_SY) AS S_QSJJ,
       CAST(Sum(m.S_HSJJ * m.T_SY) AS REAL) / Sum(m.T_SY) AS S_HSJJ
FROM cur.T_ZMX_C m CROSS JOIN cur.T_ZZB_Z z
WHERE m.T_SY <> 0 AND z.ID_ZD = m.ID_ZD AND z.B_HD = -1 AND z.I_ZL = 1 AND +z.D_RQ <= ?1
GROUP BY m.I_CPBH, z.T_CKBH, z.B_HS, z.S_SL)"),
               {run.isoDate});
    // The sums are kept as the engine gave them (the work table's sum columns
    // have no type), and the group is picked with the comparisons the group's
    // own reading would make (its key columns keep the lines' column types).
    jet::Statement lines(db.shared_from_this(), QStringLiteral(R"(
INSERT INTO main.T_ZMX_C (ID_ZD, I_CPBH, I_SL, S_HSDJ, T_BZ, T_SY, S_QSJJ, S_HSJJ, S_FZDJ, S_ZK)
SELECT ?1, g.I_CPBH, g.T_SY, g.S_HSDJ, NULL, g.T_SY, g.S_QSJJ, g.S_HSJJ, g.S_HSDJ, 100
FROM temp.carry_group_lines g
WHERE g.B_HS = ?2 AND g.S_SL = ?3 AND g.T_CKBH = ?4 AND g.T_SY >= ?5
ORDER BY g.I_CPBH)"));

    for (const TaxGroup &group : groups) {
        const bool taxIncluded = vb::CBool(group.taxIncluded);
        const int64_t warehouse = wholeNumber(group.warehouse);
        const int64_t number = NextOpeningStockNumber(run.newFile, run.currentFile, warehouse);
        const int64_t key = run.nextGoodsKey;
        const long long added = db.execute(voucher, {key, run.isoDate, kOpeningCustomer, kOpeningCategory, kOperator,
                                                     number, kOpeningNote, taxIncluded, group.rate, warehouse,
                                                     run.threshold});
        forms::Delay(0.2);
        if (added == 0) continue;  // no voucher: its lines would have nowhere to go
        ++run.nextGoodsKey;
        if (db.scalar(QStringLiteral("SELECT ID_ZD FROM main.T_ZZB_Z WHERE ID_ZD = ?1"), {key}).isNull())
            return false;
        forms::Delay(0.2);
        lines.reset();
        lines.bind({key, taxIncluded, group.rate, warehouse, run.threshold});
        while (lines.step()) {
        }
        forms::Delay(0.2);
    }
    lines.reset();
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.carry_group_lines"));
    return true;
}

// Phase 2: every goods voucher dated after D with its lines, keys kept.
void copyLaterGoodsVouchers(Run &run)
{
    jet::Database &db = *run.newFile.database();
    db.execute(QStringLiteral("INSERT INTO main.T_ZZB_Z (%1) SELECT %2 FROM cur.T_ZZB_Z z WHERE +z.D_RQ > ?1 "
                              "ORDER BY z.ID_ZD")
                   .arg(columnList(kHeaderColumns), columnList(kHeaderColumns, QStringLiteral("z."))),
               {run.isoDate});

    QStringList lineColumns = kLineColumns;
    const QStringList newColumns = jet::tableColumns(db, QStringLiteral("main"), QStringLiteral("T_ZMX_C"));
    const QStringList curColumns = jet::tableColumns(db, kCurrentAlias, QStringLiteral("T_ZMX_C"));
    for (const QString &c : kFurtherLineColumns)
        if (hasColumn(newColumns, c) && hasColumn(curColumns, c)) lineColumns << c;
    // The vouchers lead and their lines are found through the voucher key's
    // index, which holds them in the file's order: the lines come in voucher
    // order without a sort, and lines of vouchers up to D are not read.
    db.execute(QStringLiteral("INSERT INTO main.T_ZMX_C (%1) SELECT %2 FROM cur.T_ZZB_Z z "
                              "CROSS JOIN cur.T_ZMX_C m ON z.ID_ZD = m.ID_ZD WHERE +z.D_RQ > ?1 "
                              "ORDER BY z.ID_ZD, m.rowid")
                   .arg(columnList(lineColumns), columnList(lineColumns, QStringLiteral("m."))),
               {run.isoDate});
}

// Phase 3: each customer's balances at D, into the work table and T_MJE_S.
void computeBalances(Run &run)
{
    jet::Database &db = *run.newFile.database();
    db.execute(QStringLiteral("DELETE FROM main.TP_JE_S"));
    db.execute(QStringLiteral("DELETE FROM main.T_MJE_S"));
    // Money vouchers: one row per customer and side of the category.
    db.execute(QStringLiteral(R"(
INSERT INTO main.TP_JE_S (I_KHBH, I_KHJE, I_KHJF)
SELECT j.I_KHBH,
       CASE WHEN f.B_SZ = -1 THEN Sum(-(CASE WHEN j.I_ZL > 0 THEN 1 WHEN j.I_ZL < 0 THEN -1 WHEN j.I_ZL = 0 THEN 0 END) * j.S_JE) ELSE 0 END,
       CASE WHEN f.B_SZ = -1 THEN 0 ELSE Sum((CASE WHEN j.I_ZL > 0 THEN 1 WHEN j.I_ZL < 0 THEN -1 WHEN j.I_ZL = 0 THEN 0 END) * j.S_JE) END
FROM cur.T_ZZJ_Z j INNER JOIN cur.T_SFLPH_S f ON j.I_FLBH = f.I_FLBH
WHERE j.B_HD = -1 AND +j.D_RQ <= ?1
GROUP BY j.I_KHBH, f.B_SZ)"),
               {run.isoDate});
    // Goods vouchers, leaving out the opening-stock kind of category.
    db.execute(QStringLiteral(R"(
INSERT INTO main.TP_JE_S (I_KHBH, I_KHJE, I_KHJF)
SELECT z.I_KHBH,
       Sum(CASE WHEN f.B_SZ = -1 THEN -z.I_ZL * m.I_SL * m.S_HSXJ ELSE 0 END),
       Sum(CASE WHEN f.B_SZ = -1 THEN 0 ELSE z.I_ZL * m.I_SL * m.S_HSDJ END)
         - Sum(CASE WHEN f.B_SZ = 0 THEN -z.I_ZL * m.I_SL * m.S_HSXJ ELSE 0 END)
FROM (cur.T_ZZB_Z z INNER JOIN cur.T_SFLPH_S f ON z.I_FLBH = f.I_FLBH)
     INNER JOIN cur.T_ZMX_C m ON z.ID_ZD = m.ID_ZD
WHERE z.B_HD = -1 AND +z.D_RQ <= ?1 AND f.I_KM <> 10
GROUP BY z.I_KHBH)"),
               {run.isoDate});
    db.execute(QStringLiteral("INSERT INTO main.T_MJE_S (I_KHBH, I_KHJE, I_KHJF) "
                              "SELECT I_KHBH, Sum(I_KHJE), Sum(I_KHJF) FROM main.TP_JE_S GROUP BY I_KHBH"));
}

// Phase 4: the first number of the opening money vouchers of a category.
int64_t nextMoneyNumber(Run &run, int32_t category, int64_t first)
{
    const vb::Variant highest = run.currentFile.database()->scalar(
        QStringLiteral("SELECT Max(I_PH) FROM main.T_ZZJ_Z WHERE I_FLBH = ?1"), {category});
    return highest.isNull() ? first : wholeNumber(highest) + 1;
}

// Phase 5: an opening money voucher for each balance at D, receivables as
// category 301 and payables as 401, each in its own number sequence.
void addOpeningMoneyVouchers(Run &run)
{
    jet::Database &db = *run.newFile.database();
    const int64_t first301 = nextMoneyNumber(run, 301, 301000000);
    const int64_t first401 = nextMoneyNumber(run, 401, 401000000);

    jet::Statement balances(db.shared_from_this(), QStringLiteral(R"(
SELECT I_KHBH, 2 AS I_ZL, 301 AS I_FLBH, -I_KHJE AS S_JE FROM main.T_MJE_S WHERE I_KHJE <> 0
UNION
SELECT I_KHBH, -2, 401, -I_KHJF FROM main.T_MJE_S WHERE I_KHJF <> 0
ORDER BY 1, 3)"));
    std::vector<std::array<vb::Variant, 4>> rows;
    while (balances.step())
        rows.push_back({balances.value(0), balances.value(1), balances.value(2), balances.value(3)});

    jet::Statement add(db.shared_from_this(), QStringLiteral(R"(
INSERT INTO main.T_ZZJ_Z (I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_FZR, S_JE, T_HPH, T_BZ, I_KXBH)
VALUES (?1, -1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, NULL, NULL, 50))"));
    int64_t written301 = 0, written401 = 0;
    for (const auto &row : rows) {
        const bool receivable = vb::CDbl(row[1]) == 2;
        const int64_t number = receivable ? first301 + written301++ : first401 + written401++;
        add.reset();
        add.bind({number, run.isoDate, row[0], row[1], row[2], kOperator, row[3]});
        add.step();
    }
}

// Phase 6: every money voucher dated after D; the new file numbers the keys.
void copyLaterMoneyVouchers(Run &run)
{
    run.newFile.database()->execute(
        QStringLiteral("INSERT INTO main.T_ZZJ_Z (%1) SELECT %2 FROM cur.T_ZZJ_Z j WHERE +j.D_RQ > ?1 ORDER BY j.rowid")
            .arg(columnList(kMoneyColumns), columnList(kMoneyColumns, QStringLiteral("j."))),
        {run.isoDate});
}

// Phase 7: the current stock and balance tables, then the in-use flags of
// products and customers that no voucher of the new file uses.
void copyCurrentTablesAndFlags(Run &run)
{
    jet::Database &db = *run.newFile.database();
    db.execute(QStringLiteral("DELETE FROM main.T_MJE_S"));
    db.execute(QStringLiteral("DELETE FROM main.T_MKC_S"));
    jet::appendByName(run.newFile, QStringLiteral("T_MKC_S"), kCurrentAlias, QStringLiteral("T_MKC_S"),
                      QStringLiteral("I_KCSL >= ?1"), {run.threshold});
    forms::Delay(0.2);
    jet::appendByName(run.newFile, QStringLiteral("T_MJE_S"), kCurrentAlias, QStringLiteral("T_MJE_S"),
                      QStringLiteral("I_KHJE + I_KHJF >= ?1"), {0.01});
    forms::Delay(0.2);
    db.execute(QStringLiteral("UPDATE main.T_PCP_S SET B_YY = 0 WHERE I_CPBH IS NULL OR I_CPBH NOT IN "
                              "(SELECT I_CPBH FROM main.T_ZMX_C WHERE I_CPBH IS NOT NULL)"));
    db.execute(QStringLiteral("UPDATE main.T_IKH_S SET B_YY = 0 WHERE (I_KHBH IS NULL OR I_KHBH NOT IN "
                              "(SELECT I_KHBH FROM main.T_ZZB_Z WHERE I_KHBH IS NOT NULL)) "
                              "AND (I_KHBH IS NULL OR I_KHBH <> 10000)"));
}

}  // namespace

bool CarryLaterVouchersAndBalances(Run &run, const std::vector<TaxGroup> &groups)
{
    if (!addTaxGroupVouchers(run, groups)) return false;
    copyLaterGoodsVouchers(run);
    computeBalances(run);
    addOpeningMoneyVouchers(run);
    copyLaterMoneyVouchers(run);
    copyCurrentTablesAndFlags(run);
    return true;
}

}  // namespace Wizard::carry
