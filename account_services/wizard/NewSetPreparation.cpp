/*
 * Prepares a freshly copied accounts file with SQL statements, one connection per routine. Each
 * public routine waits, builds a NewFile on the file's name, and runs its deletes and updates in a
 * fixed order. It then rewrites the options row and waits again. The statement texts at the top
 * are shared, so the routines empty the same tables in the same way.
 */
#include "account_services/wizard/NewSetPreparation.h"

#include "account_services/services/ModPub.h"
#include "platform/jet/Connection.h"

#include <QStringList>

namespace Wizard {

namespace {

const QString kDeleteLines = QStringLiteral("DELETE FROM T_ZMX_C");
const QString kDeleteHeaders = QStringLiteral("DELETE FROM T_ZZB_Z");
const QString kDeleteMoney = QStringLiteral("DELETE FROM T_ZZJ_Z");
const QString kDeleteCustomers = QStringLiteral("DELETE FROM T_IKH_S WHERE T_IKH_S.I_KHBH <> 10000");
const QString kDeleteProductParts = QStringLiteral("DELETE FROM T_ZJPZ_C");
const QString kDeleteProductStock = QStringLiteral("DELETE FROM T_ZJCK_F");
const QString kDeleteProducts = QStringLiteral("DELETE FROM T_PCP_S");
const QString kCategoriesUnused = QStringLiteral("UPDATE T_SFLPH_S SET B_YY = 0");

// Owns one connection on the named file for its lifetime: it is opened in the constructor and
// closed in the destructor, so a statement that raises still leaves the connection closed as the
// error unwinds.
class NewFile {
public:
    explicit NewFile(const QString &file) : connection_(ModPub::GetConnString(file)) { connection_.open(); }
    ~NewFile() { connection_.close(); }
    void run(const QString &sql, const jet::Params &params = {}) { connection_.execute(sql, params); }

    // Statements with `pause` seconds before each but the first.
    void runAll(const QStringList &statements, const Wait &wait, double pause = 0.1)
    {
        bool first = true;
        for (const QString &sql : statements) {
            // Three statements give two pauses, one before the second and one before the third;
            // there is none before the first.
            if (!first) wait(pause);
            first = false;
            run(sql);
        }
    }

    void writeOptions(const NewSetOptions &options, const Wait &wait, double pause = 0.1)
    {
        wait(pause);
        // Deleting first means the inserted row replaces whatever option rows the copied file
        // carried, rather than adding to them.
        run(QStringLiteral("DELETE FROM T_SWXXM_S"));
        wait(pause);
        insertOptions(options);
    }

    void insertOptions(const NewSetOptions &options)
    {
        // Parameters bind in order to T_WXXM, I_WXBH and I_ZL, with B_YY fixed at 0; discount on
        // with 3 quantity and 2 price decimals writes ("3", 3, 2, 0).
        run(QStringLiteral("INSERT INTO T_SWXXM_S ( T_WXXM, I_WXBH, I_ZL, B_YY ) "
                           "SELECT ? AS 折扣, ? AS 数量精度, ? AS 单价精度, 0 AS 表达式2"),
            {vb::Variant(options.discount ? QStringLiteral("3") : QStringLiteral("1")),
             vb::Variant(options.qtyDecimals), vb::Variant(options.priceDecimals)});
    }

private:
    jet::Connection connection_;
};

}  // namespace

void ClearToBlankSet(const QString &newFile, const NewSetOptions &options, const Wait &wait)
{
    wait(0.1);
    NewFile n(newFile);
    n.runAll({kDeleteLines, kDeleteHeaders, kDeleteMoney, kDeleteCustomers, kDeleteProductParts, kDeleteProductStock,
              kDeleteProducts, kCategoriesUnused},
             wait);
    n.writeOptions(options, wait);
    wait(0.1);
}

void KeepBaseDataOnly(const QString &newFile, const NewSetOptions &options, const Wait &wait)
{
    wait(0.1);
    NewFile n(newFile);
    n.runAll({kDeleteLines, kDeleteHeaders, kDeleteMoney, kCategoriesUnused, QStringLiteral("UPDATE T_PCP_S SET B_YY = 0"),
              QStringLiteral("UPDATE T_IKH_S SET B_YY = 0 WHERE T_IKH_S.I_KHBH <> 10000")},
             wait);
    n.writeOptions(options, wait);
    wait(0.1);
}

void DropCustomers(const QString &newFile, const NewSetOptions &options, const Wait &wait)
{
    wait(0.1);
    NewFile n(newFile);
    n.run(kDeleteCustomers);
    n.writeOptions(options, wait);
    wait(0.1);
}

void DropProducts(const QString &newFile, const NewSetOptions &options, const Wait &wait)
{
    wait(0.1);
    NewFile n(newFile);
    // Unlike runAll, this waits before every statement, including the first.
    for (const QString &sql : {kDeleteProductParts, kDeleteProductStock, kDeleteProducts}) {
        wait(0.1);
        n.run(sql);
    }
    n.writeOptions(options, wait);
    wait(0.1);
}

void PrepareCarryOverTables(const QString &newFile, const NewSetOptions &options, bool isRebuild, const Wait &wait)
{
    wait(0.1);
    NewFile n(newFile);
    if (isRebuild) {
        // Rebuild starts from the template copy, so its base tables are emptied as well, leaving
        // them for the carry-over to fill.
        for (const char *table : {"T_IKH_S", "T_PCP_S", "T_IGXRY_S", "T_PKM_S", "T_SCK_S", "T_SFLPH_S", "T_SKX_S",
                                  "T_SysBASE"}) {
            n.run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            wait(0.01);
        }
    }
    for (const QString &sql : {kDeleteLines, kDeleteHeaders, kDeleteMoney}) {
        n.run(sql);
        wait(0.01);
    }
    // The options row is rewritten here with its own waits rather than through writeOptions, which
    // would add a wait before the delete.
    n.run(QStringLiteral("DELETE FROM T_SWXXM_S"));
    wait(0.1);
    n.insertOptions(options);
    wait(0.1);
}

}  // namespace Wizard
