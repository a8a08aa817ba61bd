/*
 * The designer window for bill templates. A toolbar AB2 has the grid view VFgrid as its client,
 * three pick lists float over the grid, and the thread's report state RS() supplies the template
 * file, the head collection and the host grid. Form_Load has to run after construction to load the
 * template, fill the lists and dock the chooser. Every tool click passes through AB2_ToolClick,
 * which clears ErrorText, reports run-time errors through failed() and always lowers IsExcelBusy.
 * The border tools read the same preset table that draws their pictures, so each picture shows
 * what its tool applies.
 */
#include "grid_report/bill/F_ShtModel.h"
#include "grid_report/bill/FmPFile.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/automation/OleColor.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>

using greport::RS;

namespace {

// The band name the template chooser docks under; runTool looks it up to show or hide the chooser.
const QString kPickerBand = QStringLiteral("FmPFile");

// The border presets TG1 to TG12 in black: widths in pixels of the left, top,
// right and bottom edges and of the inner vertical and horizontal lines
// (-1 leaves a line as it is, 0 removes it).
const int kBorderPresets[12][6] = {{1, -1, -1, -1, -1, -1}, {-1, 1, -1, -1, -1, -1}, {-1, -1, 1, -1, -1, -1},
                                   {-1, -1, -1, 1, -1, -1}, {-1, -1, -1, -1, -1, 1}, {-1, -1, -1, -1, 1, -1},
                                   {-1, -1, -1, -1, 1, 1},  {1, 1, 1, 1, 1, 1},      {1, 1, 1, 1, -1, -1},
                                   {2, 2, 2, 2, -1, -1},    {2, 2, 2, 2, 1, 1},      {0, 0, 0, 0, 0, 0}};

// Our own pictures of the border presets: the edges a preset draws in black
// over a faint frame of four cells (2 pixels thick for the heavy ones).
automation::PictureRef borderPicture(int tg)
{
    // tg runs from 1 to 12, as buildBars passes it, so row tg - 1 of the table is that tool's
    // preset.
    const int *p = kBorderPresets[tg - 1];
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    g.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    // The faint frame is the outer square from 1 to 14 plus lines at 8, which split it into four
    // cells.
    g.drawRect(1, 1, 13, 13);
    g.drawLine(8, 1, 8, 14);
    g.drawLine(1, 8, 14, 8);
    // A width of -1 or 0 draws nothing, so only the edges a preset sets appear. Preset 10
    // {2,2,2,2,-1,-1}, for example, draws the four outer edges 2 pixels thick and no inner lines.
    auto edge = [&](int width, int x1, int y1, int x2, int y2) {
        if (width <= 0)
            return;
        g.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
        g.drawLine(x1, y1, x2, y2);
    };
    // The calls follow the table's columns: left, top, right, bottom, inner vertical, inner
    // horizontal.
    edge(p[0], 1, 1, 1, 14);
    edge(p[1], 1, 1, 14, 1);
    edge(p[2], 14, 1, 14, 14);
    edge(p[3], 1, 14, 14, 14);
    edge(p[4], 8, 1, 8, 14);
    edge(p[5], 1, 8, 14, 8);
    if (tg == 12) {
        // Borders removed: a red stroke through the faint frame.
        g.setPen(QPen(QColor(200, 30, 30), 2));
        g.drawLine(3, 13, 13, 3);
    }
    g.end();
    return automation::Picture::fromImage(img);
}

// Alignment a (0..8): left, centre, right by a / 3; top, middle, bottom by a % 3.
automation::PictureRef alignPicture(int a)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    g.setPen(QColor(160, 160, 160));
    g.drawRect(0, 0, 15, 15);
    const int across = a / 3, down = a % 3;
    const int top = down == 0 ? 2 : down == 1 ? 6 : 10;
    g.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 3; ++i) {
        const int w = i == 1 ? 6 : 9;
        const int x = across == 0 ? 2 : across == 1 ? (16 - w) / 2 : 14 - w;
        g.drawLine(x, top + i * 2, x + w - 1, top + i * 2);
    }
    g.end();
    return automation::Picture::fromImage(img);
}

const grid::HostGrid *hostGridOf(const greport::GridRef &ref)
{
    // Only a GridObject reference yields a host grid. Anything else gives nullptr, which
    // FillGridList receives.
    auto face = std::dynamic_pointer_cast<grid::GridObject>(ref);
    return face ? &face->model() : nullptr;
}

}  // namespace

// Both current() and instance() go through the F_ShtModel slot of the thread's report state. The
// unload handler and the destructor clear that slot.
F_ShtModel *F_ShtModel::current() { return greport::threadWindow<F_ShtModel>(&greport::ReportState::F_ShtModel); }

