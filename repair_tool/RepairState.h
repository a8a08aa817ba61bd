#pragma once
// The repair state of one run of the repair program: the folders of the
// installation, the accounts connection prefix, the file being repaired and
// its output, the text of the step under way, and what the stages tell each
// other (the row counts of the main tables and the layout of the voucher
// lines). One instance lives for the whole process; the window and the
// stages share it.
#include <QString>
#include <array>
#include <cstdint>

namespace repair {

// Positions of the main tables in DroppedRows.
enum DroppedTable : int {
    Customers = 0,       // T_IKH_S
    Products = 1,        // T_PCP_S
    VoucherHeaders = 2,  // T_ZZB_Z
    VoucherLines = 3,    // T_ZMX_C
    MoneyVouchers = 4,   // T_ZZJ_Z
};

struct RepairState {
    QString FrontWay;          // program folder (holds the workgroup file), ends with "/"
    QString BackWay;           // accounts folder (accounts files and the template), ends with "/"
    QString backupway;         // backup folder, shown only
    QString ConnectionPrefix;  // accounts connection string up to "Data Source="
    QString SourceFileName;    // full path of the file to repair; only ever read
    QString RepairedFileName;  // full path of the output
    QString StepText;          // the step under way, named in failure messages
    std::array<QString, 4> StepNames;
    // Per main table: the source's row count after the structure check, the
    // rows that did not reach the output after the relation check.
    std::array<int32_t, 5> DroppedRows{};
    bool OldLineLayout = false;  // the source's T_ZMX_C has fewer than 15 columns

    void fillStepNames();
    void resetDroppedRows() { DroppedRows.fill(0); }
};

// The four stage captions, each beginning with two blanks.
const std::array<QString, 4> &stepNames();

// The folder that each folder setting defaults to.
QString defaultFolder();  // "/opt/澄屿8800/"

// The template accounts database in the accounts folder.
QString templateName();  // "Lxzm.new"

// The main tables in the order of DroppedRows.
const std::array<QString, 5> &mainTables();

}  // namespace repair
