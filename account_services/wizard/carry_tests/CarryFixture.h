#pragma once
// What the carry-over tests share: an installation in a temporary folder
// (program folder with the workgroup file, accounts folder), a current
// accounts file built from vouchers written in the test, the new file as the
// wizard's preparation leaves it (a copy of the current file with its voucher
// tables emptied and the options row written), the scripted message service,
// a fixed "today", and readers of the new file's tables.
#include "account_services/services/AccountContext.h"
#include "account_services/services/ContextFolders.h"
#include "account_services/wizard/CarryOver.h"
#include "data/Fixture.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workgroup.h"
#include "platform/testing/TestFiles.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace carrytest {

using data::Row;
using vb::Variant;

// The vouchers of a current file, written in the test.
struct Book {
    QList<Row> headers, lines, money, stock, balances;
    QList<Row> products = {{1001, "五金", "螺丝", "M3", -1},  {1002, "五金", "螺母", "M4", -1},
                           {1003, "五金", "垫片", "M5", -1},  {1004, "电料", "开关", "K1", -1},
                           {1005, "电料", "插座", "C2", -1},  {2001, "工具", "扳手", "B8", -1}};
    QList<Row> customers = {{10000, "零散客户", -1}, {20001, "甲公司", -1}, {20002, "乙公司", -1},
                            {20003, "丙公司", -1},   {20004, "丁公司", -1}, {20005, "戊公司", -1}};
    int64_t nextId = 1;
    int64_t nextNumber = 500000000;

    // A goods voucher; returns its key. Incoming vouchers are category 102,
    // outgoing 201 unless named.
    int64_t voucher(const QString &date, int direction, int warehouse, int customer = 10000, bool approved = true,
                    bool taxed = true, double rate = 17, int category = 0, int64_t number = 0, int64_t id = 0)
    {
        const int64_t key = id ? id : nextId;
        nextId = std::max(nextId, key + 1);
        if (!category) category = direction > 0 ? 102 : 201;
        headers << Row{key, 1, 0, 0, approved ? -1 : 0, date, customer, direction, category, "张三",
                       number ? number : nextNumber++, "备注", taxed ? -1 : 0, rate, warehouse, 0, "李四"};
        return key;
    }
    // A line: quantity, unit cost without tax, its tax part, the quantity not
    // yet consumed, and the sales price.
    void line(int64_t voucher, int product, double qty, double cost, double tax, double remaining,
              double salesPrice = 0)
    {
        lines << Row{voucher, product, qty, cost + tax, Variant::null(), remaining, cost, tax, salesPrice,
                     cost + tax, 0.0, 100.0};
    }
    void moneyVoucher(const QString &date, int customer, int direction, int category, double amount,
                      bool approved = true, int64_t number = 0)
    {
        money << Row{number ? number : nextNumber++, approved ? -1 : 0, date, customer, direction, category,
                     "张三", "王五", amount, Variant::null(), Variant::null(), 50, Variant::null()};
    }

    data::AccountsFixture fixture() const
    {
        data::AccountsFixture f;
        f.rows("T_PCP_S", {"I_CPBH", "T_LB", "T_CP", "T_XH", "B_YY"}, products);
        f.rows("T_IKH_S", {"I_KHBH", "T_KHMC", "B_YY"}, customers);
        f.addRows("T_SCK_S", {"I_CKBH", "T_CK"}, {{20, "分仓库"}});
        f.rows("T_ZZB_Z",
               {"ID_ZD", "I_PJLB", "B_DD", "B_GJ", "B_HD", "D_RQ", "I_KHBH", "I_ZL", "I_FLBH", "T_JSR", "I_PH", "T_BZ",
                "B_HS", "S_SL", "T_CKBH", "B_PHQ", "T_GXY"},
               headers);
        f.rows("T_ZMX_C",
               {"ID_ZD", "I_CPBH", "I_SL", "S_HSDJ", "T_BZ", "T_SY", "S_QSJJ", "S_HSJJ", "S_HSXJ", "S_FZDJ", "S_FZXJ",
                "S_ZK"},
               lines);
        f.rows("T_ZZJ_Z",
               {"I_PH", "B_HD", "D_RQ", "I_KHBH", "I_ZL", "I_FLBH", "T_JSR", "T_FZR", "S_JE", "T_HPH", "T_BZ", "I_KXBH",
                "T_ZPH"},
               money);
        f.rows("T_MKC_S", {"I_CKBH", "I_CPBH", "I_KCSL"}, stock);
        f.rows("T_MJE_S", {"I_KHBH", "I_KHJE", "I_KHJF"}, balances);
        f.rows("T_MSLSZ_S", {"S_SL"}, {{17.0}});
        return f;
    }
};