F_ShtModel *F_ShtModel::instance() { return greport::threadWindowCreated<F_ShtModel>(&greport::ReportState::F_ShtModel); }

F_ShtModel::F_ShtModel(QWidget *parent) : forms::Form(QStringLiteral("F_ShtModel"), parent)
{
    setCaption(QStringLiteral("票据模板设置"));
    // The size is in twips.
    Move(0, 0, 14400, 7200);
    AB2 = new toolbar::Bar(this, QStringLiteral("AB2"));
    AB2->setObjectName(QStringLiteral("AB2"));
    VFgrid = new grid::GridView;
    VFgrid->setObjectName(QStringLiteral("VFgrid"));
    // The grid becomes the bar's client area, so the bands dock around it. resizeEvent keeps the
    // bar filling the form.
    AB2->setClientArea(VFgrid);
    addControl(AB2);
    addControl(VFgrid);

    // The pick lists float over the grid, hidden until a right click.
    const automation::OleColor tipBack = automation::systemColorRef(automation::syscolor::InfoBackground);
    auto makeList = [&](const QString &name, int32_t width, int32_t height) {
        auto *l = new forms::ListBox(name, this);
        l->setBackColor(tipBack);
        // Items a line of 225 twips high, as the lists' heights count them.
        l->setStyleSheet(QStringLiteral("QListWidget::item { height: 15px; padding: 0px; }"));
        l->Move(0, 0, width, height);
        l->hide();
        return l;
    };
    // Both field lists start at pickListHeight(0) until FillHeadList and FillGridList size them by
    // their items. The subtotal list keeps a fixed 1830.
    HeadDownList = makeList(QStringLiteral("HeadDownList"), 2295, sheet::pickListHeight(0));
    GridDownList = makeList(QStringLiteral("GridDownList"), 2115, sheet::pickListHeight(0));
    SumList = makeList(QStringLiteral("SumList"), 1335, 1830);
    buildBars();

    connect(AB2, &toolbar::Bar::ToolClick, this, forms::guarded([this](toolbar::Tool *t) { AB2_ToolClick(t); }));
    connect(VFgrid, &grid::GridView::MouseDown, this,
            forms::guarded([this](int16_t b, int16_t s, float x, float y) { VFgrid_MouseDown(b, s, x, y); }));
    connect(VFgrid, &grid::GridView::MouseMove, this,
            forms::guarded([this](int16_t b, int16_t s, float x, float y) { VFgrid_MouseMove(b, s, x, y); }));
    connect(VFgrid, &grid::GridView::DblClick, this, forms::guarded([this] { VFgrid_DblClick(); }));
    connect(VFgrid, &grid::GridView::BeforeScroll, this, forms::guarded([this] { VFgrid_BeforeScroll(); }));
    connect(HeadDownList, &forms::ListBox::Click, this, forms::guarded([this] { HeadDownList_Click(); }));
    connect(GridDownList, &forms::ListBox::Click, this, forms::guarded([this] { GridDownList_Click(); }));
    connect(SumList, &forms::ListBox::Click, this, forms::guarded([this] { SumList_Click(); }));

    // An unloaded designer goes; the chooser it held stays with the thread.
    connect(this, &forms::Form::unloaded, this, [this] {
        // The slot is cleared only while it still points to this window, so a newer designer's
        // entry is left alone.
        if (RS().F_ShtModel == this)
            RS().F_ShtModel = nullptr;
        // deleteLater keeps the window from being deleted inside its own unloaded signal.
        deleteLater();
    });
}

F_ShtModel::~F_ShtModel()
{
    // The same check covers a window destroyed without being unloaded.
    if (RS().F_ShtModel == this)
        RS().F_ShtModel = nullptr;
}

void F_ShtModel::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    AB2->setGeometry(rect());
}

