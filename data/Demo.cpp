/*
 * Builds a demo accounts folder whose data come out the same on every run. A Generator draws
 * products, goods vouchers and money vouchers from one seeded random stream. Along the way it
 * tracks stock per warehouse and product as first-in-first-out lots, and keeps running receivable
 * and payable totals per customer. It then turns everything into an AccountsFixture whose rows
 * replace the template's in the main tables. writeDemo writes the template, the healthy set and
 * the system database, copies the healthy set and hands the copy to damage, which adds rows in one
 * transaction.
 */
#include "data/Demo.h"

#include "data/Fixture.h"
#include "platform/files/Files.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <set>

namespace data {

namespace {

const QString kHealthy = QStringLiteral("演示帐目.kvb");
const QString kDamaged = QStringLiteral("损坏帐目.kvb");
const QString kSystem = QStringLiteral("SysBase.mdb");
const QString kTemplate = QStringLiteral("Lxzm.new");

// Warehouse numbers; uniform(0, 2) indexes this array in makeGoodsVouchers, so adding a warehouse
// means widening that range too.
constexpr int kWarehouses[] = {10, 11, 12};
// Supplier numbers run 10001 to 10040 and customer numbers 10041 to 10140, so the two ranges meet
// without overlap and fixture lists each party once in T_IKH_S.
constexpr int kFirstSupplier = 10001, kSuppliers = 40;
constexpr int kFirstCustomer = 10041, kCustomers = 100;
constexpr int kFirstProduct = 10001, kProducts = 180;

vb::Variant t(const QString &s) { return vb::Variant(s); }
// Narrow literals are read as UTF-8 so the Chinese text in this file reaches the database
// unchanged.
vb::Variant t(const char *s) { return vb::Variant(QString::fromUtf8(s)); }
// money rounds to cents and cost to four decimals: 3.14159 gives 3.14 and 3.1416.
double money(double x) { return std::round(x * 100) / 100; }
double cost(double x) { return std::round(x * 10000) / 10000; }
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// One voucher line. For a purchase line, remaining is the quantity not yet taken by approved
// sales; a sale line always stores 0 there.
struct Line {
    int header;  // ID_ZD
    int product;
    double quantity, price, net, tax, remaining;
};

// A stock lot left by an approved purchase line, carrying that line's unit net cost and unit tax.
// The quantity left lives only in the line, so stock and the written T_SY value are one number.
struct Lot {
    size_t line;  // index into the lines
    double net, tax;
};

class Generator {
public:
    // The seed is fixed and every value comes from this one stream in call order, so reordering or
    // adding a draw anywhere changes all data drawn after it.
    explicit Generator(int vouchers) : vouchers_(vouchers), random_(8800) {}

    AccountsFixture build()
    {
        // Products come first because the voucher steps read basePrice_. fixture runs last because
        // the used flags it writes are collected by both voucher steps.
        makeProducts();
        makeGoodsVouchers();
        makeMoneyVouchers();
        return fixture();
    }

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    bool chance(double p) { return real(0, 1) < p; }

    void makeProducts()
    {
        static const char *kinds[] = {"电器", "五金", "文具", "日用品"};
        static const char *brands[] = {"澄屿", "华光", "东方", "长城"};
        static const char *units[] = {"台", "件", "盒", "包"};
        for (int i = 0; i < kProducts; ++i) {
            // k picks kind and unit together while the brand changes every four products, so i = 4
            // is the first product pairing the first kind with the second brand.
            const int k = i % 4;
            // Each product's base price is drawn once here; purchases vary it by up to five
            // percent either way and sales mark it up by 30 percent.
            basePrice_.push_back(money(real(5, 500)));
            products_ << Row{kFirstProduct + i, t(kinds[k]), t(QStringLiteral("%1商品%2").arg(QString::fromUtf8(kinds[k])).arg(i + 1)),
                             t(brands[(i / 4) % 4]), t(QStringLiteral("XH-%1").arg(100 + i)), t(units[k]), false};
        }
    }

    QDate dateOf(int index, int count) const
    {
        const QDate first(2023, 1, 2), last(2024, 6, 28);
        // Spreads vouchers evenly over the fixed span by integer arithmetic: index 0 gets the
        // first day, and with 3000 vouchers index 1500 lands halfway; several vouchers share a day
        // when count exceeds the span.
        return first.addDays(qint64(index) * first.daysTo(last) / count);
    }

