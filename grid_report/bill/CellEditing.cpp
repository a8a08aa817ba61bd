// The designer's cell editing: the pick lists a right click opens beside a
// cell, the writers that put a pick into the whole merged range after looking
// at its neighbours, the caption editor, the rules that hide the lists, the
// docking of the template chooser and the source token of a cell.
#include "grid_report/bill/F_ShtModel.h"
#include "grid_report/bill/FmPFile.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/Screen.h"
#include "platform/grid/GridView.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

// Returns the text of cell (r, c), or nullopt outside the grid. SetCellField and SumList_Click use
// it to compare a pick with the cells around a merged range. For a range that starts on row 0, r1
// - 1 is -1, so nothing lies above it.
std::optional<QString> F_ShtModel::neighbour(int r, int c) const
{
    const grid::GridModel &g = VFgrid->model();
    // Past the grid's edge there is no neighbour, so nothing there is equal.
    if (r < 0 || c < 0 || r >= g.Rows() || c >= g.Cols())
        return std::nullopt;
    return g.TextMatrix(r, c);
}

// Hides all three pick lists. A left-button drag and a scroll both call it, so a list never stays
// open beside a cell that has moved.
void F_ShtModel::hideLists()
{
    HeadDownList->hide();
    GridDownList->hide();
    SumList->hide();
}

void F_ShtModel::VFgrid_MouseDown(int16_t Button, int16_t, float, float)
{
    grid::GridModel &g = VFgrid->model();
    const int r = VFgrid->MouseRow(), c = VFgrid->MouseCol();
    // The outer cells take no pick: columns 0 and 1, rows 0 and 1, and the last row and column.
    // Column 1 of the current row is read below as that row's marker.
    if (c == g.Cols() - 1 || c <= 1 || r == g.Rows() - 1 || r <= 1)
        return;
    // Only the right button (2) opens a list, and not while a workbook exchange holds the
    // designer.
    if (Button != 2 || IsExcelBusy)
        return;
    int r1, c1, r2, c2;
    g.GetMergedRange(r, c, r1, c1, r2, c2);
    // Selecting the range's top-left cell makes it the current cell. Its row's marker then picks
    // the list, and the cell's position places it.
    g.Select(r1, c1);

    forms::ListBox *list = nullptr;
    // The kind of row, read from the marker text in column 1, decides which list opens.
    switch (sheet::rowKindOfMarkerText(g.TextMatrix(g.Row(), 1))) {
    case sheet::RowKind::Data: list = GridDownList; break;
    case sheet::RowKind::Subtotal: list = SumList; break;
    case sheet::RowKind::Head: list = HeadDownList; break;
    }
    // The grid's origin is turned into form twips, the unit the cell positions and list sizes
    // below are in.
    const QPoint at = VFgrid->mapTo(this, QPoint(0, 0));
    const int32_t gridLeft = forms::Screen::twipsX(at.x());
    const int32_t gridTop = forms::Screen::twipsY(at.y());
    const int32_t cellLeft = VFgrid->CellLeft(), cellTop = VFgrid->CellTop();
    const int32_t cellWidth = VFgrid->CellWidth(), cellHeight = VFgrid->CellHeight();
    // The list's right edge lines up 15 twips past the cell's right edge, clamped at the form's
    // left. Example: gridLeft 0, cellLeft 1000, cellWidth 800, list width 2115 gives -300, which
    // becomes 0.
    int32_t left = gridLeft + cellLeft + cellWidth - list->Width() + 15;
    if (left < 0)
        left = 0;
    int32_t top = gridTop + cellTop + cellHeight;
    // A list that would pass the form's bottom opens above the cell instead. Subtracting the list
    // height and the cell height puts the list's bottom at the cell's top.
    if (top + list->Height() > ScaleHeight())
        top = top - list->Height() - cellHeight;
    list->Move(left, top);
    list->show();
    list->raise();
    list->SetFocus();
}

void F_ShtModel::VFgrid_MouseMove(int16_t Button, int16_t, float, float)
{
    // Only a drag with the left button hides the lists and gives the grid back its focus.
    if (Button != 1)
        return;
    hideLists();
    VFgrid->setFocus(Qt::MouseFocusReason);
}

void F_ShtModel::VFgrid_BeforeScroll() { hideLists(); }

