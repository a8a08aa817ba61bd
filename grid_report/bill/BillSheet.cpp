// The sheet build of the bill preview: template, markers, head fields, data
// block and the grid's fit to the page.
#include "grid_report/bill/BillSheet.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/BillPaging.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace greport {

namespace {

// The prompts FillHeadFields shows, in this order, for the placeholders <相关说明>, <相关票号> and <相关人员>.
const QString kAskPrompts[3] = {QStringLiteral("请输入票据的相关说明"), QStringLiteral("请输入票据的相关票号"),
                                QStringLiteral("请输入票据的相关人员")};

// A text that VB's IsNumeric accepts: FillHeadFields leaves such cells alone, and SetCellText uses
// it to find long numbers.
bool readsAsNumber(const QString &t) { return vb::IsNumeric(vb::Variant(t)); }

// Keys of the head and column tables compare without case.
QString keyOf(const QString &t) { return t.toCaseFolded(); }

// The host's columns by key: "<" + header path + ">" gives the column + 1,
// the leftmost of equal paths.
QHash<QString, int32_t> columnKeys(const grid::HostGrid &host)
{
    // A path seen again keeps the first column's value, so the leftmost column wins. Values are
    // column + 1, which leaves 0 free to mean "no column" in DataBlock::source; for example, a key
    // in column 3 maps to 4.
    QHash<QString, int32_t> keys;
    const int cols = host.Cols();
    for (int c = 0; c < cols; ++c) {
        const QString key = keyOf(QStringLiteral("<") + sheet::headerPath(host, c) + QStringLiteral(">"));
        if (!keys.contains(key))
            keys.insert(key, c + 1);
    }
    return keys;
}

}  // namespace

// Null when ref is null or holds something other than a GridObject; otherwise it points at that
// object's model.
const grid::HostGrid *hostGridOf(const std::shared_ptr<automation::Dispatchable> &ref)
{
    auto face = std::dynamic_pointer_cast<grid::GridObject>(ref);
    return face ? &face->model() : nullptr;
}

// For example, page 2000 at 150% gives 3000, which is held to 2000; at -10% it gives 0.
double placeOnPage(double pageSize, double percent)
{
    const double v = pageSize * percent / 100.0;
    // A NaN fails this test as well, so a percent that is no number places at 0.
    if (!(v >= 0))
        return 0;  // before the page, or no number at all
    return std::min(v, pageSize);
}

// Reads at most kNoteFileBytes + 1 bytes; the extra byte only shows whether the file goes past the
// bound. A file that will not open raises error 75.
QStringList BillSheet::noteFileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::Error(75, QStringLiteral("无法打开文件[") + path + QStringLiteral("]"));
    // Reads at most one byte past the bound.
    QByteArray bytes = f.read(qint64(kNoteFileBytes) + 1);
    bool cut = bytes.size() > kNoteFileBytes;
    if (cut) {
        // Finds the last CR or LF within the bound, so that only whole lines are kept. For
        // example, with a bound of 10 and an LF at byte 6, 7 bytes stay. With no line end, the cut
        // falls on a code-page character boundary instead.
        const qsizetype end = std::max(bytes.lastIndexOf('\n', kNoteFileBytes - 1), bytes.lastIndexOf('\r', kNoteFileBytes - 1));
        // One line past the bound is cut between two characters of the code
        // page; the byte after the bound, read with it, tells whether a lead
        // byte just within it starts a pair.
        bytes.truncate(end >= 0 ? end + 1 : text::gbkCharacterBoundary(bytes, kNoteFileBytes));
    }
    // CR LF, LF or CR end a line; nothing after the last end is no line.
    const QString text = text::fromGbk(bytes);
    // Splits the text into lines: "a\r\nb\n\nc" gives "a", "b", "" and "c". An empty line between
    // two ends is kept.
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r' || ch == u'\n') {
            lines << line;
            line.clear();
            // A CR directly followed by LF ends only one line.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line += ch;
        }
    }
    if (!line.isEmpty())
        lines << line;
    // The line cap counts as a cut as well, so it also raises the warning.
    if (lines.size() > kNoteFileLines) {
        lines.resize(kNoteFileLines);
        cut = true;
    }
    // noteFileWarned is kept on the sheet, so one BillSheet warns at most once however many notes
    // are cut.
    if (cut && !noteFileWarned) {
        noteFileWarned = true;
        forms::MsgBox(QStringLiteral("注释文件[") + path + QStringLiteral("]过长，票据上只打印其开头部分（最多%1行）。")
                          .arg(kNoteFileLines),
                      forms::vbExclamation, QStringLiteral("系统提示"));
    }
    return lines;
}

