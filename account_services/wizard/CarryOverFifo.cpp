// The first-in-first-out carry of the stock that was on hand at the carry-over
// date D but that outgoing vouchers after D consumed. The current file's
// remaining quantities T_SY already reflect those later vouchers, so the
// unconsumed stock that the tax-group vouchers carry misses this part; here
// each outgoing line after D that drew on the old stock gets an opening line
// of the same quantity and cost, and the line at which the old stock runs out
// is split, its later share costed from the incoming lines after D.
//
// The outgoing and incoming lines after D are read in one pass each into
// plain records, ordered by warehouse, product and voucher, and walked beside
// the stock rows in the same order, so the cost grows with the number of
// lines, not with lines times products. The new file's group vouchers and which of them already
// hold a product are read once and then kept as the step adds to them.
#include "account_services/wizard/CarryOverSteps.h"

#include "platform/forms/Delay.h"
#include "platform/jet/Database.h"
#include "platform/vb/Conversions.h"

#include <algorithm>
#include <deque>
#include <map>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Wizard::carry {

namespace {

// A warehouse and product as the lines give them.
struct StockKey {
    double warehouse = 0;
    double product = 0;
    auto operator<=>(const StockKey &) const = default;
};

// A number of a line as the file holds it: whole, decimal, missing (Null), or
// a text or binary value that the language converts only when it is used. The
// rare text or binary value is kept by the reader that read it, so that the
// record stays small: the lines are many, and they are sorted.
class LineNumber {
public:
    static LineNumber read(const jet::Statement &st, int column, std::deque<vb::Variant> &others)
    {
        LineNumber n;
        switch (st.storage(column)) {
        case jet::Statement::Storage::Null: n.kind_ = Kind::Null; break;
        case jet::Statement::Storage::Integer:
            n.kind_ = Kind::Whole;
            n.whole_ = st.wholeValue(column);
            break;
        case jet::Statement::Storage::Real:
            n.kind_ = Kind::Real;
            n.real_ = st.realValue(column);
            break;
        default:
            n.kind_ = Kind::Other;
            n.other_ = &others.emplace_back(st.value(column));
        }
        return n;
    }

    // As CDbl reads the field's value: Null raises "invalid use of Null".
    double number() const
    {
        switch (kind_) {
        case Kind::Whole: return double(whole_);
        case Kind::Real: return real_;
        case Kind::Null: return vb::CDbl(vb::Variant::null());
        case Kind::Other: break;
        }
        return vb::CDbl(*other_);
    }

    // The value a field would hold, for writing it on.
    vb::Variant variant() const
    {
        switch (kind_) {
        case Kind::Null: return vb::Variant::null();
        case Kind::Whole:
            if (whole_ >= std::numeric_limits<int32_t>::min() && whole_ <= std::numeric_limits<int32_t>::max())
                return vb::Variant(static_cast<int32_t>(whole_));
            return vb::Variant(static_cast<int64_t>(whole_));
        case Kind::Real: return vb::Variant(real_);
        case Kind::Other: break;
        }
        return *other_;
    }

private:
    enum class Kind : uint8_t { Null, Whole, Real, Other };
    Kind kind_ = Kind::Null;
    union {
        int64_t whole_ = 0;
        double real_;
        const vb::Variant *other_;
    };
};

// A line of an approved voucher dated after D, as the walk uses it.
struct LaterLine {
    StockKey key;
    LineNumber I_CPBH, I_SL, S_QSJJ, S_HSJJ;
};

// The lines after D of one direction (outgoing or incoming), read once into
// plain records in voucher order and grouped by warehouse and product here,
// not by the engine; lines(key) hands over those of one warehouse and
// product, the keys asked for rising.
class LaterLines {
public:
    LaterLines(jet::Database &db, int32_t direction, const QString &isoDate)
    {
        // The vouchers lead, so that only the lines of vouchers after D are
        // read, each found through the voucher key's index; that index holds
        // a voucher's lines in the file's order, so the lines come in voucher
        // order without a sort.
        jet::Statement st(db.shared_from_this(), QStringLiteral(R"(
SELECT z.T_CKBH, m.I_CPBH, m.I_SL, m.S_QSJJ, m.S_HSJJ
FROM cur.T_ZZB_Z z CROSS JOIN cur.T_ZMX_C m ON z.ID_ZD = m.ID_ZD
WHERE z.I_ZL = ?1 AND +z.D_RQ > ?2 AND z.B_HD = -1 AND z.T_CKBH IS NOT NULL AND m.I_CPBH IS NOT NULL
ORDER BY z.ID_ZD, m.rowid)"));
        st.bind({direction, isoDate});
        while (st.step()) {
            LaterLine &line = lines_.emplace_back();
            line.key = {LineNumber::read(st, 0, others_).number(), 0};
            line.I_CPBH = LineNumber::read(st, 1, others_);
            line.key.product = line.I_CPBH.number();
            line.I_SL = LineNumber::read(st, 2, others_);
            line.S_QSJJ = LineNumber::read(st, 3, others_);
            line.S_HSJJ = LineNumber::read(st, 4, others_);
        }
        // Kept in voucher order within each warehouse and product.
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const LaterLine &a, const LaterLine &b) { return a.key < b.key; });
    }