    int64_t voucherNumber(int category, int warehouse)
    {
        // Serials count from 1 separately for each category and warehouse pair.
        const int serial = ++serials_[{category, warehouse}];
        // The third purchase (102) in warehouse 11 gets 1020000000 + 1100000 + 3 = 1021100003; the
        // serial keeps its own digits only while it stays below 100000.
        return int64_t(category) * 10000000 + int64_t(warehouse) * 100000 + serial;
    }

    void makeGoodsVouchers()
    {
        for (int v = 0; v < vouchers_; ++v) {
            const int id = v + 1;
            const QDate day = dateOf(v, vouchers_);
            const int warehouse = kWarehouses[uniform(0, 2)];
            const bool approved = chance(0.96);
            const double rate = chance(0.7) ? 17 : 13;

            // Stock on hand in the warehouse decides what may go out.
            std::vector<int> available;
            // Stock counts only lots from approved purchases, so vouchers stay purchases until at
            // least three products are on hand in the drawn warehouse.
            for (int p = 0; p < kProducts; ++p)
                if (stock(warehouse, p) > 0.5) available.push_back(p);
            const bool sale = available.size() >= 3 && chance(0.45);

            const int category = sale ? 201 : 102;
            const int customer = sale ? kFirstCustomer + uniform(0, kCustomers - 1) : kFirstSupplier + uniform(0, kSuppliers - 1);
            usedCustomers_.insert(customer);
            usedCategories_.insert(category);
            // Must hold one value per column of the T_ZZB_Z schema, in that order, because fixture
            // writes headers_ under that table's columnNames(); unapproved headers are written
            // too.
            headers_ << Row{id, sale ? 2 : 1, false, false, approved, t(iso(day)), customer, sale ? -1 : 1, category,
                            t("张三"), vb::Variant(voucherNumber(category, warehouse)), vb::Variant::null(), true, rate,
                            warehouse, false, t("李四"), vb::Variant::null(), vb::Variant::null(), vb::Variant::null()};

            std::set<int> chosen;
            // The set keeps products distinct; a sale needs at most three picks from at least
            // three stocked products, so the loop always ends.
            const int count = sale ? uniform(1, 3) : uniform(1, 4);
            while (int(chosen.size()) < count)
                chosen.insert(sale ? available[uniform(0, int(available.size()) - 1)] : uniform(0, kProducts - 1));
            // The set iterates in ascending order, so each voucher's lines are added by product
            // index.
            for (int p : chosen) sale ? addSaleLine(id, warehouse, p, approved, customer) : addPurchaseLine(id, warehouse, p, rate, approved, customer);
        }
    }

    double stock(int warehouse, int p) const
    {
        // A missing key means no approved purchase ever reached this warehouse and product.
        const auto it = lots_.find({warehouse, p});
        if (it == lots_.end()) return 0;
        double s = 0;
        // Sums remaining over the lots, so a lot emptied to zero but not yet popped adds nothing.
        for (const Lot &l : it->second) s += lines_[l.line].remaining;
        return s;
    }

    void addPurchaseLine(int id, int warehouse, int p, double rate, bool approved, int supplier)
    {
        const double quantity = uniform(10, 60);
        const double price = money(basePrice_[p] * real(0.95, 1.05));
        // Strips the tax from the tax-inclusive price: price 117 at rate 17 gives net 100 and tax
        // 17.
        const double net = cost(price / (1 + rate / 100));
        lines_.push_back(Line{id, p, quantity, price, net, cost(price - net), quantity});
        // Only approved purchases become lots and add to the supplier's payable; an unapproved
        // line keeps its quantity as remaining but no sale can draw from it.
        if (approved) {
            lots_[{warehouse, p}].push_back(Lot{lines_.size() - 1, net, cost(price - net)});
            payable_[supplier] += quantity * price;
        }
        usedProducts_.insert(p);
    }