// ---- the sheet ----

void BillSheet::ShowVFgrid()
{
    // Redraw stays off for the whole build. Every error path turns it back on, records the error
    // through SetErrText and rethrows it to the caller.
    auto &rs = RS();
    rs.ErrorText.clear();
    try {
        VFgrid.setRedraw(0);
        VFgrid.Clear();
        const QString path = rs.SheetModelFile;
        // A template that is missing, or is not a plain file, raises error 53 before anything is
        // loaded.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw vb::Error(53, QStringLiteral("系统没有找到所需的[") + path + QStringLiteral("]模版文件！"));
        VFgrid.LoadGrid(path);
        // Blanks the cells whose text is a marker. Their cell data still holds the marker, and
        // that is what ShowMarkers(true) writes back.
        ShowMarkers(false);
        VFgrid.setGridLines(0);
        VFgrid.setWordWrap(rs.IsWordWrap);
        // Rows are sized to wrapped text only when word wrap is on and the platform is not 1.
        if (GetWinPlatform() != 1 && rs.IsWordWrap) {
            // Rows fit the wrapped texts as the print document breaks them.
            if (measurer)
                VFgrid.setTextMeasurer(measurer);
            VFgrid.setAutoSizeMode(1);
            wait(0.05f);
            if (VFgrid.Cols() > 0)
                VFgrid.AutoSize(0, VFgrid.Cols() - 1);
            wait(0.05f);
        }
        FillHeadFields(rs.HeadCollection().get());
        const grid::HostGrid *host = hostGridOf(rs.MainGridObj);
        // Only a host with rows below its fixed rows fills the data block.
        if (host && host->Rows() - host->FixedRows() > 0) {
            // The first host row of the sheet, kept within the whole numbers.
            const int64_t bof = int64_t(host->FixedRows()) + (int64_t(rs.PageNo) - 1) * rs.PageRowCount;
            const int32_t bofRow =
                int32_t(std::clamp<int64_t>(bof, 0, std::numeric_limits<int32_t>::max()));
            FillGridData(host, rs.PageRowCount, bofRow, rs.IsRowFillNull, rs.GridLineStyle);
        }
        // After the fill, the marker rows and columns are shrunk: column 0 and rows 0 and 1 get no
        // size, and column 1, the last column and the last row get 10.
        VFgrid.setBorderStyle(0);
        VFgrid.setGridLines(0);
        VFgrid.setGridLinesFixed(0);
        const int cols = VFgrid.Cols(), rows = VFgrid.Rows();
        if (cols > 0) {
            VFgrid.setColWidth(0, 0);
            if (cols > 1)
                VFgrid.setColWidth(1, 10);
            // The cols > 2 test keeps column 1 from also being handled as the last column.
            if (cols > 2)
                VFgrid.setColWidth(cols - 1, 10);
        }
        if (rows > 0) {
            VFgrid.setRowHeight(0, 0);
            if (rows > 1)
                VFgrid.setRowHeight(1, 0);
            if (rows > 2)
                VFgrid.setRowHeight(rows - 1, 10);
        }
        VFgrid.setRedraw(1);
        // An empty template gets no scaling; redraw is already back on.
        if (cols == 0)
            return;
        // Width scaling runs only when fit-to-width is set and the rate is positive.
        if (rs.IsFitWidth && rs.TableWidthRate > 0)
            scaleWidths(rs.TableWidthRate);
        wait(0.05f);
    } catch (const vb::Error &) {
        VFgrid.setRedraw(1);
        SetErrText(QStringLiteral("ShowVFgrid"), QStringLiteral("0"), QString());
        throw;
    }
}