    // The lines of one warehouse and product, in voucher order.
    std::span<const LaterLine> lines(const StockKey &key)
    {
        while (next_ < lines_.size() && lines_[next_].key < key) ++next_;
        const size_t first = next_;
        while (next_ < lines_.size() && lines_[next_].key == key) ++next_;
        return {lines_.data() + first, next_ - first};
    }

private:
    std::deque<vb::Variant> others_;  // the text and binary numbers of the lines
    std::vector<LaterLine> lines_;
    size_t next_ = 0;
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

void RepaintPacer::operator()()
{
    if (since_.isValid() && since_.elapsed() < 50) return;
    forms::DoEvents();
    since_.start();
}

std::vector<StockAtDate> ReadStockAtDate(Run &run)
{
    jet::Database &db = *run.newFile.database();
    jet::Statement st(db.shared_from_this(), QStringLiteral(R"(
SELECT z.T_CKBH, m.I_CPBH, Sum(m.I_SL * z.I_ZL) AS Q, Sum(m.I_SL * z.I_ZL - m.T_SY) AS SL
FROM cur.T_ZZB_Z z INNER JOIN cur.T_ZMX_C m ON z.ID_ZD = m.ID_ZD
WHERE +z.D_RQ <= ?1 AND z.B_HD = -1
GROUP BY z.T_CKBH, m.I_CPBH
ORDER BY z.T_CKBH, m.I_CPBH)"));
    st.bind({run.isoDate});
    std::vector<StockAtDate> rows;
    while (st.step()) rows.push_back({st.value(0), st.value(1), st.value(2), st.value(3)});
    return rows;
}

bool CarryForwardFifoStock(Run &run)
{
    jet::Database &db = *run.newFile.database();
    const double t = run.threshold;

    // The warehouses and products whose stock at D later lines consumed
    // beyond the tolerance.
    std::vector<const StockAtDate *> carriedRows;
    for (const StockAtDate &row : run.stock) {
        const vb::Variant &sl = row.consumedLater;
        if (sl.isNull()) continue;
        const bool over = sl.type() == vb::VarType::Double ? sl.asDouble() > t : vb::CDbl(sl) > t;
        if (over) carriedRows.push_back(&row);
    }
    if (carriedRows.empty()) return true;

    LaterLines outgoing(db, -1, run.isoDate);
    std::optional<LaterLines> incoming;  // read when the first line is split
    OpeningVouchers vouchers(db);

    jet::Statement addVoucher(db.shared_from_this(), QStringLiteral(R"(
INSERT INTO main.T_ZZB_Z (ID_ZD, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_BZ, B_HS, S_SL, B_PHQ, T_GXY, T_CKBH, I_PH)
VALUES (?1, -1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, 0, ?5, ?9, ?10))"));
    jet::Statement addLine(db.shared_from_this(), QStringLiteral(R"(
INSERT INTO main.T_ZMX_C (ID_ZD, I_CPBH, I_SL, S_QSJJ, S_HSJJ, S_HSDJ, S_FZDJ, S_ZK, T_BZ, T_SY)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, 100, NULL, 0))"));

    for (const StockAtDate *row : carriedRows) {
        const vb::Variant &warehouseValue = row->warehouse, &productValue = row->product;
        double carried = vb::CDbl(row->consumedLater);
        if (warehouseValue.isNull() || productValue.isNull()) return false;  // no outgoing line can match
        const StockKey key{vb::CDbl(warehouseValue), vb::CDbl(productValue)};
        const std::span<const LaterLine> out = outgoing.lines(key);
        if (out.empty()) return false;
        std::optional<std::vector<LaterIncomingLine>> later;  // read when a line is split

        for (size_t next = 0; carried >= t; ++next) {
            if (next == out.size()) return false;  // the old stock outlasts its consumers
            const LaterLine &line = out[next];
            const double qty = line.I_SL.number();
            const double lineCost = line.S_QSJJ.number();
            const double lineTax = line.S_HSJJ.number();
            const float rate = LineTaxRate(vb::Variant(lineCost), vb::Variant(lineTax));
            const bool taxed = rate != 0;
            const GroupKey group{key.warehouse, taxed, taxed ? double(rate) : 0.0};
            const double product = key.product;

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
                run.repaint();
            }

            double lineQty = qty, unitCost = lineCost, unitTax = lineTax;
            if (carried - qty < -t) {
                if (!later) {
                    if (!incoming) incoming.emplace(db, 1, run.isoDate);
                    later.emplace();
                    for (const LaterLine &in : incoming->lines(key))
                        later->push_back({in.I_SL.variant(), in.S_QSJJ.variant(), in.S_HSJJ.variant()});
                }
                const auto split = CostOfSplitLine(qty, lineCost, lineTax, carried, *later, t);
                if (!split) return false;  // the later stock has no incoming lines to come from
                lineQty = carried;
                unitCost = split->S_QSJJ;
                unitTax = split->S_HSJJ;
            }
            addLine.reset();
            addLine.bind({voucher, line.I_CPBH.variant(), lineQty, unitCost, unitTax, unitCost + unitTax});
            addLine.step();
            vouchers.addLine(group, product, voucher);
            run.repaint();

            carried -= qty;
        }
    }
    return true;
}

}  // namespace Wizard::carry
