#pragma once
// The four stages of a repair run, on the database layer:
//   0 CheckStructure  reads every table of the source (a view or other
//                     object under a table's name counts as a missing table),
//                     counts the main tables, warns about repeated voucher
//                     numbers and finds the layout of the voucher lines;
//   1 RebuildData     makes the output from the template and copies the
//                     source's rows into it through range and format filters,
//                     each table in one statement, all in one transaction (a
//                     failure leaves the output as the template made it);
//   2 CheckData       makes sure the output holds the rows an accounts file
//                     cannot do without;
//   3 CheckRelations  checks the links between vouchers, categories and
//                     products, and turns the source's row counts into counts
//                     of dropped rows.
// The rebuild notes on its way what the relation check asks of the lines (a
// line with impossible amounts, a product number without a product) and the
// rows it copied, so that after a rebuild of the same run the check reads no
// line again and names a line only when one was found.
// Each stage returns true when it failed (the run then stops). Every error
// inside a stage ends it with the message "错误过程：" + the step text + three
// blanks + the error's description.
#include "repair_tool/RepairState.h"
#include "repair_tool/StageView.h"
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace repair {

class SourceDatabase;

// A statement a stage ran, as the benchmark hands it to the engine's own
// shell for its floor: on the source file or on the output, run whole or read
// to its first row only. The rebuild's statements name the source as "src";
// Attach stands for attaching it there.
struct StageStatement {
    enum Kind { Run, FirstRow, Attach };
    bool onSource = false;
    Kind kind = Run;
    QString sql;
};

class RepairStages {
public:
    // The source is the file check's connection: stage 1 reads through it and
    // stage 2 names its file to the output's statements.
    RepairStages(RepairState &state, SourceDatabase &source, StageView &view);

    bool CheckStructure();
    bool RebuildData();
    bool CheckData();
    bool CheckRelations();

    // The four stages in order until the first failure; true when all passed.
    bool runAll();

    // The source alias of the rebuild's statements.
    static QString sourceAlias() { return QStringLiteral("src"); }

    // Keeps every statement the stages run in `log` (none when null).
    void setStatementLog(std::vector<StageStatement> *log) { log_ = log; }

private:
    // What the rebuild noted of the output while it filled it, for the
    // relation check: whether a line with impossible amounts or a product
    // number without a product came in, and the rows of the main tables.
    struct OutputNotes {
        bool valid = false;  // set when the rebuild of this run succeeded
        QString file;
        long long brokenLines = 0;
        bool unknownProduct = false;
        std::array<long long, 5> rows{};
    };

    void logged(bool onSource, StageStatement::Kind kind, const QString &sql);

    bool fail(const QString &description);
    void advance(const QString &text);
    void tick(int stage);
    bool finding(const QString &message);

    RepairState &state_;
    SourceDatabase &source_;
    StageView &view_;
    std::vector<StageStatement> *log_ = nullptr;
    OutputNotes notes_;
};

// The conditions a voucher header of the source must meet, over the alias
// `h` (the rebuild's filter of T_ZZB_Z, also applied to the lines' headers).
QString headerConditions(const QString &h);

// The rebuild's emptying of the output and its filtered copy as the rules
// read, for a source of the template's layout attached as `src`: the twelve
// deletions, each base table whole through its filter, the headers, the lines
// joined to their source headers under the header conditions, and the money
// vouchers. The rebuild itself copies the base tables column by name, and
// joins the lines to the headers already imported where that gives the same
// lines in the same order. The benchmark hands these to the sqlite3 shell.
QStringList filteredCopyStatements(const QString &src);

// The message after a run in which every stage passed.
QString successMessage();

// The repair report for the dropped-row counts (customers, products, voucher
// headers, voucher lines, money vouchers), lines ending with CR LF.
QString repairReport(const std::array<int32_t, 5> &droppedRows);

}  // namespace repair