// Scales every visible column by the same factor so that their sum reaches the target. Hidden
// columns keep their widths.
void BillSheet::scaleWidths(int32_t rate)
{
    // For example, UsableWidth 9000 at rate 50 gives a target of 4500; visible widths of 1000 and
    // 2000 (sum 3000) become 1500 and 3000.
    const double target = std::nearbyint(double(UsableWidth) * rate / 100.0);
    int64_t sum = 0;
    for (int c = 0; c < VFgrid.Cols(); ++c)
        if (!VFgrid.ColHidden(c))
            sum += VFgrid.ColWidth(c);
    // With no visible width there is nothing to scale by, so the division is avoided.
    if (sum <= 0)
        return;
    for (int c = 0; c < VFgrid.Cols(); ++c)
        if (!VFgrid.ColHidden(c))
            VFgrid.setColWidth(c, double(int64_t(VFgrid.ColWidth(c)) * int64_t(target)) / double(sum));
}

// The start, data and subtotal markers sit in column 1 and the end marker in the last column.
// Fewer than two columns means there is no marker column.
void BillSheet::ShowMarkers(bool show)
{
    const int rows = VFgrid.Rows(), cols = VFgrid.Cols();
    if (cols < 2)
        return;
    // Hiding clears a cell only when its shown text is the marker. Showing restores the text only
    // where the cell data holds the marker.
    auto mark = [&](int r, int c, const QString &marker) {
        if (!show) {
            if (VFgrid.TextMatrix(r, c) == marker)
                VFgrid.setTextMatrix(r, c, QString());
        } else if (vb::CStr(VFgrid.cellData(r, c)) == marker) {
            VFgrid.setTextMatrix(r, c, marker);
        }
    };
    for (int r = 0; r < rows; ++r) {
        mark(r, 1, sheet::kStartMarker);
        mark(r, 1, sheet::kDataMarker);
        mark(r, 1, sheet::kSumMarker);
        mark(r, cols - 1, sheet::kEndMarker);
    }
}

// Fills the placeholders inside the marker frame from the head collection and from a set of
// built-in fields. A placeholder that has no value leaves its cell unchanged.
void BillSheet::FillHeadFields(const vb::Collection *headCollection)
{
    if (!headCollection || headCollection->Count() == 0)
        return;
    auto &rs = RS();
    // Items without "^" are ignored. For a name given twice, the first value is kept. Keys are
    // case-folded and wrapped in angle brackets, the same form as the cell texts they are matched
    // against.
    QHash<QString, QString> table;
    for (const vb::Variant &item : *headCollection) {
        vb::step([&] {
            const QString text = vb::CStr(item);
            if (!text.contains(u'^'))
                return;
            const QString key = keyOf(QStringLiteral("<") + headItemName(text) + QStringLiteral(">"));
            if (!table.contains(key))
                table.insert(key, headItemValueOf(text));
        });
    }
    const int rows = VFgrid.Rows(), cols = VFgrid.Cols();
    // Rows and columns from 2 up to the second-to-last are scanned, which stays clear of the
    // marker rows and columns.
    for (int r = 2; r <= rows - 2; ++r) {
        for (int c = 2; c <= cols - 2; ++c) {
            vb::step([&] {
                const QString t = vb::Trim(VFgrid.TextMatrix(r, c));
                // Empty cells, blank cells and numbers are not placeholders.
                if (t.isEmpty() || t == sheet::kBlank || readsAsNumber(t))
                    return;
                QString value;
                if (t == QStringLiteral("<票据页码>")) {
                    // For example, the second sheet of five reads 第2张/共5张.
                    value = QStringLiteral("第%1张/共%2张").arg(rs.PageNo).arg(rs.PageTotal);
                } else if (t == QStringLiteral("<相关说明>")) {
                    // Each cell holding one of these placeholders asks again every time a sheet is
                    // built.
                    value = forms::InputBox(kAskPrompts[0], QStringLiteral("系统提示")) + sheet::kBlank;
                } else if (t == QStringLiteral("<相关票号>")) {
                    value = forms::InputBox(kAskPrompts[1], QStringLiteral("系统提示")) + sheet::kBlank;
                } else if (t == QStringLiteral("<相关人员>")) {
                    value = forms::InputBox(kAskPrompts[2], QStringLiteral("系统提示")) + sheet::kBlank;
                } else if (t == QStringLiteral("<打印日期>")) {
                    value = vb::Format(vb::Variant(vb::Date()), QStringLiteral("Short Date")) + sheet::kBlank;
                } else if (t == QStringLiteral("<打印时间>")) {
                    value = vb::Format(vb::Variant(vb::Time()), QStringLiteral("Long Time")) + sheet::kBlank;
                } else {
                    // The cell is matched without case against the head table.
                    auto it = table.constFind(keyOf(t));
                    if (it == table.constEnd())
                        return;
                    value = *it;
                }
                SetCellText(value, r, c);
            });
        }
    }
    vb::clearLastError();
}

