// The frame of the carry-over and rebuild procedure: the connections, the
// messages and the waiting window, the rebuild's copy of the base tables, the
// nothing-to-carry and negative-stock exits, and the endings. The stock walk
// is in CarryOverFifo.cpp, the later vouchers and balances in
// CarryOverVouchers.cpp.
//
// The current file is attached to the new file's connection with its path
// bound, and every value goes into the statements as a bound parameter, so
// neither a path nor a value can change a statement, and numbers and dates
// do not depend on the locale. The voucher dates are compared as "+D_RQ": the
// bound date text never reads as a number, so the column's numeric affinity
// changes no comparison, and without it the engine does not try the text as a
// number again on every row. Everything the run writes into the new file is
// one transaction: an exit other than success leaves the new file as the
// wizard's preparation left it (the wizard then removes it).
#include "account_services/wizard/CarryOver.h"
#include "account_services/wizard/CarryOverSteps.h"

#include "account_services/services/AccountContext.h"
#include "account_services/services/ModPub.h"
#include "account_services/services/WaitingWindow.h"
#include "platform/forms/Delay.h"
#include "platform/forms/MessageService.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetSql.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Wizard {

namespace {

using forms::MsgBox;

// 10^n for n = 0 .. 22: exact in a double.
double powerOfTen(int32_t n)
{
    double p = 1;
    for (int32_t i = 0; i < n; ++i) p *= 10;
    return p;
}

int32_t checkedDecimals(int32_t decimals)
{
    // The wizard's box takes one digit; a negative or huge value would make
    // no quantity step at all.
    if (decimals < 0 || decimals > 15) throw vb::Error(5);
    return decimals;
}

// The most of the current file that the run maps into memory.
constexpr qint64 kMappedBytes = qint64(1) << 30;

// The base tables that a rebuild copies whole, in this order.
const char *const kBaseTables[] = {"T_IKH_S", "T_PCP_S", "T_IGXRY_S", "T_PKM_S",
                                   "T_SCK_S", "T_SFLPH_S", "T_SKX_S", "T_SysBASE"};

float taxRateOf(jet::Database &db)
{
    jet::Statement st(db.shared_from_this(), QStringLiteral("SELECT * FROM main.T_MSLSZ_S"));
    if (!st.step()) return 17;
    return vb::CSng(st.value(0));
}

bool declaredWithAutoincrement(jet::Database &db, const QString &table)
{
    const vb::Variant sql = db.scalar(
        QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
        {table});
    return !sql.isNull() && sql.asString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

// Raises the new file's key counter of `table` above `highest`, so that the
// rows the run adds take keys that no row of the current file holds.
void raiseKeyCounter(jet::Database &db, const QString &table, int64_t highest)
{
    if (!declaredWithAutoincrement(db, table)) return;
    const long long changed = db.execute(
        QStringLiteral("UPDATE main.sqlite_sequence SET seq = ?2 WHERE name = ?1 COLLATE NOCASE AND seq < ?2"),
        {table, highest});
    if (changed > 0) return;
    const vb::Variant present =
        db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {table});
    if (carry::wholeNumber(present) == 0)
        db.execute(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?1, ?2)"), {table, highest});
}

int64_t highestKey(jet::Database &db, const QString &schema, const QString &table, const QString &column)
{
    const vb::Variant v = db.scalar(QStringLiteral("SELECT Max(%1) FROM %2.%3")
                                        .arg(jet::quoteName(column), schema, jet::quoteName(table)));
    return v.isNull() ? 0 : carry::wholeNumber(v);
}

// Sets the key counters of the goods and money vouchers of the new file above
// every key of both files, before the run inserts its first row; returns the
// key of the first opening voucher.
int64_t prepareKeys(jet::Database &db)
{
    const QString goods = QStringLiteral("T_ZZB_Z");
    int64_t highest = std::max(highestKey(db, carry::kCurrentAlias, goods, QStringLiteral("ID_ZD")),
                               highestKey(db, QStringLiteral("main"), goods, QStringLiteral("ID_ZD")));
    if (declaredWithAutoincrement(db, goods)) {
        const vb::Variant seq = db.scalar(
            QStringLiteral("SELECT Max(seq) FROM main.sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {goods});
        if (!seq.isNull()) highest = std::max(highest, carry::wholeNumber(seq));
    }
    raiseKeyCounter(db, goods, highest);

    const QString money = QStringLiteral("T_ZZJ_Z");
    const QStringList moneyColumns = jet::tableColumns(db, carry::kCurrentAlias, money);
    if (!moneyColumns.isEmpty())
        raiseKeyCounter(db, money, highestKey(db, carry::kCurrentAlias, money, moneyColumns.first()));
    return highest + 1;
}

// The tax groups of the current file: warehouse, tax flag and rate of its
// approved incoming vouchers that still hold unconsumed stock, at any date.
std::vector<carry::TaxGroup> taxGroups(jet::Database &db)
{
    jet::Statement st(db.shared_from_this(), QStringLiteral(R"(
SELECT z.T_CKBH, z.B_HS, z.S_SL FROM cur.T_ZZB_Z z
WHERE z.B_HD = -1 AND z.I_ZL = 1
  AND EXISTS (SELECT 1 FROM cur.T_ZMX_C m WHERE m.ID_ZD = z.ID_ZD AND m.T_SY > 0)
GROUP BY z.T_CKBH, z.B_HS, z.S_SL
ORDER BY z.T_CKBH, z.B_HS, z.S_SL)"));
    std::vector<carry::TaxGroup> groups;
    while (st.step()) groups.push_back({st.value(0), st.value(1), st.value(2)});
    return groups;
}

struct NegativeStockRow {
    vb::Variant warehouse, product, T_LB, T_CP, T_XH;
};

// The first warehouse and product whose approved stock movement up to D is
// negative beyond the quantity step, by the stock at D read for the carry:
// a product named by several product rows counts once for each, as a join of
// the lines with the product rows would count it.
std::optional<NegativeStockRow> firstNegativeStock(jet::Connection &current,
                                                   const std::vector<carry::StockAtDate> &stock, int32_t qtyDecimals)
{
    const double bound = NegativeStockBound(qtyDecimals);
    std::unique_ptr<jet::Statement> products;
    for (const carry::StockAtDate &row : stock) {
        if (row.product.isNull() || row.movement.isNull()) continue;
        const double movement = vb::CDbl(row.movement);
        // The bound is below zero: no count of product rows takes a movement
        // that is not negative down to it.
        if (!(movement < 0)) continue;
        if (!products)
            products = std::make_unique<jet::Statement>(current.database(), QStringLiteral(R"(
SELECT p.T_LB, p.T_CP, p.T_XH, count(*) FROM T_PCP_S p WHERE p.I_CPBH = ?1
GROUP BY p.T_LB, p.T_CP, p.T_XH
ORDER BY p.T_LB, p.T_CP, p.T_XH)"));
        products->reset();
        products->bind({row.product});
        while (products->step())
            if (movement * vb::CDbl(products->value(3)) <= bound)
                return NegativeStockRow{row.warehouse, row.product, products->value(0), products->value(1),
                                        products->value(2)};
    }
    return std::nullopt;
}

// A value read from a file, as a message shows it: Null as nothing, and never
// longer than a label can take.
QString shown(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty()) return QString();
    return jet::displayText(vb::CStr(v));
}

}  // namespace

double MinUnit(int32_t decimals)
{
    if (decimals == 0) return 1;
    return 1.0 / powerOfTen(checkedDecimals(decimals));
}

double CarryThreshold(int32_t qtyDecimals)
{
    // 6 / 10^(n+1): one correctly rounded division gives the double nearest
    // the decimal number, which is also what a statement reading "0.0006"
    // would compare with.
    return 6.0 / powerOfTen(checkedDecimals(qtyDecimals) + 1);
}

double NegativeStockBound(int32_t qtyDecimals)
{
    return -1.0 / powerOfTen(checkedDecimals(qtyDecimals));
}

float LineTaxRate(const vb::Variant &S_QSJJ, const vb::Variant &S_HSJJ)
{
    const double cost = vb::CDbl(S_QSJJ);
    if (cost == 0) return 0;
    const double rate = vb::Round(100.0 * vb::CDbl(S_HSJJ) / cost);
    if (!std::isfinite(rate) || std::fabs(rate) > std::numeric_limits<float>::max()) throw vb::Error(6);
    return static_cast<float>(rate);
}

float AddToSingleSum(float sum, double term)
{
    const double total = double(sum) + term;
    if (!std::isfinite(total) || std::fabs(total) > std::numeric_limits<float>::max()) throw vb::Error(6);
    return static_cast<float>(total);
}

std::optional<SplitLineCost> CostOfSplitLine(double outI_SL, double outS_QSJJ, double outS_HSJJ, double carried,
                                             const std::vector<LaterIncomingLine> &incoming, double threshold)
{
    SplitLineCost cost;
    double later = outI_SL - carried;
    size_t next = 0;
    while (later > threshold) {
        if (next == incoming.size()) return std::nullopt;
        const LaterIncomingLine &in = incoming[next++];
        const double qty = vb::CDbl(in.I_SL);
        const double used = later - qty >= 0 ? qty : later;
        cost.costSum = AddToSingleSum(cost.costSum, used * vb::CDbl(in.S_QSJJ));
        cost.taxSum = AddToSingleSum(cost.taxSum, used * vb::CDbl(in.S_HSJJ));
        later -= qty;
    }
    cost.S_QSJJ = (outS_QSJJ * outI_SL - double(cost.costSum)) / carried;
    cost.S_HSJJ = (outS_HSJJ * outI_SL - double(cost.taxSum)) / carried;
    return cost;
}

int64_t NextOpeningStockNumber(jet::Connection &newFile, jet::Connection &currentFile, int64_t warehouse)
{
    const QString query = QStringLiteral(
        "SELECT Max(T_ZZB_Z.I_PH) AS I_PHOfMax FROM main.T_ZZB_Z WHERE T_ZZB_Z.I_FLBH = 101 AND T_ZZB_Z.T_CKBH = ?1");
    for (jet::Connection *file : {&newFile, &currentFile}) {
        const vb::Variant highest = file->database()->scalar(query, {warehouse});
        if (!highest.isNull()) {
            const int64_t number = carry::wholeNumber(highest);
            if (number == std::numeric_limits<int64_t>::max()) throw vb::Error(6);
            return number + 1;
        }
    }
    bool ok = false;
    const int64_t number =
        (QStringLiteral("101") + QString::number(warehouse) + QStringLiteral("00001")).toLongLong(&ok);
    if (!ok) throw vb::Error(warehouse < 0 ? 13 : 6);
    return number;
}

float GetTaxRate(const QString &newFileName)
{
    jet::Connection connection(ModPub::GetConnString(newFileName));
    connection.open();
    return taxRateOf(*connection.database());
}

namespace carry {

int64_t wholeNumber(const vb::Variant &value)
{
    switch (value.type()) {
    case vb::VarType::Integer: return value.asInteger();
    case vb::VarType::Long: return value.asLong();
    case vb::VarType::LongLong: return value.asLongLong();
    case vb::VarType::Byte: return value.asByte();
    default: {
        const double d = vb::Round(vb::CDbl(value));
        if (!(std::fabs(d) < 9.2e18)) throw vb::Error(6);
        return static_cast<int64_t>(d);
    }
    }
}

}  // namespace carry

CarryOverStatus CarryOverAccounts(const CarryOverRequest &request, int32_t &waitingPid)
{
    const QDate date = request.date;
    if (!date.isValid()) throw vb::Error(5);
    const int32_t qtyDecimals = checkedDecimals(request.qtyDecimals);
    const QString isoDate = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString shownDate = vb::dateText(vb::fromQDate(date));
    const QString currentPath = ModPub::BackWay() + ModPub::Context().CurrentFileName;

    // Phase 1: the two connections.
    forms::Delay(0.1);
    jet::Connection newFile(ModPub::GetConnString(request.newFileName));
    newFile.open();
    jet::Connection currentFile(ModPub::GetConnString(ModPub::Context().CurrentFileName));
    currentFile.setMode(jet::Connection::ConnectMode::Read);
    currentFile.open();
    newFile.attach(currentPath, carry::kCurrentAlias);
    // The run reads the current file's vouchers several times over: mapped
    // into memory, its pages are read in place instead of copied each time.
    newFile.database()->execute(QStringLiteral("PRAGMA %1.mmap_size = %2").arg(carry::kCurrentAlias).arg(kMappedBytes));

    // Phase 3: tell the user and start the waiting window.
    if (!request.isRebuild) {
        MsgBox(QStringLiteral("系统将原帐目中截至到[") + shownDate + QStringLiteral("]的帐目进行结转，[") + shownDate +
                   QStringLiteral("]之后的帐目继续保留在新帐目中！"),
               forms::vbOKOnly, QStringLiteral("系统提示"));
        if (vb::fromQDate(date) != vb::Date())
            MsgBox(QStringLiteral("     由于[") + shownDate +
                       QStringLiteral("]不是当日的日期,数据结转后再次进行帐目重整,将按先进先出法自动重新计算\r"
                                      "该天之后部分库存帐目成本，可能造成当前库存结转后的库存成本与结转前的成本有所偏差,\r"
                                      "系统并不推荐这样做,建议您在新的帐目区间使用前及时完成前一区间的结转！"),
                   forms::vbInformation, QStringLiteral("系统提示"));
        waitingPid = ModPub::StartWaiting(ModPub::kWaitingCarryOver);
    } else {
        MsgBox(QStringLiteral("系统将对原数据库进行重建,如果原帐目有较大的损坏，重建过程有可能会失败!"),
               forms::vbInformation, QStringLiteral("系统提示!"));
        waitingPid = ModPub::StartWaiting(ModPub::kWaitingRebuild);
    }

    jet::Database &db = *newFile.database();
    carry::Run run{newFile, currentFile, date, isoDate, qtyDecimals, CarryThreshold(qtyDecimals), 17, 1, {}, {}};
    auto transaction = std::make_unique<jet::Transaction>(newFile);
    run.nextGoodsKey = prepareKeys(db);

    // Phase 4: a rebuild starts with the current file's base tables.
    if (request.isRebuild)
        for (const char *table : kBaseTables)
            jet::appendByName(newFile, QString::fromLatin1(table), carry::kCurrentAlias, QString::fromLatin1(table));

    // Phase 5: nothing to carry.
    const std::vector<carry::TaxGroup> groups = taxGroups(db);
    if (groups.empty()) {
        ModPub::EndProcess(waitingPid);
        MsgBox(QStringLiteral("此帐目文件中没有任何可结转核定的任何帐目，没有必要进行结转！"), forms::vbOKOnly,
               QStringLiteral("系统提示"));
        transaction.reset();
        newFile.close();
        forms::Delay(0.1);
        ModPub::EndProcess(waitingPid);
        return CarryOverStatus::NothingToCarry;
    }

    // Phase 6: the new file's default tax rate.
    run.defaultTaxRate = taxRateOf(db);

    // Phase 7: negative stock at D.
    run.stock = carry::ReadStockAtDate(run);
    if (const auto negative = firstNegativeStock(currentFile, run.stock, qtyDecimals)) {
        ModPub::EndProcess(waitingPid);
        MsgBox(QStringLiteral("在[") + shownDate + QStringLiteral("]之前,仓库编号为[") + shown(negative->warehouse) +
                   QStringLiteral("]的产品编号[") + shown(negative->product) + QStringLiteral("(") +
                   shown(negative->T_LB) + QStringLiteral(",") + shown(negative->T_CP) + QStringLiteral(",") +
                   shown(negative->T_XH) +
                   QStringLiteral("]存在负库存，不能进行结转，请重新选择选择结转日期！"),
               forms::vbOKOnly, QStringLiteral("系统提示"));
        transaction.reset();
        newFile.close();
        currentFile.close();
        forms::Delay(0.1);
        forms::Delay(0.2);
        ModPub::EndProcess(waitingPid);
        return CarryOverStatus::NegativeStock;
    }

    // Phase 8: the stock at D that vouchers after D consumed.
    if (!carry::CarryForwardFifoStock(run)) {
        MsgBox(QStringLiteral("结转帐目时发现原帐目中数据存在错误，请恢复原有帐目，并进行重整后再结转数据！"),
               forms::vbOKOnly | forms::vbExclamation, QStringLiteral("系统提示"));
        transaction.reset();
        newFile.close();
        currentFile.close();
        forms::Delay(0.1);
        ModPub::EndProcess(waitingPid);
        return CarryOverStatus::DataError;
    }

    // Phase 9: tax-group vouchers, later vouchers, balances, closing updates.
    if (!carry::CarryLaterVouchersAndBalances(run, groups)) {
        forms::Delay(0.1);
        transaction.reset();
        newFile.close();
        forms::Delay(0.1);
        ModPub::EndProcess(waitingPid);
        MsgBox(QStringLiteral("新建没有成功,如果您的帐目文件是V2.60以下版本下生成的,可能无法\n\r"
                              "使用此功能,也有可能数据库已被彻底损坏，请及时与澄屿公司联系!"),
               forms::vbOKOnly | forms::vbExclamation, QStringLiteral("系统提示"));
        return CarryOverStatus::Failed;
    }

    // Success: the new file is written as one; only then the message.
    transaction->commit();
    transaction.reset();
    newFile.close();
    try {
        // What is written stays written: a connection that will not close
        // quietly is no reason to report a failure.
        currentFile.close();
    } catch (const vb::Error &) {
    }
    if (request.beforeSuccess) request.beforeSuccess();
    forms::Delay(0.1);
    ModPub::EndProcess(waitingPid);
    MsgBox(QStringLiteral("新建或重建成功！在启动澄屿8800系统时可能提示帐目重整。请帐目重整后使用。"),
           forms::vbOKOnly | forms::vbInformation, QStringLiteral("系统提示"));
    return CarryOverStatus::Success;
}

}  // namespace Wizard
