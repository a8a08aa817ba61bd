#pragma once
// A small report for the preview's tests: a head grid, a keyed main grid over
// several pages and a foot grid loaded through the report control, a
// settings file in the test's own folder, printers that print into PDF files
// and scripted message and dialog services.
#include "grid_report/report/QEBGridRpt.h"
#include "platform/forms/ScriptedDialogService.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/printdoc/PrintService.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <gtest/gtest.h>

namespace grid {
class GridModel;
}

namespace previewtest {

// The test's own output folder (under its home), made afresh per name.
QString outDir(const QString &name);

// A main grid: one heading row and `rows` data rows, columns keyed as given,
// texts "<key><row>" and a number column "n" when a key is "n".
void fillMain(grid::GridModel &g, int rows, const QStringList &keys);

// Writes a settings section for `reportName` into `file`: the keys given.
void writeSettings(const QString &file, const QString &reportName, const QList<QPair<QString, QString>> &keys);

// Gives `foot` the one signature line the fixtures' reports end with and
// loads head, main and foot into the control.
void loadWithSignature(QEBGridRpt &rpt, grid::GridModel &head, grid::GridModel &main, grid::GridModel &foot);

// Loads the fixtures' report into `rpt`: a head of two rows, `mainRows`
// rows of the main grid keyed a, b, n, and the signature.
void loadSmallReport(QEBGridRpt &rpt, int mainRows);

// pdftotext of a file (layout kept), "" when it fails.
QString pdfText(const QString &pdf);
int pdfPages(const QString &pdf);

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the report through the control: head, main (mainRows rows) and foot.
    void loadReport(int mainRows = 120);

    std::unique_ptr<QEBGridRpt> rpt;
    forms::ScriptedMessageService messages;
    forms::ScriptedDialogService dialogs;
    std::unique_ptr<printdoc::FilePrintService> printers;
    std::unique_ptr<forms::ScopedMessageService> scopedMessages;
    std::unique_ptr<forms::ScopedDialogService> scopedDialogs;
    std::unique_ptr<printdoc::ScopedPrintService> scopedPrinters;
    QString dir;
    QString settingsFile;
};

}  // namespace previewtest