// The text is written only through the top-left cell of a merged range, and is then spread over
// the whole range.
void BillSheet::SetCellText(const QString &text, int row, int col)
{
    QString v = vb::Trim(text);
    // A 10-character number above 10^9, such as "1234567890", is prefixed with kBlank.
    if (v.size() == 10 && readsAsNumber(v) && vb::CDbl(vb::Variant(v)) > 1000000000.0)
        v = sheet::kBlank + v;
    // An empty value becomes one space.
    if (v.isEmpty())
        v = QStringLiteral(" ");
    int r1, c1, r2, c2;
    VFgrid.GetMergedRange(row, col, r1, c1, r2, c2);
    if (r1 != row || c1 != col)
        return;
    const int rows = VFgrid.Rows(), cols = VFgrid.Cols();
    // Neighbours are read only when they lie inside rows and columns 1 and beyond. Row 0 and
    // column 0 are never read; a side with no neighbour stays empty.
    std::array<QString, 4> around;  // above, left, right, below
    if (r1 - 1 > 0)
        around[0] = VFgrid.TextMatrix(r1 - 1, col);
    if (c1 - 1 > 0)
        around[1] = VFgrid.TextMatrix(row, c1 - 1);
    if (c2 + 1 <= cols - 1)
        around[2] = VFgrid.TextMatrix(row, c2 + 1);
    if (r2 + 1 <= rows - 1)
        around[3] = VFgrid.TextMatrix(r2 + 1, col);
    v = sheet::separated(v, around);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            VFgrid.setTextMatrix(r, c, v);
}

// The range stops one row above row2. The borders passed as kBorderUnchanged keep their current
// setting.
void BillSheet::ClearRowBorders(int col, int row1, int row2)
{
    VFgrid.setFillStyle(1);
    VFgrid.Select(row1, col, row2 - 1, col);
    VFgrid.CellBorder(0, grid::kBorderUnchanged, 0, grid::kBorderUnchanged, 0, grid::kBorderUnchanged, 0);
}

// What the steps of one fill share: the pattern row, the groups and sources
// of its columns, and the lines inserted under it.
struct BillSheet::DataBlock {
    // The pattern row's index, or -1 when the template has none.
    int dataRow = -1;
    int cols = 0;
    int32_t bofRow = 0;
    int hostRows = 0;
    // Set to 1 on the first column of a merged group in the pattern row; 0 elsewhere, including
    // the columns a group covers.
    std::vector<char> groupStart;
    // The last column of the group that starts here.
    std::vector<int> groupEnd;
    // The host column + 1 to copy from, -3 for the line number within the sheet, -4 for the line
    // number across pages, or 0 to write a space.
    std::vector<int32_t> source;
    // The number of lines inserted under the pattern row.
    int lines = 0;
};

