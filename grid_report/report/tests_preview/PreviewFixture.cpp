/*
 * Gives the preview tests their shared setup. Each test gets a fresh folder named after its suite
 * and test, and a file print service writing PDFs there. Scripted message and dialog services are
 * installed through scoped holders, and a report control is pointed at that folder with an empty
 * settings section. The load helpers build head, main and foot grids and pass them to
 * QEBReportload, while pdfText and pdfPages read printed files back through the external pdftotext
 * and pdfinfo tools. TearDown closes any preview and flushes deferred deletes, then releases the
 * control and the scoped services in the reverse order of SetUp.
 */
#include "PreviewFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/testing/TestHome.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

using greport::RS;

namespace previewtest {

QString outDir(const QString &name)
{
    const QString d = qebtest::testHome() + QStringLiteral("/preview/") + name;
    // Removing first means no file from an earlier run can satisfy a test's existence checks.
    QDir(d).removeRecursively();
    QDir().mkpath(d);
    return d;
}

void fillMain(grid::GridModel &g, int rows, const QStringList &keys)
{
    g.setCols(int(keys.size()));
    // Row 0 is the fixed caption row, so `rows` data rows need rows + 1 rows in all.
    g.setRows(rows + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int c = 0; c < g.Cols(); ++c) {
        g.setColKey(c, keys[c]);
        g.setColWidth(c, 1200);
        g.setTextMatrix(0, c, QStringLiteral("栏") + keys[c]);
        // In the "n" column, 37 and the prime 101 make r -> 37r mod 101 one-to-one for r from 1 to
        // 100, so no two rows share a figure: r = 1 gives 37, r = 3 gives 10.
        for (int r = 1; r <= rows; ++r)
            g.setTextMatrix(r, c, keys[c] == QLatin1String("n") ? QString::number((r * 37) % 101)
                                                                 : keys[c] + QString::number(r));
    }
}

void writeSettings(const QString &file, const QString &reportName, const QList<QPair<QString, QString>> &keys)
{
    QFile f(file);
    // ASSERT_TRUE in a void helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file starts with the UTF-8 byte-order mark and uses CRLF line ends, so the section name
    // and keys are stored as UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    out += "[" + reportName.toUtf8() + "]\r\n";
    for (const auto &k : keys)
        out += k.first.toUtf8() + "=" + k.second.toUtf8() + "\r\n";
    f.write(out);
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing tool, a run longer than 30 s or a non-zero exit gives "", so contains() checks
    // fail instead of the test stopping.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

void PreviewTest::SetUp()
{
    // The folder is suite/test, e.g. "Output/QEBPrintPrintsAndUnloads", so no two tests share
    // files.
    dir = outDir(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                 QLatin1Char('/') +
                 QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // One printer named 二楼 is also passed as the third argument; tests that need no printer
    // install their own service with an empty list.
    printers = std::make_unique<printdoc::FilePrintService>(QStringList{QStringLiteral("二楼")}, dir,
                                                            QStringLiteral("二楼"));
    scopedPrinters = std::make_unique<printdoc::ScopedPrintService>(printers.get());
    scopedMessages = std::make_unique<forms::ScopedMessageService>(&messages);
    scopedDialogs = std::make_unique<forms::ScopedDialogService>(&dialogs);
    // The control is made only after the services are scoped, and it is destroyed before they are
    // released.
    rpt = std::make_unique<QEBGridRpt>();
    rpt->setReportPath(dir);
    rpt->setReportCaption(QStringLiteral("销售日报"));
    rpt->setReportName(QStringLiteral("销售日报"));
    settingsFile = dir + QStringLiteral("/report.ini");
    writeSettings(settingsFile, QStringLiteral("销售日报"), {});
    rpt->setReportSetFile(settingsFile);
    // A fixed date string keeps printouts the same on every day.
    RS().DateString = QStringLiteral("2024-05-06");
    // Each test is a session of its own for the once-per-process warning.
    greport::ForgetNoPrinterWarning();
}

void PreviewTest::TearDown()
{
    // A preview a test left open is unloaded first.
    if (F_RptPrev *w = F_RptPrev::current())
        w->Unload();
    // Several rounds of deferred deletes run, so objects queued while earlier ones were deleted
    // are gone before the control is destroyed.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rpt.reset();
    scopedDialogs.reset();
    scopedMessages.reset();
    scopedPrinters.reset();
}

void PreviewTest::loadReport(int mainRows) { loadSmallReport(*rpt, mainRows); }

void loadSmallReport(QEBGridRpt &rpt, int mainRows)
{
    grid::GridModel head, main, foot;
    // The head is 2 × 2 with cell (1,1) left empty.
    head.setRows(2);
    head.setCols(2);
    head.setFixedRows(0);
    head.setFixedCols(0);
    head.setTextMatrix(0, 0, QStringLiteral("客户：华东公司"));
    head.setTextMatrix(0, 1, QStringLiteral("日期：五月"));
    head.setTextMatrix(1, 0, QStringLiteral("仓库：一号库"));
    fillMain(main, mainRows, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("n")});
    loadWithSignature(rpt, head, main, foot);
}

void loadWithSignature(QEBGridRpt &rpt, grid::GridModel &head, grid::GridModel &main, grid::GridModel &foot)
{
    foot.setRows(1);
    foot.setCols(1);
    foot.setFixedRows(0);
    foot.setFixedCols(0);
    foot.setTextMatrix(0, 0, QStringLiteral("制表人：王五"));
    // The second argument of QEBReportload is passed as missing.
    vb::Variant h(vb::ObjectRef(grid::GridObject::of(head))), m(vb::ObjectRef(grid::GridObject::of(main))),
        f(vb::ObjectRef(grid::GridObject::of(foot))), none = vb::Variant::missing();
    rpt.QEBReportload(h, none, m, f);
}

}  // namespace previewtest