void F_ShtModel::buildBars()
{
    using toolbar::ToolType;
    // Ids count up from 1 across all bands in the order tools are added, separators included.
    int32_t id = 1;
    auto add = [&](toolbar::Band &band, const QString &key, ToolType type, const QString &caption,
                   const QString &tip = QString()) -> toolbar::Tool & {
        toolbar::Tool &t = band.tools().Add(id++, key);
        t.setControlType(type);
        t.setCaption(caption);
        t.setToolTipText(tip);
        return t;
    };
    // Separators are added with an empty key.
    auto separator = [&](toolbar::Band &band) { band.tools().Add(id++, QString()).setControlType(ToolType::Separator); };

    toolbar::Band &top = AB2->bands().Add(QStringLiteral("BandTop"));
    top.setCaption(QStringLiteral("打印标题栏"));
    top.setDockingArea(toolbar::area::Top);
    add(top, QStringLiteral("ToolGetModel"), ToolType::Button, QStringLiteral("恢复默认"),
        QStringLiteral("将系统默认的模版覆盖当前的模版"));
    separator(top);
    add(top, QStringLiteral("ToolSetModel"), ToolType::Button, QStringLiteral("系统模版"));
    add(top, QStringLiteral("ToolSave"), ToolType::Button, QStringLiteral("保   存"), QStringLiteral("保存当前正修改的模版"));
    separator(top);
    add(top, QStringLiteral("ToolGridLine"), ToolType::DropDown, QStringLiteral("显示格线"),
        QStringLiteral("显示或隐去格线及修改宽度"))
        .setSubBand(QStringLiteral("BandGrid"));
    add(top, QStringLiteral("ToolAgn"), ToolType::DropDown, QStringLiteral("对齐方式")).setSubBand(QStringLiteral("BandAgn"));
    add(top, QStringLiteral("ToolMerge"), ToolType::Button, QStringLiteral("表格合并"),
        QStringLiteral("合并或将已合并的单元格拆分"));
    separator(top);
    add(top, QStringLiteral("ToolOpen"), ToolType::Button, QStringLiteral("打开模版"), QStringLiteral("打开一个已有的票据模版"));
    add(top, QStringLiteral("ToolSaveAs"), ToolType::Button, QStringLiteral("另存模版"), QStringLiteral("将当前修改的模版另存为"));
    separator(top);
    add(top, QStringLiteral("ToolExcIN"), ToolType::Button, QStringLiteral("Excel导入..."),
        QStringLiteral("将在Excel中设计好了的模版导入"));
    add(top, QStringLiteral("ToolExcOut"), ToolType::Button, QStringLiteral("导出Excel..."),
        QStringLiteral("将当前模版导出到Excel中做进一步修改"));
    separator(top);
    add(top, QStringLiteral("ToolExit"), ToolType::Button, QStringLiteral("退   出"), QStringLiteral("退出"));
    add(top, QStringLiteral("ToolNowModel"), ToolType::Label, QStringLiteral("当前模版名称"));

    toolbar::Band &bott = AB2->bands().Add(QStringLiteral("BandBott"));
    bott.setCaption(QStringLiteral("Band2"));
    bott.setType(toolbar::BandType::Status);
    bott.setDockingArea(toolbar::area::Bottom);
    // The status label starts as 20 ideographic spaces (U+3000). ShowProgress later replaces its
    // caption with the progress text.
    add(bott, QStringLiteral("ToolLineBar"), ToolType::Label, QString(20, QChar(0x3000)));
    separator(bott);
    add(bott, QString(), ToolType::Label, QStringLiteral("单击鼠标右键可修改填充的表格字段。"));

    toolbar::Band &gridBand = AB2->bands().Add(QStringLiteral("BandGrid"));
    gridBand.setCaption(QStringLiteral("格线工具"));
    gridBand.setDockingArea(toolbar::area::DropDown);
    // TG1 to TG12 get pictures from the same preset table that runTool applies.
    for (int i = 1; i <= 12; ++i)
        add(gridBand, QStringLiteral("TG%1").arg(i), ToolType::PictureButton, QStringLiteral("格线%1").arg(i))
            .setPicture(borderPicture(i));
    toolbar::Band &agnBand = AB2->bands().Add(QStringLiteral("BandAgn"));
    agnBand.setCaption(QStringLiteral("对齐工具"));
    agnBand.setDockingArea(toolbar::area::DropDown);
    // Alignments go in as 0, 3, 6, 1, 4, 7, 2, 5, 8. By alignPicture's mapping that is the top row
    // left to right, then the middle row, then the bottom. TAn sets alignment n - 1 in runTool.
    for (int i : {1, 4, 7, 2, 5, 8, 3, 6, 9})
        add(agnBand, QStringLiteral("TA%1").arg(i), ToolType::PictureButton, QStringLiteral("对齐%1").arg(i))
            .setPicture(alignPicture(i - 1));
    AB2->RecalcLayout();
}

void F_ShtModel::setNowModelCaption(const QString &text)
{
    // The ToolNowModel label shows the path of the template loaded at start.
    AB2->Bands(QStringLiteral("BandTop")).Tools(QStringLiteral("ToolNowModel")).setCaption(text);
}

