#pragma once
// The demo accounts folder that the run command starts the repair program on.
#include <QList>
#include <QString>

namespace data {

struct DemoFolder {
    QString accounts;        // the accounts folder, ending with "/"
    QString backups;         // the backup folder, ending with "/"
    QString healthy;         // file name of the healthy account set, in the accounts folder
    QString damaged;         // file name of its damaged copy
    QString systemDatabase;  // file name of the system database
};

// Writes the demo below `folder` (created when missing), replacing the files
// it wrote before and leaving others alone:
//   accounts/Lxzm.new       the template
//   accounts/SysBase.mdb    the system database, naming the healthy set as current
//   accounts/演示帐目.kvb    a healthy account set: three warehouses, suppliers,
//                           customers, products and `vouchers` goods vouchers
//                           with first-in-first-out remaining quantities, plus
//                           money vouchers, stock and balances
//   accounts/损坏帐目.kvb    a copy holding rows that the repair's filters drop
//                           in each of the five main tables
//   backup/                 empty
// The data are the same on every run (a fixed seed).
DemoFolder writeDemo(const QString &folder, int vouchers = 3000);

// The rows of the damaged copy that a repair drops, per main table in report
// order (customers, products, voucher headers, voucher lines, money vouchers).
QList<int> demoDroppedRows();

}  // namespace data
