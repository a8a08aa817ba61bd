// The first-in-first-out carry of the stock that was on hand at the carry-over
// date D but that outgoing vouchers after D consumed. The current file's
// remaining quantities T_SY already reflect those later vouchers, so the
// unconsumed stock that the tax-group vouchers carry misses this part; here
// each outgoing line after D that drew on the old stock gets an opening line
// of the same quantity and cost, and the line at which the old stock runs out
// is split, its later share costed from the incoming lines after D.
//
// The outgoing and incoming lines after D are read in one pass each, ordered
// by warehouse, product and voucher, beside the stock query's rows in the
// same order, so the cost grows with the number of lines, not with lines
// times products. The new file's group vouchers and which of them already
// hold a product are read once and then kept as the step adds to them.
#include "account_services/wizard/CarryOverSteps.h"

#include "platform/forms/Delay.h"
#include "platform/jet/Database.h"
#include "platform/vb/Conversions.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace Wizard::carry {

namespace {

// A warehouse and product as the ordered queries give them.
struct StockKey {
    double warehouse = 0;
    double product = 0;
    auto operator<=>(const StockKey &) const = default;
};

struct LaterLine {
    vb::Variant I_CPBH, I_SL, S_QSJJ, S_HSJJ;
};

// The lines after D of one direction (outgoing or incoming), read in order of
// warehouse, product and voucher; lines(key) hands over those of one
// warehouse and product, the keys asked for rising.
class LaterLines {
public:
    LaterLines(jet::Database &db, int32_t direction, const QString &isoDate)
        : st_(db.shared_from_this(), QStringLiteral(R"(
SELECT z.T_CKBH, m.I_CPBH, m.I_SL, m.S_QSJJ, m.S_HSJJ
FROM cur.T_ZZB_Z z INNER JOIN cur.T_ZMX_C m ON z.ID_ZD = m.ID_ZD
WHERE z.I_ZL = ?1 AND z.D_RQ > ?2 AND z.B_HD = -1 AND z.T_CKBH IS NOT NULL AND m.I_CPBH IS NOT NULL
ORDER BY z.T_CKBH, m.I_CPBH, m.ID_ZD, m.rowid)"))
    {
        st_.bind({direction, isoDate});
        advance();
    }

    std::vector<LaterLine> lines(const StockKey &key)
    {
        std::vector<LaterLine> out;
        while (has_ && current_ < key) advance();
        while (has_ && current_ == key) {
            out.push_back({st_.value(1), st_.value(2), st_.value(3), st_.value(4)});
            advance();
        }
        return out;
    }

private:
    void advance()
    {
        has_ = st_.step();
        if (has_) current_ = {vb::CDbl(st_.value(0)), vb::CDbl(st_.value(1))};
    }

    jet::Statement st_;
    bool has_ = false;
    StockKey current_;
};

// A group of opening vouchers: a warehouse with taxed vouchers of one rate, or
// with untaxed vouchers of any rate.
struct GroupKey {
    double warehouse = 0;
    bool taxed = false;
    double rate = 0;  // 0 for the untaxed group
    auto operator<=>(const GroupKey &) const = default;
};

// The new file's vouchers by group, in key order, and the last voucher of
// each group that holds a line of a product.
class OpeningVouchers {
public:
    explicit OpeningVouchers(jet::Database &db)
    {
        jet::Statement vouchers(db.shared_from_this(),
                                QStringLiteral("SELECT ID_ZD, T_CKBH, B_HS, S_SL FROM main.T_ZZB_Z "
                                               "WHERE ID_ZD IS NOT NULL AND T_CKBH IS NOT NULL ORDER BY ID_ZD"));
        while (vouchers.step())
            if (const auto group = groupOf(vouchers.value(1), vouchers.value(2), vouchers.value(3)))
                groups_[*group].push_back(wholeNumber(vouchers.value(0)));
        jet::Statement holders(db.shared_from_this(), QStringLiteral(R"(
SELECT z.T_CKBH, z.B_HS, z.S_SL, m.I_CPBH, Max(z.ID_ZD)
FROM main.T_ZZB_Z z INNER JOIN main.T_ZMX_C m ON z.ID_ZD = m.ID_ZD
WHERE z.T_CKBH IS NOT NULL AND m.I_CPBH IS NOT NULL
GROUP BY z.T_CKBH, z.B_HS, z.S_SL, m.I_CPBH)"));
        while (holders.step())
            if (const auto group = groupOf(holders.value(0), holders.value(1), holders.value(2))) {
                int64_t &last = lastHolder_[{*group, vb::CDbl(holders.value(3))}];
                last = std::max(last, wholeNumber(holders.value(4)));
            }
    }

    // The voucher that the next line of `product` goes on: the first of the
    // group after the last one holding the product; 0 when there is none.
    int64_t voucherFor(const GroupKey &group, double product) const
    {
        const auto g = groups_.find(group);
        if (g == groups_.end() || g->second.empty()) return 0;
        const auto h = lastHolder_.find({group, product});
        if (h == lastHolder_.end()) return g->second.front();
        const auto next = std::upper_bound(g->second.begin(), g->second.end(), h->second);
        return next == g->second.end() ? 0 : *next;
    }

    void addVoucher(const GroupKey &group, int64_t id) { groups_[group].push_back(id); }
    void addLine(const GroupKey &group, double product, int64_t id)
    {
        int64_t &last = lastHolder_[{group, product}];
        last = std::max(last, id);
    }

private:
    // The group a voucher of the file belongs to; none when its tax flag is
    // neither yes nor no, or its rate is missing on a taxed voucher.
    static std::optional<GroupKey> groupOf(const vb::Variant &warehouse, const vb::Variant &taxFlag,
                                           const vb::Variant &rate)
    {
        if (taxFlag.isNull()) return std::nullopt;
        const double flag = vb::CDbl(taxFlag);
        if (flag == 0) return GroupKey{vb::CDbl(warehouse), false, 0};
        if (flag != -1 || rate.isNull()) return std::nullopt;
        return GroupKey{vb::CDbl(warehouse), true, vb::CDbl(rate)};
    }

    std::map<GroupKey, std::vector<int64_t>> groups_;
    std::map<std::pair<GroupKey, double>, int64_t> lastHolder_;
};

}  // namespace

bool CarryForwardFifoStock(Run &run)
{
    jet::Database &db = *run.newFile.database();
    const double t = run.threshold;

    jet::Statement stock(db.shared_from_this(), QStringLiteral(R"(
SELECT z.T_CKBH, m.I_CPBH, Sum(m.I_SL * z.I_ZL - m.T_SY) AS SL
FROM cur.T_ZZB_Z z INNER JOIN cur.T_ZMX_C m ON z.ID_ZD = m.ID_ZD
WHERE z.D_RQ <= ?1 AND z.B_HD = -1
GROUP BY z.T_CKBH, m.I_CPBH
HAVING Sum(m.I_SL * z.I_ZL - m.T_SY) > ?2
ORDER BY z.T_CKBH, m.I_CPBH)"));
    stock.bind({run.isoDate, t});
    if (!stock.step()) return true;

    LaterLines outgoing(db, -1, run.isoDate);
    std::optional<LaterLines> incoming;  // read when the first line is split
    OpeningVouchers vouchers(db);

    jet::Statement addVoucher(db.shared_from_this(), QStringLiteral(R"(
INSERT INTO main.T_ZZB_Z (ID_ZD, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_BZ, B_HS, S_SL, B_PHQ, T_GXY, T_CKBH, I_PH)
VALUES (?1, -1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, 0, ?5, ?9, ?10))"));
    jet::Statement addLine(db.shared_from_this(), QStringLiteral(R"(
INSERT INTO main.T_ZMX_C (ID_ZD, I_CPBH, I_SL, S_QSJJ, S_HSJJ, S_HSDJ, S_FZDJ, S_ZK, T_BZ, T_SY)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, 100, NULL, 0))"));

    do {
        const vb::Variant warehouseValue = stock.value(0), productValue = stock.value(1);
        double carried = vb::CDbl(stock.value(2));
        if (warehouseValue.isNull() || productValue.isNull()) return false;  // no outgoing line can match
        const StockKey key{vb::CDbl(warehouseValue), vb::CDbl(productValue)};
        const std::vector<LaterLine> out = outgoing.lines(key);
        if (out.empty()) return false;
        std::optional<std::vector<LaterIncomingLine>> later;  // read when a line is split

        for (size_t next = 0; carried >= t; ++next) {
            if (next == out.size()) return false;  // the old stock outlasts its consumers
            const LaterLine &line = out[next];
            const double qty = vb::CDbl(line.I_SL);
            const double lineCost = vb::CDbl(line.S_QSJJ);
            const double lineTax = vb::CDbl(line.S_HSJJ);
            const float rate = LineTaxRate(line.S_QSJJ, line.S_HSJJ);
            const bool taxed = rate != 0;
            const GroupKey group{key.warehouse, taxed, taxed ? double(rate) : 0.0};
            const double product = vb::CDbl(line.I_CPBH);

            int64_t voucher = vouchers.voucherFor(group, product);
            if (voucher == 0) {
                const int64_t warehouse = wholeNumber(warehouseValue);
                const int64_t number = NextOpeningStockNumber(run.newFile, run.currentFile, warehouse);
                voucher = run.nextGoodsKey++;
                addVoucher.reset();
                addVoucher.bind({voucher, run.isoDate, kOpeningCustomer, kOpeningCategory, kOperator, kOpeningNote,
                                 taxed, taxed ? rate : run.defaultTaxRate, warehouse, number});
                addVoucher.step();
                vouchers.addVoucher(group, voucher);
                forms::DoEvents();
            }

            double lineQty = qty, unitCost = lineCost, unitTax = lineTax;
            if (carried - qty < -t) {
                if (!later) {
                    if (!incoming) incoming.emplace(db, 1, run.isoDate);
                    later.emplace();
                    for (const LaterLine &in : incoming->lines(key)) later->push_back({in.I_SL, in.S_QSJJ, in.S_HSJJ});
                }
                const auto split = CostOfSplitLine(qty, lineCost, lineTax, carried, *later, t);
                if (!split) return false;  // the later stock has no incoming lines to come from
                lineQty = carried;
                unitCost = split->S_QSJJ;
                unitTax = split->S_HSJJ;
            }
            addLine.reset();
            addLine.bind({voucher, line.I_CPBH, lineQty, unitCost, unitTax, unitCost + unitTax});
            addLine.step();
            vouchers.addLine(group, product, voucher);
            forms::DoEvents();

            carried -= qty;
        }
    } while (stock.step());
    return true;
}

}  // namespace Wizard::carry
