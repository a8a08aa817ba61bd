/*
 * Prepares each settings test over a shown preview, with the shared report state reset and the
 * settings file rewritten as one empty section in code page 936. withDialog queues its action on a
 * zero-delay timer and then opens the dialog. The timer therefore fires once events run with the
 * dialog up, and the action runs only if a visible dialog is found then. Afterwards the dialog is
 * unloaded and pending deferred deletions are run. sections() reads the file back by splitting it
 * on CRLF and grouping each line under the bracketed name above it.
 */
#include "SettingsFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/F_RptSet.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/TabStrip.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using greport::RS;

namespace settingstest {

void SettingsTest::SetUp()
{
    PreviewTest::SetUp();
    // The state outlives a test: what one test set must not lock the next.
    RS().NotSaveChange = false;
    RS().IsAdmin = false;
    // The file starts as a single section header ending in CRLF, written as GBK bytes, so each
    // test starts from the same content.
    ASSERT_TRUE(qebtest::writeFileBytes(settingsFile, text::toGbk(QStringLiteral("[销售日报]\r\n"))));
}

void SettingsTest::TearDown()
{
    // A dialog a test left open is unloaded before the preview fixture's own teardown runs.
    if (auto *w = qobject_cast<F_RptSet *>(RS().F_RptSet.data()))
        w->Unload();
    PreviewTest::TearDown();
}

F_RptPrev &SettingsTest::preview()
{
    // The report is loaded only when no main grid exists yet; later calls reuse whatever report is
    // loaded.
    if (!RS().MainGridObj)
        loadReport(5);
    F_RptPrev *w = F_RptPrev::instance();
    w->Show();
    // Lets the show take effect before callers use the window.
    QCoreApplication::processEvents();
    return *w;
}

bool SettingsTest::withDialog(const std::function<void(F_RptSet &)> &act, bool viaTool)
{
    F_RptPrev *shown = F_RptPrev::current();
    // A preview that is already visible is reused, so repeated calls in one test act on the same
    // window.
    F_RptPrev &p = shown && shown->isVisible() ? *shown : preview();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        // A QPointer, so the check after act sees null if act destroyed the dialog.
        QPointer<F_RptSet> w = qobject_cast<F_RptSet *>(RS().F_RptSet.data());
        if (!w || !w->isVisible())
            return;
        ran = true;
        act(*w);
        if (w && w->isLoaded())
            w->Unload();
    });
    if (viaTool) {
        p.clickTool(QStringLiteral("ToolSet"));
    } else {
        // This path counts each reload as a rebuild; a click on the tool uses the preview's own
        // callback, so rebuilds is left as it was.
        F_RptSet::showFor(*p.VP, [&] {
            ++rebuilds;
            p.Reload();
        });
    }
    // Runs pending deferred deletions now, so objects scheduled for deletion are gone before the
    // caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ran;
}

QByteArray SettingsTest::fileBytes() const { return qebtest::fileBytes(settingsFile); }

QMap<QString, QStringList> SettingsTest::sections() const
{
    QMap<QString, QStringList> out;
    QString current;
    for (const QString &line : text::fromGbk(fileBytes()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('['))) {
            // Drops the brackets, so "[销售日报]" gives 销售日报. out[current] creates the key, so an
            // empty section still appears; lines before any header go under the empty name.
            current = line.mid(1, line.size() - 2);
            out[current];
        } else {
            out[current] << line;
        }
    }
    return out;
}

void SettingsTest::grabPage(F_RptSet &w, int n, const QString &name)
{
    // Pages are keyed Tab1, Tab2 and so on; processing events lets the chosen page paint before it
    // is grabbed.
    w.TabMain->setSelectedKey(QStringLiteral("Tab") + QString::number(n));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

}  // namespace settingstest