// False when there is nothing to fill: no host, an empty host, a host without a fixed heading row
// (warned once per sheet object), or a first row past the host's last row.
bool BillSheet::canFill(const grid::HostGrid *vGrid, int32_t vBOFRow)
{
    if (!vGrid || vGrid->Rows() == 0)
        return false;
    if (vGrid->FixedRows() < 1) {
        if (!headingWarned) {
            headingWarned = true;
            forms::MsgBox(QStringLiteral("要打印的表格缺少固定列头，请修改后再进行报表打印设置！"), forms::vbExclamation,
                          libraryMessageTitle());
        }
        return false;
    }
    return vBOFRow <= vGrid->Rows() - 1;
}

void BillSheet::clearAllBorders()
{
    // Borders are cleared from row 1 and column 1 to the far edges; called only for grid line
    // style 0.
    const int rows = VFgrid.Rows(), cols = VFgrid.Cols();
    vb::step([&] {
        if (rows > 1 && cols > 1) {
            VFgrid.setFillStyle(1);
            VFgrid.Select(1, 1, rows - 1, cols - 1);
            VFgrid.CellBorder(0, 0, 0, 0, 0, 0, 0);
        }
    });
}

// Walks the pattern row's merged ranges from column 2 to the second-to-last column. Each range
// that starts at column c becomes a group that takes its first cell's font.
void BillSheet::findGroups(DataBlock &b)
{
    const int dr = b.dataRow, cols = b.cols;
    for (int c = 2; c <= cols - 2;) {
        int r1 = dr, c1 = c, r2 = dr, c2 = c;
        vb::step([&] { VFgrid.GetMergedRange(dr, c, r1, c1, r2, c2); });
        // A column whose range starts further left is passed over one step at a time.
        if (c1 == c) {
            b.groupStart[size_t(c)] = 1;
            b.groupEnd[size_t(c)] = c2;
            vb::step([&] { VFgrid.setCellFont(dr, c, r2, c2, VFgrid.cellFont(dr, c)); });
            for (int k = c + 1; k <= c2 && k < cols; ++k)
                b.groupStart[size_t(k)] = 0;
            // For example, columns 3 to 5 merged give a group from 3 to 5, and the walk goes on at
            // 6. Taking the larger value makes sure the walk always moves on.
            c = std::max(c2 + 1, c + 1);
        } else {
            ++c;
        }
    }
}

// A host column named in the pattern cell wins over the two line-number placeholders. Cells that
// match nothing keep source 0.
void BillSheet::mapSources(DataBlock &b, const QHash<QString, int32_t> &keys)
{
    for (int c = 2; c <= b.cols - 2; ++c) {
        const QString t = VFgrid.TextMatrix(b.dataRow, c);
        auto it = keys.constFind(keyOf(t));
        if (it != keys.constEnd())
            b.source[size_t(c)] = *it;
        else if (t == QStringLiteral("<单页序号>"))
            b.source[size_t(c)] = -3;
        else if (t == QStringLiteral("<多页序号>"))
            b.source[size_t(c)] = -4;
    }
}

void BillSheet::insertLines(DataBlock &b, int32_t vLimtRows, bool vIsKeepRows)
{
    // All lines are alike, so they go in in one step.
    b.lines = 0;
    // For example, first row 41, a limit of 20 and 50 host rows give 9 lines. When rows are kept,
    // all 20 lines go in and the last 11 are left blank.
    for (int64_t k = b.bofRow; k < int64_t(b.bofRow) + vLimtRows; ++k) {
        if (!vIsKeepRows && k > b.hostRows - 1)
            break;
        ++b.lines;
    }
    vb::step([&] { VFgrid.insertRowsBelow(b.dataRow, b.lines, grid::CopyBillLine); });
}