    void addSaleLine(int id, int warehouse, int p, bool approved, int customer)
    {
        const double onHand = stock(warehouse, p);
        // The product was drawn from stock above 0.5, so quantity is positive and the per-unit
        // divisions below never divide by zero.
        const double quantity = std::min(onHand, double(uniform(1, 20)));
        const double price = money(basePrice_[p] * 1.3);
        double net = 0, tax = 0;
        auto &lots = lots_[{warehouse, p}];
        if (approved) {
            // First in, first out: the oldest lots give their quantity first.
            double left = quantity;
            // With lots holding 5 and 10 and a sale of 8, the first gives 5 and is popped and the
            // second gives 3 and keeps 7; net and tax add each take times that lot's unit values.
            while (left > 0 && !lots.empty()) {
                Line &in = lines_[lots.front().line];
                const double take = std::min(left, in.remaining);
                net += take * lots.front().net;
                tax += take * lots.front().tax;
                in.remaining -= take;
                left -= take;
                if (in.remaining <= 0) lots.pop_front();
            }
            // Receivable grows by the full quantity at the sale price, as payable does on the
            // purchase side.
            receivable_[customer] += quantity * price;
        } else if (!lots.empty()) {
            net = lots.front().net * quantity;
            tax = lots.front().tax * quantity;
        }
        // Unit cost and tax are the quantity-weighted averages over the lots used, rounded to four
        // decimals.
        lines_.push_back(Line{id, p, quantity, price, cost(net / quantity), cost(tax / quantity), 0});
        usedProducts_.insert(p);
    }

    void makeMoneyVouchers()
    {
        // One money voucher per five goods vouchers (integer division), dated over the same span
        // by their own index.
        const int count = vouchers_ / 5;
        for (int v = 0; v < count; ++v) {
            const bool receipt = chance(0.5);
            const int category = receipt ? 302 : 402;
            const int customer = receipt ? kFirstCustomer + uniform(0, kCustomers - 1) : kFirstSupplier + uniform(0, kSuppliers - 1);
            const double amount = money(real(100, 5000));
            const bool approved = chance(0.97);
            usedCategories_.insert(category);
            // Approved receipts lower what the customer owes and approved payments lower what is
            // owed the supplier, so a balance can go below zero.
            if (approved) (receipt ? receivable_ : payable_)[customer] -= amount;
            // The number is category times 1000000 plus the running index, so the first voucher,
            // when a receipt, gets 302000001. The row leaves out the table's first column, which
            // fixture drops from the column list.
            money_ << Row{vb::Variant(int64_t(category) * 1000000 + v + 1), approved, t(iso(dateOf(v, count))), customer,
                          receipt ? 2 : -2, category, t("张三"), t("李四"), amount, vb::Variant::null(), vb::Variant::null(),
                          chance(0.5) ? 50 : 51, vb::Variant::null()};
        }
    }

