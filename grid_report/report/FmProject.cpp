/*
 * Runs the analysis panel, a per-thread form whose bar holds a grid as its client area and docks
 * into the preview's bar as a band of its own. The preview fills the panel by saving the report's
 * main grid to the exchange file and loading it into the panel's grid. A sort, column move, resize
 * or collapse in the panel sends the panel's grid back the same way into the main grid, then has
 * the preview reload. Both directions hold a PreviewBusy and wait briefly, then stop with
 * PreviewAbandoned if what they hold by guarded pointer has gone.
 */
#include "grid_report/report/FmProject.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report/PreviewBusy.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QFile>

using greport::modelOf;
using greport::RS;

namespace greport {

IWillDockToActiveBar::~IWillDockToActiveBar() = default;

QString projectExchangeFile() { return RS().reportPathOrWorkFolder() + QStringLiteral("/TmpRpt.vfg"); }

}  // namespace greport

namespace {

void removeIfThere(const QString &file)
{
    // A missing file is fine. One that exists but cannot be removed raises a path/file access
    // error before anything is saved, so no exchange runs over an old file.
    if (QFile::exists(file) && !QFile::remove(file))
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("无法删除交换文件“%1”。").arg(file));
}

// The panel's tools and the tool that holds a form are told apart by id.
int32_t nextFormToolId()
{
    // The counter is shared by every call: the first id is 0x4001 and each call adds one, so each
    // docked form gets a tool id that no earlier docking used.
    static int32_t id = 0x4000;
    return ++id;
}

}  // namespace

const QString FmProject::kToolSuffix = QStringLiteral("IWillDockToActiveBarTool_");

FmProject *FmProject::current() { return greport::threadWindow<FmProject>(&greport::ReportState::FmProject); }

FmProject *FmProject::instance()
{
    if (FmProject *p = current())
        return p;
    auto *p = new FmProject;
    // Registered in the report state before Load, so current() already finds this panel while it
    // loads.
    RS().FmProject = p;
    // Kept for the thread's life; it goes with the program.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, p, &QObject::deleteLater);
    p->Load();
    return p;
}

FmProject::FmProject() : forms::Form(QStringLiteral("FmProject"))
{
    setCaption(QStringLiteral("在线分析(OLAP)"));
    resize(640, 220);
    // Docked under the preview the panel keeps room for a few rows.
    setMinimumHeight(150);
    ActiveBar = new toolbar::Bar(this, QStringLiteral("ActiveBar"));
    VSFlexGrid1 = new grid::GridView;
    VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
    ActiveBar->setClientArea(VSFlexGrid1);
    addControl(ActiveBar);
    addControl(VSFlexGrid1);
    auto changed = forms::guarded([this] { gridChanged(); });
    connect(VSFlexGrid1, &grid::GridView::AfterSort, this, changed);
    connect(VSFlexGrid1, &grid::GridView::AfterMoveColumn, this, changed);
    connect(VSFlexGrid1, &grid::GridView::AfterUserResize, this, changed);
    connect(VSFlexGrid1, &grid::GridView::AfterCollapse, this, changed);
    // As the bar's client area the grid fills what the bands leave, at every
    // size of the panel.
}

FmProject::~FmProject()
{
    // Cleared only when the state still points here, so a panel registered later is left in place.
    if (RS().FmProject == this)
        RS().FmProject = nullptr;
}

void FmProject::Form_Load() { ActiveBar->RecalcLayout(); }

void FmProject::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    ActiveBar->setGeometry(rect());
}

vb::Variant FmProject::DockYourselfTo(toolbar::Bar &bar, bool parmIsVisible, int16_t paramDockingarea,
                                      int16_t paramGrabHandleStyle, int32_t paramDockingOffset)
{
    // Each docking takes a fresh tool id, even when a later preview docks the same panel again.
    greport::dockFormToBar(*this, bar, parmIsVisible, paramDockingarea, paramGrabHandleStyle, paramDockingOffset,
                           nextFormToolId());
    return vb::Variant();
}