void BillSheet::fillLines(const DataBlock &b, const grid::HostGrid &vGrid)
{
    // Line r shows host row bofRow + (r - dataRow) - 1.
    const int dr = b.dataRow;
    const int32_t pageTotal = RS().PageTotal;
    const int fixedHost = vGrid.FixedRows();
    for (int r = dr + 1; r <= dr + b.lines; ++r) {
        const int64_t h = int64_t(b.bofRow) + (r - dr) - 1;
        for (int c = 2; c <= b.cols - 2;) {
            const int32_t s = b.source[size_t(c)];
            QString text;
            if (h > b.hostRows - 1) {
                text = sheet::kBlank;
            } else if (s >= 1) {
                vb::step([&] { text = vb::CStr(vGrid.Cell(0, int(h), s - 1)); });
            } else if (s == -3) {
                text = QString::number(r - dr);
            } else if (s == -4) {
                // When there is more than one page, the host row is counted from the first data
                // row: with 1 fixed row, host row 41 shows 41. Otherwise the line number within
                // the sheet is shown.
                text = QString::number(pageTotal > 1 ? h + 1 - fixedHost : int64_t(r - dr));
            } else {
                text = QStringLiteral(" ");
            }
            int c2 = c;
            if (b.groupStart[size_t(c)]) {
                c2 = b.groupEnd[size_t(c)];
                // When a group's text equals the cell to its left or the cell above, it goes
                // through sheet::apartFromNeighbour first.
                if ((c - 1 >= 0 && text == VFgrid.TextMatrix(r, c - 1)) || text == VFgrid.TextMatrix(r - 1, c))
                    text = sheet::apartFromNeighbour(text);
                for (int k = c; k <= c2; ++k)
                    VFgrid.setTextMatrix(r, k, text);
            } else {
                VFgrid.setTextMatrix(r, c, text);
            }
            // The sheet's first line gives the host's formats.
            if (h == b.bofRow && s >= 1) {
                vb::step([&] {
                    const QString f = vGrid.ColFormat(s - 1);
                    for (int k = c; k <= c2; ++k)
                        VFgrid.setColFormat(k, f);
                });
            }
            c = c2 + 1;
        }
    }
}

void BillSheet::frameLines(const DataBlock &b, int sumRow, int32_t vGridLine)
{
    // Nothing is framed with two columns or fewer, or when the subtotal row lies above the pattern
    // row.
    if (b.cols <= 2 || sumRow - 1 < b.dataRow)
        return;
    int w[3] = {-1, -1, -1};
    // Styles 0 to 3 pick the border weights; any other style leaves the borders as they are.
    switch (vGridLine) {
    case 0: w[0] = 0; w[1] = 0; w[2] = 0; break;
    case 1: w[0] = 1; w[1] = 0; w[2] = 0; break;
    case 2: w[0] = 1; w[1] = 1; w[2] = 1; break;
    case 3: w[0] = 2; w[1] = 1; w[2] = 1; break;
    default: return;
    }
    vb::step([&] {
        VFgrid.setFillStyle(1);
        // The frame goes on the lines: the pattern row above them is removed
        // at the end and its edges with it.
        VFgrid.Select(b.lines > 0 ? b.dataRow + 1 : b.dataRow, 2, sumRow - 1, b.cols - 2);
        VFgrid.CellBorder(0, w[0], w[0], w[0], w[0], w[1], w[2]);
    });
}

void BillSheet::clearWorkbookRowLines(const DataBlock &b, int sumRow)
{
    // Columns of a workbook template whose cell had no top edge keep no
    // horizontal lines.
    for (int c = 1; c <= b.cols - 1; ++c) {
        vb::step([&] {
            // For example, data "x|$|1,0,1,1|$|y" yields the part "1,0,1,1". Its second field, 0,
            // clears the column's row lines from the pattern row to above the subtotal row.
            QString data = vb::CStr(VFgrid.cellData(b.dataRow, c));
            const int at = data.indexOf(QStringLiteral("|$|"));
            if (at >= 0) {
                data = data.mid(at + 3);
                const int next = data.indexOf(QStringLiteral("|$|"));
                if (next >= 0)
                    data = data.left(next);
            }
            const QStringList parts = data.split(u',');
            if (parts.size() >= 4 && vb::Val(parts.at(1)) <= 0)
                ClearRowBorders(c, b.dataRow, sumRow);
        });
    }
}