// The first-in-first-out scenario: product 1001 consumed partly before and
// partly after D, its second later line split and costed from a later
// incoming line; product 1005 consumed entirely after D; three tax groups in
// warehouse 10 (17 %, 13 %, untaxed) and one in warehouse 20, which already
// has an opening voucher numbered 1012000007; unapproved vouchers before and
// after D.
inline Book fifoBook()
{
    Book b;
    const int64_t v1 = b.voucher("2024-01-10", 1, 10, 20002);
    b.line(v1, 1001, 10, 10, 1.7, 0);
    b.line(v1, 1002, 8, 5, 0.85, 8);
    b.line(v1, 1005, 4, 3, 0.51, 0);
    const int64_t v2 = b.voucher("2024-03-01", -1, 10, 20001);
    b.line(v2, 1001, 4, 10, 1.7, 0, 15);
    const int64_t v6 = b.voucher("2024-02-01", 1, 10, 10000, true, false, 0);
    b.line(v6, 1003, 5, 4, 0, 5);
    const int64_t v7 = b.voucher("2024-02-02", 1, 10, 10000, true, true, 13);
    b.line(v7, 1004, 2, 10, 1.3, 2);
    const int64_t w20 = b.voucher("2024-01-05", 1, 20, 10000, true, true, 17, 101, 1012000007);
    b.line(w20, 2001, 3, 20, 3.4, 3);
    const int64_t v8 = b.voucher("2024-04-01", 1, 10, 20005, false);  // unapproved before D: ignored
    b.line(v8, 1003, 100, 1, 0.17, 100);
    const int64_t v3 = b.voucher("2024-07-05", -1, 10, 20001);
    b.line(v3, 1001, 3, 10, 1.7, 0, 15);
    b.line(v3, 1005, 4, 3, 0.51, 0, 5);
    const int64_t v4 = b.voucher("2024-07-10", 1, 10, 20002);
    b.line(v4, 1001, 5, 12, 2.04, 2);
    const int64_t v5 = b.voucher("2024-07-20", -1, 10, 20001);
    b.line(v5, 1001, 6, 11, 1.87, 0, 15);
    // Unapproved after D, with the highest key: copied as it is.
    const int64_t v9 = b.voucher("2024-08-01", -1, 10, 20003, false, true, 17, 0, 0, 40);
    b.line(v9, 1002, 1, 5, 0.85, 0, 7);
    b.stock = {{10, 1001, 2.0}, {10, 1002, 8.0}, {10, 1003, 5.0}, {10, 1004, 2.0}, {20, 2001, 3.0}, {10, 1005, 0.0}};
    return b;
}

// The money scenario: balances at D of both signs and exactly zero, a
// customer with money vouchers only, unapproved and later money vouchers;
// beside them tax groups that get an empty voucher and none at all.
inline Book moneyBook()
{
    Book b;
    const int64_t v1 = b.voucher("2024-01-01", 1, 10, 10000, true, true, 17, 101, 1011000009);
    b.line(v1, 1001, 5, 10, 1.7, 3);
    const int64_t v2 = b.voucher("2024-02-01", -1, 10, 20001);
    b.line(v2, 1001, 2, 10, 1.7, 0, 30);
    const int64_t v3 = b.voucher("2024-02-10", 1, 10, 20002);
    b.line(v3, 1002, 4, 10, 1.7, 4);
    // A tax group whose remaining lines all lie after D: its voucher comes
    // without lines, as warehouse 10 holds other stock at D.
    const int64_t v4 = b.voucher("2024-08-05", 1, 10, 20002, true, true, 6);
    b.line(v4, 1003, 1, 10, 0.6, 1);
    // A warehouse without a stock row: no voucher, and its lines go nowhere.
    const int64_t v5 = b.voucher("2024-03-01", 1, 20, 10000, true, true, 17, 101, 1012000001);
    b.line(v5, 2001, 2, 20, 3.4, 2);
    b.moneyVoucher("2024-03-01", 20001, 2, 302, 20);
    b.moneyVoucher("2024-04-01", 20001, 2, 302, 1000, false);  // unapproved: no balance
    b.moneyVoucher("2024-03-05", 20002, -2, 402, 6.8);
    b.moneyVoucher("2024-01-01", 20003, 2, 301, -25, true, 301000004);
    b.moneyVoucher("2024-02-01", 20003, 2, 302, 25);
    b.moneyVoucher("2024-05-01", 20004, 2, 302, 15);
    b.moneyVoucher("2024-08-01", 20001, 2, 302, 5, true, 302000077);  // after D: copied
    b.stock = {{10, 1001, 3.0}, {10, 1002, 4.0}, {10, 1003, 0.005}};
    b.balances = {{20001, 40.0, 0.0}, {20002, 0.0, 40.0}, {20003, 0.0, 0.0}, {20004, -15.0, 0.0},
                  {20005, 0.004, 0.005}};
    return b;
}

class CarryOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        program = dir_.filePath(QStringLiteral("program")) + QLatin1Char('/');
        accounts = dir_.filePath(QStringLiteral("accounts")) + QLatin1Char('/');
        for (const QString &d : {program, accounts}) ASSERT_TRUE(QDir().mkpath(d));
        const QByteArray password = "carry-Pw5";
        ASSERT_TRUE(qebtest::writeFileBytes(program + QStringLiteral("varnoke.ini"),
                                            "[Workgroup]\r\nPassword=" + password + "\r\n"));
        jet::writeWorkgroupFile(program + QStringLiteral("varnoke.img"), QStringLiteral("varnoke"),
                                QString::fromLatin1(password));
        ModPub::Context() = ModPub::AccountContext();
        ModPub::setFrontWay(program);
        ModPub::setBackWay(accounts);
        vb::setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(9, 0)); });
    }

    void TearDown() override
    {
        vb::resetClock();
        ModPub::Context() = ModPub::AccountContext();
        ModPub::setFrontWay(QString());
        ModPub::setBackWay(QString());
    }

    // Writes the current file and the prepared new file; `current` names the
    // current file in the accounts folder. Files of an earlier round of the
    // same test and its messages go first.
    void prepare(const data::AccountsFixture &fixture, const QString &current = QStringLiteral("cur.kvb"),
                 bool rebuild = false)
    {
        ModPub::Context().CurrentFileName = current;
        QFile::remove(accounts + current);
        QFile::remove(accounts + newFile);
        messages.clear();
        fixture.write(accounts + current);
        if (rebuild) {
            data::writeTemplate(accounts + newFile);
        } else {
            ASSERT_TRUE(QFile::copy(accounts + current, accounts + newFile));
        }
        auto db = jet::Database::open(accounts + newFile, jet::Database::Mode::ReadWrite);
        if (rebuild)
            for (const char *t : {"T_IKH_S", "T_PCP_S", "T_IGXRY_S", "T_PKM_S", "T_SCK_S", "T_SFLPH_S", "T_SKX_S",
                                  "T_SysBASE"})
                db->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        for (const char *t : {"T_ZMX_C", "T_ZZB_Z", "T_ZZJ_Z", "T_SWXXM_S"})
            db->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        db->execute(QStringLiteral("INSERT INTO T_SWXXM_S (T_WXXM, I_WXBH, I_ZL, B_YY) VALUES ('1', ?1, 2, 0)"),
                    {qtyDecimals});
        db->close();
    }

    Wizard::CarryOverStatus carry(const QDate &date, bool rebuild = false)
    {
        forms::ScopedMessageService scoped(&messages);
        Wizard::CarryOverRequest request;
        request.isRebuild = rebuild;
        request.newFileName = newFile;
        request.date = date;
        request.qtyDecimals = qtyDecimals;
        waitingPid = -1;
        return Wizard::CarryOverAccounts(request, waitingPid);
    }

    // The rows of a statement on the new file, each row its values joined by
    // "|" (numbers as the language shows them, Null as "null").
    QStringList rows(const QString &sql, const QString &file = QString()) const
    {
        auto db = jet::Database::open(accounts + (file.isEmpty() ? newFile : file), jet::Database::Mode::ReadOnly);
        jet::Statement st(db, sql);
        QStringList out;
        while (st.step()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i) {
                const Variant v = st.value(i);
                if (v.isNull())
                    values << QStringLiteral("null");
                else if (v.type() == vb::VarType::Boolean)  // as stored: -1 and 0
                    values << (v.asBoolean() ? QStringLiteral("-1") : QStringLiteral("0"));
                else
                    values << vb::CStr(v);
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // The first value of a statement on the new file, as a number.
    double value(const QString &sql, const QString &file = QString()) const
    {
        auto db = jet::Database::open(accounts + (file.isEmpty() ? newFile : file), jet::Database::Mode::ReadOnly);
        return vb::CDbl(db->scalar(sql));
    }
    QString integrity() const
    {
        auto db = jet::Database::open(accounts + newFile, jet::Database::Mode::ReadOnly);
        return db->scalar(QStringLiteral("PRAGMA integrity_check")).asString();
    }

    QTemporaryDir dir_;
    QString program, accounts;
    QString newFile = QStringLiteral("new.kvb");
    int32_t qtyDecimals = 2;
    int32_t waitingPid = -1;  // the waiting window the procedure started, as it stores it
    forms::ScriptedMessageService messages;
};

}  // namespace carrytest