    AccountsFixture fixture()
    {
        AccountsFixture f;
        // Each rows call replaces the template's rows for that table with the demo's.
        f.rows(QStringLiteral("T_IZM_S"), {QStringLiteral("T_ZMMC"), QStringLiteral("T_DWMC"), QStringLiteral("T_ZMXLH")},
               {{t("演示帐目"), t("QEB8800LX"), t("1000018800")}});
        f.rows(QStringLiteral("T_SysBASE"), {QStringLiteral("T_BBH"), QStringLiteral("T_BZ")}, {{t("2.60"), t("演示数据")}});
        f.rows(QStringLiteral("T_SCK_S"), {QStringLiteral("I_CKBH"), QStringLiteral("T_CK")},
               {{10, t("主仓库")}, {11, t("二号仓库")}, {12, t("门市部")}});
        f.rows(QStringLiteral("T_IGXRY_S"), {QStringLiteral("I_RYBH"), QStringLiteral("T_XM")},
               {{1, t("张三")}, {2, t("李四")}, {3, t("王五")}});
        f.rows(QStringLiteral("T_MSLSZ_S"), {QStringLiteral("S_SL"), QStringLiteral("T_BZ")}, {{17.0, t("默认税率")}});

        QList<Row> categories;
        // The template's categories are kept, with index 5 (B_YY) set to whether any voucher used
        // that category.
        for (const TableRows &tr : templateRows()) {
            if (tr.table != QLatin1String("T_SFLPH_S")) continue;
            for (Row r : tr.rows) {
                r[5] = vb::Variant(usedCategories_.count(r[0].asLong()) > 0);
                categories << r;
            }
            f.rows(tr.table, tr.columns, categories);
        }

        // Customer 10000 from the template stays first and unused, ahead of every supplier and
        // customer, whose B_YY marks whether a voucher named them.
        QList<Row> customers{{10000, t("零散客户"), false}};
        for (int i = 0; i < kSuppliers; ++i)
            customers << Row{kFirstSupplier + i, t(QStringLiteral("供应商%1").arg(i + 1, 2, 10, QLatin1Char('0'))),
                             usedCustomers_.count(kFirstSupplier + i) > 0};
        for (int i = 0; i < kCustomers; ++i)
            customers << Row{kFirstCustomer + i, t(QStringLiteral("客户%1").arg(i + 1, 3, 10, QLatin1Char('0'))),
                             usedCustomers_.count(kFirstCustomer + i) > 0};
        f.rows(QStringLiteral("T_IKH_S"), {QStringLiteral("I_KHBH"), QStringLiteral("T_KHMC"), QStringLiteral("B_YY")}, customers);

        // Index 6 of each product row is B_YY, filled now that all vouchers are drawn.
        for (int p = 0; p < kProducts; ++p) products_[p][6] = vb::Variant(usedProducts_.count(p) > 0);
        f.rows(QStringLiteral("T_PCP_S"),
               {QStringLiteral("I_CPBH"), QStringLiteral("T_LB"), QStringLiteral("T_CP"), QStringLiteral("T_PP"),
                QStringLiteral("T_XH"), QStringLiteral("T_DW"), QStringLiteral("B_YY")},
               products_);

        f.rows(QStringLiteral("T_ZZB_Z"), accountsTable(QStringLiteral("T_ZZB_Z")).columnNames(), headers_);

        QList<Row> lines;
        // Each row follows the twelve columns listed below: remaining goes under T_SY, net and tax
        // under S_QSJJ and S_HSJJ, and the price is repeated for S_HSXJ and S_FZDJ.
        for (const Line &l : lines_)
            lines << Row{l.header, kFirstProduct + l.product, l.quantity, l.price, vb::Variant::null(), l.remaining, l.net,
                         l.tax, l.price, l.price, 0.0, 100.0};
        f.rows(QStringLiteral("T_ZMX_C"),
               {QStringLiteral("ID_ZD"), QStringLiteral("I_CPBH"), QStringLiteral("I_SL"), QStringLiteral("S_HSDJ"),
                QStringLiteral("T_BZ"), QStringLiteral("T_SY"), QStringLiteral("S_QSJJ"), QStringLiteral("S_HSJJ"),
                QStringLiteral("S_HSXJ"), QStringLiteral("S_FZDJ"), QStringLiteral("S_FZXJ"), QStringLiteral("S_ZK")},
               lines);

        QStringList moneyColumns = accountsTable(QStringLiteral("T_ZZJ_Z")).columnNames();
        moneyColumns.removeFirst();  // the key is numbered by the database
        f.rows(QStringLiteral("T_ZZJ_Z"), moneyColumns, money_);

        QList<Row> stockRows;
        // Stock rows come from the lots, so only pairs with an approved purchase can appear, and
        // sold-out pairs are left out.
        for (const auto &[key, lots] : lots_) {
            const double s = stock(key.first, key.second);
            if (s > 0) stockRows << Row{key.first, kFirstProduct + key.second, s};
        }
        f.rows(QStringLiteral("T_MKC_S"), {QStringLiteral("I_CKBH"), QStringLiteral("I_CPBH"), QStringLiteral("I_KCSL")}, stockRows);

        // Any party on either side gets one balance row; operator[] yields 0 for the side it never
        // touched.
        std::set<int> withBalance;
        for (const auto &[c, x] : receivable_) withBalance.insert(c);
        for (const auto &[c, x] : payable_) withBalance.insert(c);
        QList<Row> balances;
        for (int c : withBalance)
            balances << Row{c, money(receivable_[c]), money(payable_[c])};
        f.rows(QStringLiteral("T_MJE_S"), {QStringLiteral("I_KHBH"), QStringLiteral("I_KHJE"), QStringLiteral("I_KHJF")}, balances);
        return f;
    }