// Only columns that start a group take a subtotal.
void BillSheet::writeSubtotals(const DataBlock &b, int sumRow)
{
    const int dr = b.dataRow;
    for (int c = 2; c <= b.cols - 2; ++c) {
        if (!b.groupStart[size_t(c)])
            continue;
        vb::step([&] {
            // A subtotal text as the template reader takes it: the format is
            // everything after the first "/", so a unit may hold one
            // ("1/#,##0.00\"元/件\"").
            const sheet::CellMeaning m = sheet::classifyCell(VFgrid.TextMatrix(sumRow, c), sheet::RowKind::Subtotal);
            if (m.kind != sheet::Placeholder::Subtotal)
                return;
            const QString &format = m.format;
            // The total is what the lines show added up. Host grids hand
            // over formatted amounts ("2,496.00", "￥1,419.50", "1,419.50元",
            // "12.50%", "1,235" in thousands), and the column's format shows
            // a plain number its own way: each shown text is read back whole
            // through the format that wrote it, the column's, else (a column
            // without one shows the host's text) the subtotal's own, with
            // the literal text around its number and its scale undone, and
            // added exactly; a text that is no such number counts nothing.
            // Blank lines count nothing either. A total past the range of
            // money amounts shows the overflow mark rather than leaving the
            // template's text.
            QString v;
            try {
                const QString column = VFgrid.ColFormat(c);
                vb::Currency sum;
                for (int r = dr + 1; r <= dr + b.lines; ++r) {
                    // Lines past the host's last row hold blanks and are skipped.
                    if (int64_t(b.bofRow) + (r - dr) - 1 > b.hostRows - 1)
                        continue;
                    const QString text = VFgrid.displayText(r, c);
                    std::optional<vb::Currency> n;
                    if (!column.isEmpty())
                        n = vb::ParseFormatted(text, column);
                    if (!n)
                        n = vb::ParseFormatted(text, format);
                    // For example, under a column format of "#,##0.00", the lines "1,000.00" and
                    // "2.50" add up to 1002.50.
                    if (n)
                        sum += *n;
                }
                v = sheet::kBlank + vb::Format(vb::Variant(sum), format);
            } catch (const vb::Error &e) {
                // Only an overflow is turned into the mark; any other error leaves this column's
                // step.
                if (e.number() != vb::err::Overflow)
                    throw;
                v = sheet::kSubtotalOverflow;
            }
            int r1, c1, r2, c2;
            VFgrid.GetMergedRange(sumRow, c, r1, c1, r2, c2);
            for (int r = r1; r <= r2; ++r)
                for (int k = c1; k <= c2; ++k)
                    VFgrid.setTextMatrix(r, k, v);
        });
    }
}

void BillSheet::FillGridData(const grid::HostGrid *vGrid, int32_t vLimtRows, int32_t vBOFRow, bool vIsKeepRows,
                             int32_t vGridLine)
{
    // Order matters here. Groups and sources are read from the pattern row before lines go in
    // under it, and the pattern row is removed last, which moves every line up by one.
    DataBlock b;
    b.dataRow = sheet::dataRow(VFgrid);
    if (b.dataRow < 0 || !canFill(vGrid, vBOFRow))
        return;
    b.cols = VFgrid.Cols();
    b.bofRow = vBOFRow;
    b.hostRows = vGrid->Rows();
    b.groupStart.assign(size_t(std::max(b.cols, 0)), 0);
    b.groupEnd.assign(size_t(std::max(b.cols, 0)), 0);
    b.source.assign(size_t(std::max(b.cols, 0)), 0);

    const QHash<QString, int32_t> keys = columnKeys(*vGrid);
    VFgrid.setRedraw(0);
    if (vGridLine == 0)
        clearAllBorders();
    findGroups(b);
    mapSources(b, keys);
    // A negative limit inserts no lines.
    insertLines(b, std::max(vLimtRows, 0), vIsKeepRows);
    fillLines(b, *vGrid);
    // The subtotal row is looked up only now, because the inserted lines have moved it down.
    const int sr = sheet::subtotalRow(VFgrid);
    if (sr >= 0) {
        frameLines(b, sr, vGridLine);
        clearWorkbookRowLines(b, sr);
        writeSubtotals(b, sr);
    }
    vb::step([&] { VFgrid.RemoveItem(b.dataRow); });
    VFgrid.setRedraw(1);
}

}  // namespace greport