void F_ShtModel::Form_Load()
{
    // Clearing the name makes Save As start from SheetModelFile until ToolOpen picks another file.
    nowModelName_.clear();
    const QString path = RS().SheetModelFile;
    // A missing file ends the load after the message. No list is filled and no chooser is docked,
    // so ToolSetModel later finds no band.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        forms::MsgBox(QStringLiteral("系统没有找到所需的[") + path + QStringLiteral("]模版文件！"), forms::vbExclamation,
                      greport::libraryMessageTitle(), this);
        return;
    }
    IsExcelBusy = false;
    forms::guard([this] { greport::LocalizeBar(*AB2); });
    loadTemplate(path);
    FillHeadList(RS().HeadCollection().get());
    // hostGridOf gives nullptr when MainGridObj is no GridObject.
    FillGridList(hostGridOf(RS().MainGridObj));
    FillSumList();
    // loadTemplate already turns grid lines on after a good load. Setting them here shows them
    // also when the load failed.
    VFgrid->model().setGridLines(1);
    setNowModelCaption(path);
    forms::guard([this] { DockTemplatePicker(); });
    AB2->Refresh();
}

bool F_ShtModel::loadTemplate(const QString &file)
{
    try {
        // A failed load is shown through failed() and gives false. The grid-lines step below then
        // runs only after a good load.
        VFgrid->model().LoadGrid(file, 0);
    } catch (const vb::Error &e) {
        failed(file, e.description());
        return false;
    }
    VFgrid->model().setGridLines(1);
    return true;
}

void F_ShtModel::failed(const QString &file, const QString &reason)
{
    // The message shows the file in brackets, an ideographic full stop (U+3002), a line break and
    // the error's description.
    forms::MsgBox(QStringLiteral("模版文件[") + file + QStringLiteral("]") + QChar(0x3002) + QLatin1Char('\n') + reason,
                  forms::vbExclamation, forms::defaultMessageTitle(), this);
}

// ---- the pick lists

void F_ShtModel::FillHeadList(const vb::Collection *vCollection)
{
    HeadDownList->Clear();
    const QStringList items = sheet::headListItems(vCollection);
    // Without items the list is left empty at the height it had.
    if (items.isEmpty())
        return;
    for (const QString &i : items)
        HeadDownList->AddItem(i);
    // The height counts the members of the collection.
    HeadDownList->setHeight(sheet::pickListHeight(vCollection->Count()));
}

void F_ShtModel::FillGridList(const grid::HostGrid *vGrid)
{
    GridDownList->Clear();
    bool noFixedRow = false;
    const QStringList items = sheet::gridListItems(vGrid, &noFixedRow);
    // A host grid without a fixed heading row gets a warning and leaves the list empty.
    if (noFixedRow) {
        forms::MsgBox(QStringLiteral("要打印的表格缺少固定列头，请修改后再进行报表打印设置！"), forms::vbExclamation,
                      greport::libraryMessageTitle(), this);
        return;
    }
    if (items.isEmpty())
        return;
    for (const QString &i : items)
        GridDownList->AddItem(i);
    // The height counts the host grid's columns.
    GridDownList->setHeight(sheet::pickListHeight(vGrid->Cols()));
}

void F_ShtModel::FillSumList()
{
    SumList->Clear();
    for (const QString &i : sheet::sumListItems())
        SumList->AddItem(i);
}

void F_ShtModel::ShowProgress(int32_t &Total, int32_t &Done)
{
    const QString text = sheet::progressText(Total, Done);
    AB2->Bands(QStringLiteral("BandBott")).Tools(QStringLiteral("ToolLineBar")).setCaption(text);
    AB2->Refresh();
}

// ---- the tools

void F_ShtModel::AB2_ToolClick(toolbar::Tool *tool)
{
    // A workbook exchange holds the tools until it ends.
    if (!tool || IsExcelBusy)
        return;
    // ErrorText is cleared before each command, so it only ever holds that command's error.
    RS().ErrorText.clear();
    // The command may unload the window, ToolExit for one. The guard and the handler below touch
    // the window only while self still points to it.
    QPointer<F_ShtModel> self(this);
    // After every command the flag is down, also when it ended in an
    // exception that is no run-time error.
    const auto idle = qScopeGuard([self] {
        if (self)
            self->IsExcelBusy = false;
    });
    try {
        runTool(tool->Name());
    } catch (const vb::Error &e) {
        // The message names SheetModelFile even when the command worked on another file.
        if (self)
            failed(RS().SheetModelFile, e.description());
    }
}