void F_ShtModel::VFgrid_DblClick()
{
    grid::GridModel &g = VFgrid->model();
    int s1, t1, s2, t2;
    g.GetSelection(s1, t1, s2, t2);
    int r1, c1, r2, c2;
    g.GetMergedRange(s1, t1, r1, c1, r2, c2);
    const QString text = g.TextMatrix(r1, c1);
    // A cell whose text starts with '<' is not edited here as a caption.
    if (text.startsWith(QLatin1Char('<')))
        return;
    const QString answer = forms::InputBox(QStringLiteral("请输入要编辑的文本标题信息(不许为空字符串)"),
                                           forms::defaultMessageTitle(), text, this);
    // An empty answer is written only when the old text was already blank after Trim. So "金额"
    // answered with "" stays as it is, while "  " answered with "" is written.
    if (!answer.isEmpty() || vb::Trim(text).isEmpty())
        g.setCell(grid::CpText, r1, c1, r2, c2, vb::Variant(answer));
}

// Writes Value into the whole merged range, unless the value equals the text above or left of the
// top-left cell, or below or right of the bottom-right cell. Equal neighbours can make the grid
// merge the cells together. Returns false only when that check refuses the value.
bool F_ShtModel::SetCellField(const QString &Value, bool Ask)
{
    grid::GridModel &g = VFgrid->model();
    int r1, c1, r2, c2;
    g.GetMergedRange(g.Row(), g.Col(), r1, c1, r2, c2);
    const std::optional<QString> around[] = {neighbour(r1 - 1, c1), neighbour(r1, c1 - 1), neighbour(r2 + 1, c2),
                                             neighbour(r2, c2 + 1)};
    bool equal = false;
    for (const auto &n : around)
        equal = equal || (n && *n == Value);
    if (equal) {
        // Only the blank value asked for with Ask may stand next to an equal neighbour, and only
        // after a Yes. A No keeps the cell and still returns true, so the caller shows no second
        // message.
        if (!Ask || Value != sheet::kBlank)
            return false;
        if (forms::MsgBox(QStringLiteral("你是否坚持要把此栏目的字段清除，请注意，由于相邻表格已为空这有可能会造成表格的重新合并！"),
                          forms::vbYesNo + forms::vbDefaultButton2, forms::defaultMessageTitle(), this) != forms::vbYes)
            return true;
    }
    g.setCell(grid::CpText, r1, c1, r2, c2, vb::Variant(Value));
    return true;
}

void F_ShtModel::pickField(forms::ListBox *list)
{
    const QString text = list->Text();
    // The list's blank item stands for the sheet's blank value.
    const QString value = text == sheet::kBlankItem ? sheet::kBlank : text;
    // A false return means a neighbour already holds this field, so the user is asked to pick
    // another.
    if (!SetCellField(value, true))
        forms::MsgBox(QStringLiteral("在此单元格的相邻列已有与此字段相同的字段，请选择一个不同的字段！"),
                      forms::vbExclamation, greport::libraryMessageTitle(), this);
    list->hide();
    VFgrid->model().setRedraw(1);
}

void F_ShtModel::HeadDownList_Click() { pickField(HeadDownList); }

void F_ShtModel::GridDownList_Click() { pickField(GridDownList); }

void F_ShtModel::SumList_Click()
{
    grid::GridModel &g = VFgrid->model();
    int r1, c1, r2, c2;
    g.GetMergedRange(g.Row(), g.Col(), r1, c1, r2, c2);
    // The subtotal text is built from the pick, the current column and the range's left and right
    // neighbours. It is written over the whole range without SetCellField's neighbour check.
    const QString text = sheet::subtotalText(SumList->Text(), g.Col(), neighbour(r1, c1 - 1), neighbour(r2, c2 + 1));
    g.setCell(grid::CpText, r1, c1, r2, c2, vb::Variant(text));
    SumList->hide();
    g.setRedraw(1);
}

QString F_ShtModel::GetCellSource(int16_t Row, int16_t Col) const
{
    const vb::Variant data = VFgrid->model().cellData(Row, Col);
    // A cell with empty or null data has no source token and gives an empty string.
    if (data.isEmpty() || data.isNull())
        return QString();
    return sheet::cellSource(vb::CStr(data));
}

void F_ShtModel::DockTemplatePicker()
{
    // The chooser is one shared instance. The callback holds a QPointer, so a template applied
    // after this designer has gone does nothing.
    FmPFile *picker = FmPFile::instance();
    DockedPicker = picker;
    picker->applyTemplate = [self = QPointer<F_ShtModel>(this)](const QString &file) {
        if (self)
            self->loadTemplate(file);
    };
    // The chooser docks floating into AB2. ToolSetModel later finds its band by the name
    // kPickerBand.
    picker->DockYourselfTo(*AB2, false, toolbar::area::Floating, 7, 0);
    AB2->RecalcLayout();
}