void greport::dockFormToBar(forms::Form &form, toolbar::Bar &bar, bool visible, int16_t dockingArea,
                            int16_t grabHandleStyle, int32_t dockingOffset, int32_t toolId)
{
    toolbar::Band &band = bar.bands().Add(form.Name());
    band.setCaption(form.Caption());
    band.setDockingArea(dockingArea);
    band.setDockingOffset(dockingOffset);
    band.setGrabHandleStyle(grabHandleStyle);
    greport::AddBandFlags(2048, band);
    band.setVisible(visible);
    toolbar::Tool &tool = band.tools().Add(toolId, form.Name() + FmProject::kToolSuffix);
    tool.setControlType(toolbar::ToolType::Form);
    tool.setCaption(form.Caption());
    tool.setHostedForm(&form);
}

void FmProject::gridChanged()
{
    QPointer<FmProject> self(this);
    // The job holds the panel by guarded pointer and does nothing once the panel is gone. An error
    // while applying is shown as a message over the panel instead of leaving the signal handler.
    greport::PreviewBusy::runOrHold(QStringLiteral("panel:apply"), [self] {
        if (!self)
            return;
        try {
            self->ApplyProjectGrid();
        } catch (const vb::Error &e) {
            forms::MsgBox(e.description(), forms::vbExclamation, forms::defaultMessageTitle(), self);
        }
    });
}

void FmProject::ApplyProjectGrid()
{
    greport::PreviewBusy busy;
    QPointer<FmProject> self(this);
    const greport::GridRef ref = RS().MainGridObj;
    grid::GridModel *main = modelOf(ref);
    if (!main)
        throw vb::Error(vb::err::ObjectVariableNotSet, QStringLiteral("报表没有主体表格，无法应用分析结果。"));
    QPointer<grid::GridModel> target(main);
    const QString file = greport::projectExchangeFile();
    removeIfThere(file);
    {
        // Read back at once: a scratch file, not synced to the disk.
        const grid::ScratchGridFile scratch(file);
        VSFlexGrid1->model().SaveGrid(file, 0);
    }
    // The pause can let the panel or the main grid be destroyed; then the work stops with
    // PreviewAbandoned instead of loading into a gone object.
    greport::WaitTime(0.05f);
    if (!self || !target)
        throw greport::PreviewAbandoned{};
    target->LoadGrid(file, 0);
    // These are the same interactive settings FillProjectGrid gives the panel's grid, so the main
    // grid behaves like the panel after the copy.
    target->setSelectionMode(1);
    target->setAllowUserResizing(1);
    target->setOutlineBar(1);
    target->setExplorerBar(3);
    // The arrangement made here must survive the rebuild's column design.
    RS().MainColOrder.clear();
    if (F_RptPrev *w = F_RptPrev::current())
        w->Reload();
}

// ---- the preview's side

void F_RptPrev::DockProjectPanel()
{
    FmProject *panel = FmProject::instance();
    panel_ = panel;
    // The band starts hidden, and the bar's layout is recalculated at once so that it takes the
    // new band into account.
    panel_->DockYourselfTo(*AB2, false, 1, 7, 0);
    AB2->RecalcLayout();
}

void F_RptPrev::FillProjectGrid()
{
    greport::PreviewBusy busy;
    FmProject *panel = FmProject::instance();
    // Guards the panel across the pause below; if the panel is destroyed meanwhile, the fill stops
    // with PreviewAbandoned.
    QPointer<FmProject> keep(panel);
    const greport::GridRef ref = RS().MainGridObj;
    grid::GridModel *main = modelOf(ref);
    if (!main)
        throw vb::Error(vb::err::ObjectVariableNotSet, QStringLiteral("报表没有主体表格，无法进行数据分析。"));
    const QString file = greport::projectExchangeFile();
    removeIfThere(file);
    {
        const grid::ScratchGridFile scratch(file);
        main->SaveGrid(file, 0);
    }
    pause(0.05f);
    if (!keep)
        throw greport::PreviewAbandoned{};
    grid::GridModel &g = keep->VSFlexGrid1->model();
    // Redraw stays off while the file loads and the settings change, and is turned back on once
    // the grid is complete.
    g.setRedraw(0);
    g.LoadGrid(file, 0);
    g.setSelectionMode(1);
    g.setAllowUserResizing(1);
    g.setOutlineBar(1);
    g.setExplorerBar(3);
    g.setRedraw(1);
}