void F_ShtModel::runTool(const QString &name)
{
    grid::GridModel &g = VFgrid->model();
    // The question defaults to No (second button), so pressing Enter does not replace anything.
    auto ask = [this](const QString &q) {
        return forms::MsgBox(q, forms::vbYesNo + forms::vbDefaultButton2, forms::defaultMessageTitle(), this) == forms::vbYes;
    };
    auto fileDialog = [this](const QString &file, const QString &title) {
        // With cancel errors off, a cancelled dialog shows as ShowOpen or ShowSave returning false
        // instead of raising.
        CdgSave.setCancelError(false);
        CdgSave.setDefaultExt(QStringLiteral(".vfg"));
        CdgSave.setFileName(file);
        CdgSave.setFilter(QStringLiteral("模版文件(*.vfg)|*.vfg"));
        CdgSave.setFilterIndex(1);
        CdgSave.setDialogTitle(title);
    };

    if (name == QLatin1String("ToolGetModel")) {
        if (ask(QStringLiteral("系统默认的模版文件将替换当前的模版文件是否继续?")))
            loadTemplate(RS().DefaultModelFile);
    } else if (name == QLatin1String("ToolSetModel")) {
        // Without a docked chooser (no template at load) the tool does nothing.
        toolbar::Band *band = AB2->bands().find(kPickerBand);
        if (!band)
            return;
        // Each click flips the chooser band's visibility and floats it again.
        band->setVisible(!band->Visible());
        band->setDockingArea(toolbar::area::Floating);
        AB2->RecalcLayout();
    } else if (name == QLatin1String("ToolSave")) {
        const QString file = RS().SheetModelFile;
        try {
            // Save writes to the report state's template file, also after ToolOpen has loaded
            // another file.
            g.SaveGrid(file, 0);
        } catch (const vb::Error &e) {
            failed(file, e.description());
        }
    } else if (name == QLatin1String("ToolOpen")) {
        fileDialog(RS().SheetModelFile, QStringLiteral("打开票据模版..."));
        if (!CdgSave.ShowOpen(this))
            return;
        const QString file = CdgSave.FileName();
        if (file.isEmpty() ||
            !ask(QStringLiteral("模版文件[") + file + QStringLiteral("]将替换当前的模版文件是否继续?")))
            return;
        // The opened file's name then seeds the Save As dialog.
        nowModelName_ = file;
        loadTemplate(file);
    } else if (name == QLatin1String("ToolSaveAs")) {
        fileDialog(nowModelName_.isEmpty() ? RS().SheetModelFile : nowModelName_, QStringLiteral("票据模版另存为..."));
        if (!CdgSave.ShowSave(this))
            return;
        const QString file = CdgSave.FileName();
        if (file.isEmpty())
            return;
        // The replace question appears only when the chosen file already exists.
        if (QFileInfo::exists(file) &&
            !ask(QStringLiteral("模版文件将替换原有的[") + file + QStringLiteral("]模版文件是否继续?")))
            return;
        // The grid's save writes a whole new file and renames it over the old
        // one, so a failed save leaves the old template as it was.
        try {
            g.SaveGrid(file, 0);
        } catch (const vb::Error &e) {
            failed(file, e.description());
        }
    } else if (name == QLatin1String("ToolExcIN")) {
        ToolExcIN();
    } else if (name == QLatin1String("ToolExcOut")) {
        ToolExcOut();
    } else if (name == QLatin1String("ToolGridLine")) {
        // Grid lines toggle between 0 and 1.
        g.setGridLines(g.GridLines() != 0 ? 0 : 1);
    } else if (name == QLatin1String("ToolMerge")) {
        // Merging toggles between 0 and 1.
        g.setMergeCells(g.MergeCells() != 0 ? 0 : 1);
    } else if (name == QLatin1String("ToolExit")) {
        Unload();
    } else if (name.startsWith(QLatin1String("TG"))) {
        bool ok = false;
        // "TG10" gives n = 10 and row 9, {2,2,2,2,-1,-1}. Colour 0 (black) with those widths draws
        // heavy outer edges and keeps the inner lines.
        const int n = name.mid(2).toInt(&ok);
        if (!ok || n < 1 || n > 12)
            return;
        const int *p = kBorderPresets[n - 1];
        g.CellBorder(0, p[0], p[1], p[2], p[3], p[4], p[5]);
    } else if (name.startsWith(QLatin1String("TA"))) {
        bool ok = false;
        const int n = name.mid(2).toInt(&ok);
        if (!ok || n < 1 || n > 9)
            return;
        int r1, c1, r2, c2;
        g.GetSelection(r1, c1, r2, c2);
        // TAn stores alignment n - 1 over the selection. TA5 gives 4, centre and middle by
        // alignPicture's mapping.
        g.setCell(grid::CpAlignment, r1, c1, r2, c2, vb::Variant(int32_t(n - 1)));
    }
}
