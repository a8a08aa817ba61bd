/*
 * Shows the report's main grid as a column-settings grid, one row per main column, so the user can
 * tick visibility, retitle, resize, align, format, sort and reorder columns. InitGrid fills the
 * rows from the main grid, and the edit and mouse handlers wired in the constructor keep edits
 * valid and let rows be dragged into a new order. rebuildLists then reads the rows back, top to
 * bottom, into the comma- or slash-joined lists held in ReportState. reloadSavedGrids separately
 * reloads the head, main and foot grids from files saved beside the report.
 */
#include "grid_report/report/ColumnDesign.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/files/Files.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/GridView.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <QCursor>
#include <QWidget>

namespace greport {

// Each combo entry pairs the stored number after '#' with the label shown to the user.
const QString kDesignAlignList =
    QStringLiteral("#5;中 下|#4;中 中|#3;中 上|#9;默认|#2;左 下|#1;左 中|#0;左 上|#8;右 下|#7;右 中|#6;右 上");
const QString kDesignFormatList = QStringLiteral(
    ";|#0;整数|#0.0;一位小数|#0.00;两位小数|#0.000;三位小数|#0.0000;四位小数|#0.00000;五位小数|#0.000000;六位小数|##,###,##0.00;货币");
// The stored values cover 0 to 8, which is why InitGrid shows any higher sort value as 0.
const QString kDesignSortList = QStringLiteral(
    "#0;不排序|#1;普通升序|#2;普通降序|#3;数据升序|#4;数据降序|#7;文字升序|#8;文字降序|#5;字母升序|#6;字母降序");

namespace {

constexpr int32_t kRed = 255;

// The report's grids are the grid layer's faces; anything else is refused
// as the wrong type.
grid::GridModel &requiredModel(const GridRef &ref)
{
    auto face = std::dynamic_pointer_cast<grid::GridObject>(ref);
    // A null ref also fails the cast, so it throws here too.
    if (!face)
        throw vb::Error(13);
    return face->model();
}

// A check-box cell reads as ticked as the grid draws it.
bool ticked(const QString &text)
{
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    // "-1" and "1" count as ticked; "0", "False" and other non-numeric text do not.
    return vb::IsNumeric(vb::Variant(text)) && vb::Val(text) != 0;
}

QString handOver(ReportState &rs, const char *name)
{
    // The temporary grid files live in the report's folder, or the work folder when there is none.
    return rs.reportPathOrWorkFolder() + QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

ColumnDesign::ColumnDesign(grid::GridView &vf, QWidget &hint) : vf_(vf), hint_(hint)
{
    // Only the title row exists until InitGrid adds one row per main column; the fixed first
    // column holds the index.
    grid::GridModel &g = vf_.model();
    g.setCols(ColCount);
    g.setRows(1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    static const char16_t *const titles[] = {u"序号", u"可见", u"标  题", u"宽度", u"对齐方式", u"显示格式", u"排序方式"};
    static const int widths[] = {420, 450, 1575, 540, 795, 900, 900};
    for (int c = 0; c < ColCount; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf16(titles[c]));
        g.setColWidth(c, widths[c]);
    }
    g.setColKey(ColItem, QStringLiteral("Item"));
    g.setColKey(ColCaption, QStringLiteral("Caption"));
    // The boolean type makes the visible column a check box, whose text rebuildLists reads back
    // through ticked().
    g.setColDataType(ColVisible, grid::DTBoolean);
    g.setEditable(grid::EditKbdMouse);

    connect(&vf_, &grid::GridView::BeforeEdit, this, [this](int r, int c, bool &cancel) { beforeEdit(r, c, cancel); });
    connect(&vf_, &grid::GridView::AfterEdit, this, [this](int r, int c) { afterEdit(r, c); });
    connect(&vf_, &grid::GridView::KeyPress, this, [](int16_t &k) { filterNumberKey(k); });
    connect(&vf_, &grid::GridView::BeforeMouseDown, this,
            [this](int16_t button, int16_t, float x, float y, bool &) { beforeMouseDown(button, x, y); });
    connect(&vf_, &grid::GridView::AfterRowMove, this, [this](int from, int to) { afterRowMove(from, to); });
}

void ColumnDesign::InitGrid(ReportState &rs)
{
    try {
        rs.ErrorText.clear();
        grid::GridModel &g = vf_.model();
        g.setRows(1);
        // Reset first, so an early return leaves caption editing blocked in beforeEdit.
        mainFixedRows_ = 0;
        if (!rs.MainGridObj)
            return;
        grid::GridModel &main = requiredModel(rs.MainGridObj);
        if (main.Cols() == 0)
            return;
        mainFixedRows_ = main.FixedRows();
        if (main.FixedRows() == 0) {
            // Nothing names the columns: the grid keeps its title row, and the
            // first row written, which the grid has not got, ends the fill.
            vf_.setRowMoving(false);
            vf_.setEnabled(true);
            hint_.setVisible(false);
            g.setTextMatrix(1, ColItem, QString());
            return;
        }
        g.setRows(main.Cols() + 1);
        // Rows for the main grid's fixed columns stay fixed along with the title row.
        g.setFixedRows(main.FixedCols() + 1);
        vf_.setRowMoving(true);
        // Only administrators see and change the display format.
        g.setColHidden(ColFormat, !rs.IsAdmin);
        for (int c = 0; c < main.Cols(); ++c) {
            const int r = c + 1;
            QString path;
            for (int h = 0; h < main.FixedRows(); ++h)
                path += QLatin1Char('\\') + main.TextMatrix(h, c);
            // Drops the leading separator, so header rows "Sales" and "Qty" give the caption
            // "Sales\Qty".
            path.remove(0, 1);
            // The column's key travels as row data, so rebuildLists can record the new order after
            // rows are dragged.
            const vb::Variant key = main.ColData(c);
            g.setRowData(r, key);
            g.setTextMatrix(r, ColItem, vb::CStr(key));
            g.setTextMatrix(r, ColVisible, main.ColHidden(c) ? QStringLiteral("False") : QStringLiteral("True"));
            g.setTextMatrix(r, ColCaption, path);
            g.setTextMatrix(r, ColWidth, QString::number(main.ColWidth(c)));
            g.setTextMatrix(r, ColAlign, QString::number(main.ColAlignment(c)));
            g.setTextMatrix(r, ColFormat, main.ColFormat(c));
            const int sort = main.ColSort(c);
            g.setTextMatrix(r, ColSort, QString::number(sort <= 8 ? sort : 0));
        }
        vf_.setEnabled(true);
        g.setColComboList(ColAlign, kDesignAlignList);
        g.setColComboList(ColFormat, kDesignFormatList);
        g.setColComboList(ColSort, kDesignSortList);
    } catch (...) {
        // Any failure, including a main grid of the wrong type, is reported through the error text
        // instead of being thrown.
        SetErrText(QStringLiteral("InitGrid"), QStringLiteral("0"), QString());
    }
}

// Row 1 onward holds columns, so a grid with only its title row has nothing to rebuild.
bool ColumnDesign::canRebuild() const { return vf_.isEnabled() && vf_.model().Rows() > 1; }

void ColumnDesign::rebuildLists(ReportState &rs)
{
    const grid::GridModel &g = vf_.model();
    QStringList order, visible, names, widths, aligns, formats, sorts;
    for (int r = 1; r < g.Rows(); ++r) {
        order << vb::CStr(g.RowData(r));
        // Visibility is normalised to "True" or "False" whatever text the check box holds.
        visible << (ticked(g.TextMatrix(r, ColVisible)) ? QStringLiteral("True") : QStringLiteral("False"));
        names << g.TextMatrix(r, ColCaption);
        widths << g.TextMatrix(r, ColWidth);
        aligns << g.TextMatrix(r, ColAlign);
        formats << g.TextMatrix(r, ColFormat);
        sorts << g.TextMatrix(r, ColSort);
    }
    rs.MainColOrder.clear();
    rs.MainColVisible.clear();
    rs.MainColNames.clear();
    rs.MainColWidths.clear();
    rs.MainColAligns.clear();
    rs.MainColFormats.clear();
    rs.MainColSorts.clear();
    // Unlike InitGrid this has no catch, so a main grid of the wrong type throws error 13 to the
    // caller.
    if (rs.MainGridObj)
        requiredModel(rs.MainGridObj).setExplorerBar(grid::ExMove);
    const QChar comma(u','), slash(u'/');
    rs.MainColOrder = settings::encodeList(order, comma);
    rs.MainColVisible = settings::encodeList(visible, comma);
    rs.MainColNames = settings::encodeList(names, comma);
    rs.MainColWidths = settings::encodeList(widths, comma);
    rs.MainColAligns = settings::encodeList(aligns, comma);
    // Formats are joined with '/' because a format such as "##,###,##0.00" contains commas.
    rs.MainColFormats = settings::encodeList(formats, slash);
    rs.MainColSorts = settings::encodeList(sorts, comma);
}

void ColumnDesign::beforeEdit(int row, int col, bool &cancel)
{
    grid::GridModel &g = vf_.model();
    if (col == ColCaption) {
        // A caption path over several header rows has no single text to edit.
        if (mainFixedRows_ != 1) {
            cancel = true;
            return;
        }
        // The text before editing is kept as cell data so afterEdit can put it back.
        g.setCellData(row, col, vb::Variant(g.TextMatrix(row, col)));
    } else if (col == ColWidth) {
        g.setCellData(row, col, vb::Variant(g.TextMatrix(row, col)));
    }
}

void ColumnDesign::afterEdit(int row, int col)
{
    grid::GridModel &g = vf_.model();
    const QString text = g.TextMatrix(row, col);
    if (col == ColWidth) {
        // Invalid widths are undone: typing "abc" or "-5" over "540" restores "540".
        if (!vb::IsNumeric(vb::Variant(text)) || vb::Val(text) < 0)
            g.setTextMatrix(row, col, vb::CStr(g.cellData(row, col)));
    } else if (col == ColCaption) {
        if (text.isEmpty())
            g.setTextMatrix(row, col, vb::CStr(g.cellData(row, col)));
    }
}

void ColumnDesign::beforeMouseDown(int16_t button, float, float)
{
    grid::GridModel &g = vf_.model();
    const int r = vf_.MouseRow();
    const int c = vf_.MouseCol();
    // The drag is taken in the key and caption columns, where the hint tells
    // the user to drag; presses elsewhere tick the box, drop the lists down
    // and start edits as the grid does.
    if (button != 1 || r < g.FixedRows() || r >= g.Rows() || (c != ColItem && c != ColCaption))
        return;
    // The dragged row is painted from the first scrollable column to the last while it moves.
    g.setCell(grid::CpBackColor, r, g.FixedCols(), r, g.Cols() - 1, vb::Variant(kRed));
    vf_.DragRow(r, QCursor(Qt::SizeVerCursor));
}

void ColumnDesign::afterRowMove(int, int to)
{
    grid::GridModel &g = vf_.model();
    // Only a landing row inside the grid is touched; turning the custom format off covers the same
    // span that beforeMouseDown painted.
    if (to >= 0 && to < g.Rows())
        g.setCell(grid::CpCustomFormat, to, g.FixedCols(), to, g.Cols() - 1, vb::Variant(false));
}

void reloadSavedGrids(ReportState &rs, bool keyCheck)
{
    auto load = [&](const GridRef &ref, const char *name) {
        const QString file = handOver(rs, name);
        // A missing grid or a missing file is skipped without error.
        if (ref && files::ordinaryFileExists(file))
            requiredModel(ref).LoadGrid(file, 0);
    };
    if (!keyCheck) {
        // Each grid is loaded in its own vb::step, separately from the other two.
        vb::step([&] { load(rs.HeadGridObj, "TmpHeadRpt.vfg"); });
        vb::step([&] { load(rs.MainGridObj, "TmpMainRpt.vfg"); });
        vb::step([&] { load(rs.FootGridObj, "TmpFootRpt.vfg"); });
        return;
    }
    load(rs.HeadGridObj, "TmpHeadRpt.vfg");
    load(rs.MainGridObj, "TmpMainRpt.vfg");
    // A report without a main table has no keys to check; the rest goes on.
    if (rs.MainGridObj) {
        grid::GridModel &main = requiredModel(rs.MainGridObj);
        for (int c = 0; c < main.Cols(); ++c) {
            const QString key = main.ColKey(c);
            // The first column without a key marks the changes as not to be saved and stops
            // copying, leaving the later columns' data as loaded.
            if (key.isEmpty()) {
                rs.NotSaveChange = true;
                break;
            }
            // The key becomes the column data that InitGrid later shows and stores as each row's
            // key.
            main.setColData(c, vb::Variant(key));
        }
    }
    load(rs.FootGridObj, "TmpFootRpt.vfg");
}

}  // namespace greport