    int vouchers_;
    std::mt19937 random_;
    std::vector<double> basePrice_;
    QList<Row> products_, headers_, money_;
    std::vector<Line> lines_;
    std::map<std::pair<int, int>, std::deque<Lot>> lots_;  // (warehouse, product index)
    std::map<std::pair<int, int>, int> serials_;           // (category, warehouse)
    std::map<int, double> receivable_, payable_;
    std::set<int> usedCustomers_, usedProducts_, usedCategories_;
};

// Rows that the repair's range and format filters leave behind, in each of
// the five main tables, and nothing that its later checks would stop at.
void damage(const QString &path)
{
    // Every statement runs in one transaction that is committed before the file is closed. The
    // script adds 2 customers, 1 product, 3 voucher headers, 5 voucher lines and 2 money vouchers.
    auto db = jet::Database::open(path, jet::Database::Mode::ReadWrite);
    jet::Transaction transaction(db);
    db->executeScript(QStringLiteral(R"(
UPDATE T_IZM_S SET T_ZMMC = '演示帐目（已损坏）';
INSERT INTO T_IKH_S (I_KHBH, T_KHMC, B_YY) VALUES (9999, '编号过小的客户', 0), (100000, '编号过大的客户', 0);
INSERT INTO T_PCP_S (I_CPBH, T_LB, T_CP, T_PP, T_XH, T_DW, B_YY) VALUES (100001, '电器', '编号过大的商品', '澄屿', 'XH-X', '台', 0);
INSERT INTO T_ZZB_Z (ID_ZD, I_PJLB, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, I_PH, B_HS, S_SL, T_CKBH, T_GXY)
VALUES (900001, 1, -1, '2024-06-28', 10001, 1, 102, '张三', 1029900001, -1, 17, 100, '李四'),
       (900002, 1, -1, '2024-06-28', 10001, 1, 102, '张三', 1029900002, -1, 99, 10, '李四'),
       (900003, 1, -1, '2024-06-28', 10001, 1, 102, '张三', 10299000003, -1, 17, 10, '李四');
INSERT INTO T_ZMX_C (ID_ZD, I_CPBH, I_SL, S_HSDJ, T_SY, S_QSJJ, S_HSJJ, S_HSXJ, S_FZDJ, S_ZK)
VALUES (900001, 10001, 5, 11.7, 5, 10, 1.7, 11.7, 11.7, 100),
       (900001, 10002, 5, 11.7, 5, 10, 1.7, 11.7, 11.7, 100),
       (900003, 10003, 5, 11.7, 5, 10, 1.7, 11.7, 11.7, 100),
       (1, 10004, 1, 11.7, 1, 10, 1.7, 11.7, 11.7, 201),
       (1, 9999, 1, 11.7, 1, 10, 1.7, 11.7, 11.7, 100);
INSERT INTO T_ZZJ_Z (I_PH, B_HD, D_RQ, I_KHBH, I_ZL, I_FLBH, T_JSR, T_FZR, S_JE, I_KXBH)
VALUES (30200001, -1, '2024-06-28', 10041, 2, 302, '张三', '李四', 100, 50),
       (302999999, -1, '2024-06-28', 10041, 1, 302, '张三', '李四', 100, 50);
)"));
    transaction.commit();
    db->close();
}

}  // namespace

// These counts equal the rows damage inserts per table, so the two must change together.
QList<int> demoDroppedRows() { return {2, 1, 3, 5, 2}; }

DemoFolder writeDemo(const QString &folder, int vouchers)
{
    DemoFolder demo;
    const QDir root(folder);
    // Paths are cleaned and given a trailing slash so file names can be appended directly.
    demo.accounts = QDir::cleanPath(root.absoluteFilePath(QStringLiteral("accounts"))) + QLatin1Char('/');
    demo.backups = QDir::cleanPath(root.absoluteFilePath(QStringLiteral("backup"))) + QLatin1Char('/');
    demo.healthy = kHealthy;
    demo.damaged = kDamaged;
    demo.systemDatabase = kSystem;
    QDir().mkpath(demo.accounts);
    QDir().mkpath(demo.backups);

    // Only the four files written here are removed first; the database writers open with CreateNew
    // and need the file absent.
    for (const QString &name : {kTemplate, kSystem, kHealthy, kDamaged})
        if (QFileInfo::exists(demo.accounts + name)) files::deleteFile(demo.accounts + name);

    writeTemplate(demo.accounts + kTemplate);
    Generator(vouchers).build().write(demo.accounts + kHealthy);
    writeSystemDatabase(demo.accounts + kSystem, kHealthy, QStringLiteral("演示帐目"));
    // The damaged copy is made from the finished healthy file, so it holds all generated data plus
    // the rows damage adds.
    files::copyFile(demo.accounts + kHealthy, demo.accounts + kDamaged);
    damage(demo.accounts + kDamaged);
    return demo;
}

}  // namespace data
