/*
 * Builds a fresh sandbox for each designer test and drives the designer window the way a user
 * would. SetUp makes a folder under the test home named after the suite and the test, and copies
 * the shipped templates and settings file into it. It installs the scripted message and dialog
 * services, then points the global report state at those copies, with two head fields and a 4×5
 * grid whose one fixed row holds the column titles. open() must run before click(), grid() and
 * press(), because they all go through w. TearDown deletes any designer still open, clears the
 * report state, removes the scripted services and then runs pending events.
 */
#include "DesignerFixture.h"
#include "grid_report/bill/FmPFile.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "xml_model/ini_file/IniFile.h"
#include "platform/testing/TestHome.h"
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

using greport::RS;

namespace designertest {

// If QEB_PROGRAM_DIR is unset, qEnvironmentVariable returns an empty string, and the result is
// then just "/BillModel/".
QString shippedFolder() { return qEnvironmentVariable("QEB_PROGRAM_DIR") + QStringLiteral("/BillModel/"); }

bool lockFolder(const QString &folder)
{
    // Mode 0555 takes write permission from everyone, which is enough for a normal user. The
    // superuser ignores mode bits, so the immutable flag is also needed. The result is false if
    // chattr fails, is missing or takes more than 10 seconds.
    if (::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    QProcess p;
    p.start(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Clears the immutable flag first, because chmod is refused on an immutable folder; then it
// restores 0755. Both results are ignored.
void unlockFolder(const QString &folder)
{
    if (::geteuid() == 0) {
        QProcess p;
        p.start(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        p.waitForFinished(10000);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void DesignerTest::SetUp()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = qebtest::testHome() + QStringLiteral("/designer/") + QString::fromUtf8(info->test_suite_name()) +
          QLatin1Char('/') + QString::fromUtf8(info->name());
    // QFile::copy refuses to overwrite, so leftovers from an earlier run must go before the copies
    // below.
    QDir(dir).removeRecursively();
    modelDir = dir + QStringLiteral("/Model/");
    ASSERT_TRUE(QDir().mkpath(modelDir));
    for (const char *f : {"Default.vfg", "jh.vfg", "xh.vfg"})
        ASSERT_TRUE(QFile::copy(shippedFolder() + QString::fromLatin1(f), modelDir + QString::fromLatin1(f))) << f;
    // The bill's template starts as a copy of Default.vfg, so saving it never touches the default
    // that restore reads.
    sheetFile = dir + QStringLiteral("/票据.vfg");
    ASSERT_TRUE(QFile::copy(modelDir + QStringLiteral("Default.vfg"), sheetFile));
    iniFile = dir + QStringLiteral("/BillDemo.ini");
    ASSERT_TRUE(QFile::copy(shippedFolder() + QStringLiteral("BillDemo.ini"), iniFile));

    // Both scoped holders live until TearDown, which resets them in reverse order: dialogs first,
    // then messages.
    scopedMessages = std::make_unique<forms::ScopedMessageService>(&messages);
    scopedDialogs = std::make_unique<forms::ScopedDialogService>(&dialogs);

    auto &rs = RS();
    rs.SheetModelFile = sheetFile;
    rs.DefaultModelFile = modelDir + QStringLiteral("Default.vfg");
    rs.ReportName = QStringLiteral("票据演示");
    rs.ReportIni()->setFileName(iniFile);
    auto heads = std::make_shared<vb::Collection>();
    // Each head item is "name^value"; the head pick list takes only the part before the caret.
    heads->Add(vb::Variant(QStringLiteral("客户^华东公司")));
    heads->Add(vb::Variant(QStringLiteral("单号^XS-0001")));
    rs.setHeadCollection(heads);
    auto data = std::make_shared<grid::GridObject>();
    grid::GridModel &m = data->model();
    m.setRows(4);
    m.setCols(5);
    // The single fixed row carries the titles that become the grid pick list's "<…>" entries; a
    // grid without it gets a warning instead.
    m.setFixedRows(1);
    m.setFixedCols(0);
    const QStringList heads2 = {"编号", "名称", "数量", "单价", "金额"};
    for (int c = 0; c < 5; ++c)
        m.setTextMatrix(0, c, heads2[c]);
    rs.MainGridObj = data;
}

void DesignerTest::TearDown()
{
    // Deletes whatever designer a test left open; after ExitUnloads, current() is already null and
    // nothing is deleted.
    if (F_ShtModel *d = F_ShtModel::current())
        delete d;
    auto &rs = RS();
    rs.MainGridObj.reset();
    rs.setHeadCollection(nullptr);
    rs.SheetModelFile.clear();
    rs.DefaultModelFile.clear();
    scopedDialogs.reset();
    scopedMessages.reset();
    // Lets events posted during the test run before the next test builds its own state.
    QCoreApplication::processEvents();
}

F_ShtModel *DesignerTest::open()
{
    // Kept in w, which click(), grid(), press() and grab() callers all rely on.
    w = F_ShtModel::instance();
    w->Load();
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
}

void DesignerTest::click(const QString &band, const QString &key)
{
    // A drop-down tool has a split button of its own. Clicking 6 px from its left edge hits the
    // face, not the arrow, which sits at the right edge (see choose in the border test).
    toolbar::Tool &t = w->AB2->Bands(band).Tools(key);
    if (QWidget *b = w->AB2->widgetOf(t)) {
        // A drop-down tool's face is its own click.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        return;
    }
    // Any other tool is a plain action and is triggered directly; a missing action fails the test
    // with the tool's key.
    QAction *a = w->AB2->actionOf(t);
    ASSERT_NE(a, nullptr) << key.toStdString();
    a->trigger();
}

grid::GridModel &DesignerTest::grid() { return w->VFgrid->model(); }

void DesignerTest::press(int r, int c, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // A cell scrolled out of view has an empty rectangle; the assertion then returns before
    // anything is pressed.
    const QRect rc = w->VFgrid->cellRect(r, c);
    ASSERT_FALSE(rc.isEmpty()) << r << "," << c;
    QTest::mousePress(w->VFgrid->viewport(), button, mods, rc.center());
    QTest::mouseRelease(w->VFgrid->viewport(), button, mods, rc.center());
}

void DesignerTest::grab(QWidget *widget, const QString &name)
{
    // Runs pending paint events so the grab shows the current state.
    QCoreApplication::processEvents();
    QPixmap shot = widget->grab();
    // Open drop-down bands are windows of their own: drawn in where they stand.
    QPainter p(&shot);
    // Each visible popup's top-left corner is mapped from screen coordinates into the widget's
    // coordinates, then painted over the shot.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != widget && top->isVisible() && top->windowType() == Qt::Popup)
            p.drawPixmap(widget->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    p.end();
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name));
}

}  // namespace designertest
