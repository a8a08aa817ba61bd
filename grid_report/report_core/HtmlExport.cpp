/*
 * Writes report grids as one HTML page declared as GB2312 and can open the result afterwards.
 * ExportRptHtml writes the head and an optional title block, then one table per grid through
 * WriteGridTable, all into a ReportTextFile. ReportTextFile writes to a hidden temporary file
 * beside the target and renames it over the target only on commit; if it is destroyed uncommitted,
 * the temporary file is deleted. Characters outside GB2312 are written as numeric references.
 * System colours, pixel size and file opening go through a replaceable ExportPlatform, which falls
 * back to the platform's own calls for each member left unset.
 */
#include "grid_report/report_core/HtmlExport.h"
#include "grid_report/report_core/WorkFolder.h"
#include "platform/automation/OleColor.h"
#include "platform/files/Files.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/Screen.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextFileWriter.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Shell.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace greport {

namespace {

// A function-local static: one platform setting for the process, made on first use.
ExportPlatform &platformSlot()
{
    static ExportPlatform p;
    return p;
}

QColor platformSystemColor(int index)
{
    const ExportPlatform &p = exportPlatform();
    // An unset hook falls back to the automation layer's system colours.
    return p.systemColor ? p.systemColor(index) : automation::systemColor(index);
}

double platformTwipsPerPixel()
{
    const ExportPlatform &p = exportPlatform();
    // An unset hook falls back to the screen's horizontal twips per pixel.
    return p.twipsPerPixelX ? p.twipsPerPixelX() : double(forms::Screen::TwipsPerPixelX());
}

// "&", "<" and ">" as entities; what the title and the title block show.
QString markupText(const QString &s)
{
    QString t = s;
    // "&" is replaced first, so the "&" of entities added afterwards is not escaped again.
    ReplaceText(t, QStringLiteral("&"), QStringLiteral("&amp;"));
    ReplaceText(t, QStringLiteral("<"), QStringLiteral("&lt;"));
    ReplaceText(t, QStringLiteral(">"), QStringLiteral("&gt;"));
    return t;
}

// A value between double quotes.
QString attributeText(const QString &s)
{
    QString t = markupText(s);
    ReplaceText(t, QStringLiteral("\""), QStringLiteral("&quot;"));
    return t;
}

// The new file's name beside the target: hidden, unpredictable, never the
// name of a file that exists (created exclusively).
QString createTempBeside(const QString &target)
{
    // The temporary file is made in the target's folder, so the rename at commit stays within one
    // file system.
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0;; ++attempt) {
        const QString name = folder + QStringLiteral("/.qeb-%1.tmp")
                                          .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray p = QFile::encodeName(name);
        // O_CREAT with O_EXCL fails with EEXIST when the name is taken, so an existing file is
        // never reused. The descriptor is closed at once, and only the name is kept.
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a name clash is retried. Any other error, or a clash on the 18th try, raises a file
        // error that names the target.
        if (errno != EEXIST || attempt > 16)
            text::raiseFileError(errno, QStringLiteral("无法创建文件"), target);
    }
}

// One outline level's indent, repeated once per level.
const QString kIndent = QStringLiteral("&nbsp&nbsp&nbsp&nbsp");

// Alignments 0 to 8 map to fixed placements, and 1 adds no attribute. Any other value falls back
// on the column type: type 11 (Boolean) is centred, type 7 gets no attribute, and other columns go
// right only when the text looks numeric.
QString alignmentAttribute(int alignment, int dataType, const QString &shown)
{
    switch (alignment) {
    case 0: return QStringLiteral(" VALIGN=TOP");
    case 1: return QString();
    case 2: return QStringLiteral(" VALIGN=BOTTOM");
    case 3: return QStringLiteral(" ALIGN=CENTER VALIGN=TOP");
    case 4: return QStringLiteral(" ALIGN=CENTER");
    case 5: return QStringLiteral(" ALIGN=CENTER VALIGN=BOTTOM");
    case 6: return QStringLiteral(" ALIGN=RIGHT VALIGN=TOP");
    case 7: return QStringLiteral(" ALIGN=RIGHT");
    case 8: return QStringLiteral(" ALIGN=RIGHT VALIGN=BOTTOM");
    default: break;
    }
    if (dataType == 11) return QStringLiteral(" ALIGN=CENTER");
    if (dataType == 7) return QString();
    return IsNumText(shown) ? QStringLiteral(" ALIGN=RIGHT") : QString();
}

// A Boolean cell below the fixed rows: "Y" when it is ticked. The number at
// the text's start decides, and so does "True", which is how the grid keeps
// a box ticked by a click.
QString booleanText(const QString &shown)
{
    // " true " gives Y; "0" and "" give empty; "2.5x" gives Y because Val reads the leading 2.5.
    if (shown.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QStringLiteral("Y");
    return vb::Val(shown) != 0 ? QStringLiteral("Y") : QString();
}

}  // namespace

// Replaces every hook at once; a member left empty restores its fallback.
void setExportPlatform(ExportPlatform platform) { platformSlot() = std::move(platform); }

const ExportPlatform &exportPlatform() { return platformSlot(); }

namespace {
// The export is done all the same; without a program to show it, the user
// learns where the file is and opens it by hand.
void tellNotOpened(const QString &fullPath, QWidget *owner)
{
    // When no owner is given, the first visible preview window, checked in this order, owns the
    // message.
    for (QPointer<QWidget> ReportState::*slot : {&ReportState::F_RptPrev, &ReportState::F_ShtPrev})
        if (QWidget *w = RS().*slot; w && w->isVisible() && !owner) owner = w;
    forms::MsgBox(QStringLiteral("系统没有找到可以打开文件[%1]的程序，文件已经保存，请用其他程序打开它。").arg(fullPath),
                  forms::vbExclamation, libraryMessageTitle(), owner);
}
}  // namespace

void OpenExportedFile(const QString &path, QWidget *owner)
{
    // The absolute path is what is kept and what the message shows.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // The program that reads it may start after this process ended.
    keepHandedFile(fullPath);
    const ExportPlatform &p = exportPlatform();
    // A set hook answers at once; false means no program was found.
    if (p.openFile) {
        if (!p.openFile(path)) tellNotOpened(fullPath, owner);
        return;
    }
    // The opener starts and returns; whether it found a program for the
    // file is its exit code, known only when it ends, when the owner may
    // have closed.
    const QPointer<QWidget> ownerNow(owner);
    // The callback holds a QPointer, so an owner closed by then reads as null and the message has
    // no owner.
    const bool started = win32::openWithApplication(path, [fullPath, ownerNow](int exitCode) {
        if (exitCode != 0) tellNotOpened(fullPath, ownerNow.data());
    });
    // A failure to start the opener is reported at once, with the owner as given.
    if (!started) tellNotOpened(fullPath, owner);
}

// ---- the file ----

ReportTextFile::ReportTextFile(const QString &target) : target_(target)
{
    // An empty name raises before any file is created.
    if (target.isEmpty())
        throw vb::Error(vb::err::BadFileNameOrNumber, QStringLiteral("没有给出要写入的文件名"));
    temp_ = createTempBeside(target);
    try {
        out_ = std::make_unique<text::TextFileWriter>(temp_);
    } catch (const vb::Error &e) {
        // The temporary file was already created, so it is removed before the error goes up.
        QFile::remove(temp_);
        rethrow(e);
    }
}

ReportTextFile::~ReportTextFile()
{
    // A writer still being present means no commit happened; the temporary file is dropped and the
    // target is left as it was.
    if (out_) {
        try {
            out_->close();
        } catch (const vb::Error &) {
            // The file is dropped anyway.
        }
        QFile::remove(temp_);
    }
}

void ReportTextFile::rethrow(const vb::Error &e)
{
    // The new file's name means nothing to the user; name the target.
    QString what = e.description();
    // Every occurrence of the temporary path in the message is replaced; the error number is kept.
    what.replace(temp_, target_);
    throw vb::Error(e.number(), what);
}

void ReportTextFile::write(const QString &text)
{
    if (!out_) throw vb::Error(vb::err::BadFileNameOrNumber, QStringLiteral("文件 %1 已关闭").arg(target_));
    try {
        // Each call writes one line. After a failure the writer is gone, so any later write or
        // commit raises the closed-file error.
        out_->writeLine(gb2312References(text));
    } catch (const vb::Error &e) {
        out_.reset();
        QFile::remove(temp_);
        rethrow(e);
    }
}

void ReportTextFile::commit()
{
    if (!out_) throw vb::Error(vb::err::BadFileNameOrNumber, QStringLiteral("文件 %1 已关闭").arg(target_));
    try {
        out_->close();
    } catch (const vb::Error &e) {
        out_.reset();
        QFile::remove(temp_);
        rethrow(e);
    }
    // With the writer gone, the destructor leaves the finished file alone.
    out_.reset();
    // On the disk before it takes the target's name: a crash right after an
    // export leaves the old file or the new one, never an empty one.
    if (const int e = files::syncToDisk(temp_)) {
        // The sync error is turned into the library's error number before the temporary file is
        // removed.
        const int number = text::fileErrorNumber(e);
        QFile::remove(temp_);
        throw vb::Error(number, QStringLiteral("写入文件 %1 失败：%2").arg(target_, vb::Error::standardDescription(number)));
    }
    // On POSIX, rename replaces an existing target in one step, so readers see either the old
    // content or the new.
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0) {
        const int e = errno;
        QFile::remove(temp_);
        text::raiseFileError(e, QStringLiteral("无法写入文件"), target_);
    }
}

QString gb2312References(const QString &s)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && u[i] < 0x80) ++i;
    if (i == n) return s;
    QString out;
    out.reserve(n + 16);
    out.append(QStringView(u, i));
    while (i < n) {
        char32_t c = u[i];
        qsizetype width = 1;
        // A valid surrogate pair is read as one code point; a lone surrogate stays a single unit
        // and is referenced by its own value.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            c = QChar::surrogateToUcs4(u[i], u[i + 1]);
            width = 2;
        }
        // Only single units in GB2312 are kept as they are. Everything else becomes a decimal
        // reference: U+1F600 is a pair, so it becomes "&#128512;".
        if (width == 1 && !QChar::isSurrogate(c) && text::isGb2312Character(c))
            out.append(QChar(u[i]));
        else
            out.append(QStringLiteral("&#%1;").arg(uint32_t(c)));
        i += width;
    }
    return out;
}

// ---- the pure rules ----

QString HtmlColor(int32_t Color)
{
    uint32_t rgb;  // 0x00BBGGRR
    // For a system colour, the low 24 bits are the index passed to the platform.
    if (automation::isSystemColor(Color)) {
        const QColor c = platformSystemColor(int(uint32_t(Color) & 0x00FFFFFFu));
        // An index the platform does not know reads as black, as the
        // platform's colour call answers.
        rgb = c.isValid() ? uint32_t(automation::RGB(c.red(), c.green(), c.blue())) : 0u;
    } else {
        rgb = uint32_t(Color) & 0x00FFFFFFu;
    }
    auto hex = [](uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    // Bytes are written red first, so 0x00332211 gives "#112233", with the quotes included.
    return QStringLiteral("\"#") + hex(rgb) + hex(rgb >> 8) + hex(rgb >> 16) + QLatin1Char('"');
}

QString HtmlText(const QString &Text)
{
    QString t = markupText(Text);
    // An empty text becomes a non-breaking space.
    return t.isEmpty() ? QStringLiteral("&nbsp;") : t;
}

// Spaces at either end are ignored; digits and commas may appear anywhere, with at most one point
// and a minus only in first place. "-1,234.5" is numeric, while "1.2.3" and "+1" are not. An empty
// or all-space text counts as numeric.
bool IsNumText(const QString &Text)
{
    qsizetype a = 0, b = Text.size();
    while (a < b && Text[a] == QLatin1Char(' ')) ++a;
    while (b > a && Text[b - 1] == QLatin1Char(' ')) --b;
    bool point = false;
    for (qsizetype i = a; i < b; ++i) {
        const QChar ch = Text[i];
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) continue;
        if (ch == QLatin1Char(',')) continue;
        if (ch == QLatin1Char('.')) {
            if (point) return false;
            point = true;
            continue;
        }
        if (ch == QLatin1Char('-') && i == a) continue;
        return false;
    }
    return true;
}

void ReplaceText(QString &Text, const QString &Find, const QString &Repl)
{
    // An empty Find would match at every position, so it changes nothing.
    if (Find.isEmpty()) return;
    qsizetype at = Text.indexOf(Find, 0, Qt::CaseSensitive);
    if (at < 0) return;
    QString out;
    out.reserve(Text.size());
    qsizetype from = 0;
    // Each search resumes after the last match, so Repl is never rescanned: "&" to "&amp;" in
    // "a&b" gives "a&amp;b" once.
    while (at >= 0) {
        out.append(QStringView(Text).mid(from, at - from));
        out.append(Repl);
        from = at + Find.size();
        at = Text.indexOf(Find, from, Qt::CaseSensitive);
    }
    out.append(QStringView(Text).mid(from));
    Text = out;
}

// ---- the grid table ----

void WriteGridTable(const grid::GridModel &g, ReportTextFile &out)
{
    const int rows = g.Rows(), cols = g.Cols();
    const int fixedRows = g.FixedRows(), fixedCols = g.FixedCols();
    const QString gridFont = g.FontName();

    // Column widths as prefix sums (hidden columns count), and which rows and
    // columns are written, with their running counts for the spans.
    std::vector<int64_t> widthBefore(size_t(cols) + 1, 0);
    std::vector<int> colsShownBefore(size_t(cols) + 1, 0);
    std::vector<char> colShown(size_t(cols), 0);
    for (int c = 0; c < cols; ++c) {
        const int w = g.ColWidth(c);
        widthBefore[size_t(c) + 1] = widthBefore[size_t(c)] + w;
        // A column is written only when it is not hidden and has a nonzero width; rows follow the
        // same rule below. The prefix counts give the spans: over columns 0..2 with column 1
        // hidden, the counts are [0,1,1,2], so the colspan is 2 - 0 = 2.
        colShown[size_t(c)] = !g.ColHidden(c) && w != 0;
        colsShownBefore[size_t(c) + 1] = colsShownBefore[size_t(c)] + colShown[size_t(c)];
    }
    std::vector<char> rowShown(size_t(rows), 0);
    std::vector<int> rowsShownBefore(size_t(rows) + 1, 0);
    for (int r = 0; r < rows; ++r) {
        rowShown[size_t(r)] = !g.RowHidden(r) && g.RowHeight(r) != 0;
        rowsShownBefore[size_t(r) + 1] = rowsShownBefore[size_t(r)] + rowShown[size_t(r)];
    }
    // The first written row and column at or after each one (rows, cols
    // when none), so a range's first written cell is found at once however
    // many of its rows or columns are hidden.
    auto nextShown = [](const std::vector<char> &shown) {
        std::vector<int> next(shown.size() + 1, int(shown.size()));
        // Filled from the end: shown [0,1,0] gives next [1,1,3,3].
        for (size_t i = shown.size(); i-- > 0;) next[i] = shown[i] ? int(i) : next[i + 1];
        return next;
    };
    const std::vector<int> nextRowShown = nextShown(rowShown), nextColShown = nextShown(colShown);
    int64_t total = widthBefore[size_t(cols)];
    // total is the base for the cell percentages. The table's pixel width is total times 1.3 over
    // twips per pixel, rounded down.
    if (g.Width() > total) total = g.Width();
    const auto tableWidth = int64_t(std::floor(double(total) * 1.3 / platformTwipsPerPixel()));

    out.write(QStringLiteral("<tr><td><FONT FACE=\"") + attributeText(gridFont) + QStringLiteral("\" SIZE=1>") + kCrLf +
              QStringLiteral("<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER") + QStringLiteral(" BGCOLOR=") +
              HtmlColor(g.BackColor()) + QStringLiteral(" BORDERCOLOR=") + HtmlColor(g.GridColor()) +
              QStringLiteral(" WIDTH=") + QString::number(tableWidth) + QStringLiteral(" align='right'") +
              QStringLiteral(">") + kCrLf);

    const bool outline = g.OutlineBar() > 0;
    const int outlineCol = g.OutlineCol();
    const grid::OleColor backColor = g.BackColor(), foreColor = g.ForeColor();
    const QString fixedBack = QStringLiteral(" BGCOLOR=") + HtmlColor(g.BackColorFixed());
    const QString fixedBorder = QStringLiteral(" BORDERCOLOR=") + HtmlColor(g.GridColorFixed());
    QString indent;  // of the nearest subtotal row above
    QString cell;

    for (int r = 0; r < rows; ++r) {
        // The indent is updated on every subtotal row, hidden rows included, and holds for the
        // outline column of the rows below until the next subtotal. A negative level gives no
        // indent.
        if (outline && g.IsSubtotal(r)) indent = kIndent.repeated(std::max(0, g.RowOutlineLevel(r)));
        if (!rowShown[size_t(r)]) continue;
        out.write(QStringLiteral("<TR>"));
        for (int c = 0; c < cols; ++c) {
            if (!colShown[size_t(c)]) continue;
            int r1, c1, r2, c2;
            g.GetMergedRange(r, c, r1, c1, r2, c2);
            // A range is written once, at its first written cell (its top-left
            // one unless that is hidden), spanning the rows and columns written.
            const int firstRow = std::min(nextRowShown[size_t(r1)], r2);
            const int firstCol = std::min(nextColShown[size_t(c1)], c2);
            // The other cells of a range are skipped, because the first written cell's TD spans
            // them. For rows 0..2 with row 0 hidden, the range is written at row 1.
            if (firstRow != r || firstCol != c) continue;
            const int colSpan = colsShownBefore[size_t(c2) + 1] - colsShownBefore[size_t(c1)];
            const int rowSpan = rowsShownBefore[size_t(r2) + 1] - rowsShownBefore[size_t(r1)];

            const bool fixed = r < fixedRows || c < fixedCols;
            // w is the range's whole width, hidden columns included. With w 1000 and total 4000:
            // (200000 + 4000) / 8000 = 25.
            const int64_t w = widthBefore[size_t(c2) + 1] - widthBefore[size_t(c1)];
            // The nearest whole percent, halves up.
            const int64_t percent = (200 * w + total) / (2 * total);

            cell.clear();
            cell += QStringLiteral("<TD WIDTH=\"");
            if (percent != 0) cell += QString::number(percent);
            cell += QStringLiteral("%\"");

            // A cell without a colour of its own reads the grid's colour, so
            // "own colour" is a difference from it; fixed cells always carry
            // theirs.
            const grid::OleColor back = vb::CLng(g.Cell(grid::CpBackColor, r, c));
            if (fixed)
                cell += back == g.BackColorFixed() ? fixedBack : QStringLiteral(" BGCOLOR=") + HtmlColor(back);
            else if (back != backColor)
                cell += QStringLiteral(" BGCOLOR=") + HtmlColor(back);

            QString shown = g.displayText(r, c);
            const int dataType = g.ColDataType(c);
            // The alignment is chosen from the text before a Boolean cell is turned into Y.
            cell += alignmentAttribute(g.ColAlignment(c), dataType, shown);
            if (fixed) cell += fixedBorder;
            if (colSpan > 1) cell += QStringLiteral(" COLSPAN=") + QString::number(colSpan);
            if (rowSpan > 1) cell += QStringLiteral(" ROWSPAN=") + QString::number(rowSpan);
            cell += QLatin1Char('>');

            const grid::CellFont font = g.cellFont(r, c);
            QString fontAttributes;
            // A face is written only when the cell's font differs from the table's FONT above.
            if (font.name != gridFont)
                fontAttributes += QStringLiteral(" FACE=\"") + attributeText(font.name) + QLatin1Char('"');
            const grid::OleColor fore = vb::CLng(g.Cell(grid::CpForeColor, r, c));
            // Fixed cells always carry their text colour; other cells carry it only when it
            // differs from the grid's.
            if (fixed || fore != foreColor) fontAttributes += QStringLiteral(" COLOR=") + HtmlColor(fore);
            if (!fontAttributes.isEmpty()) cell += QStringLiteral("<FONT") + fontAttributes + QLatin1Char('>');
            if (font.bold) cell += QStringLiteral("<B>");
            if (font.italic) cell += QStringLiteral("<I>");
            if (font.underline) cell += QStringLiteral("<U>");

            // Only cells below the fixed rows are converted, so Boolean column headings keep their
            // captions.
            if (dataType == 11 && r >= fixedRows) shown = booleanText(shown);
            // The subtotal indent goes before the text, in the outline column only.
            if (outline && c == outlineCol) cell += indent;
            cell += HtmlText(shown);

            if (font.bold) cell += QStringLiteral("</B>");
            if (font.italic) cell += QStringLiteral("</I>");
            if (font.underline) cell += QStringLiteral("</U>");
            if (!fontAttributes.isEmpty()) cell += QStringLiteral("</FONT>");
            cell += QStringLiteral("</TD>");
            out.write(cell);
        }
        out.write(QStringLiteral("</TR>"));
    }
    // Closes the table together with the cell and row opened before it.
    out.write(QStringLiteral("</TABLE></td></tr>") + kCrLf + kCrLf + kCrLf);
}

// ---- the page ----

bool ExportRptHtml(const QString &File, const grid::GridModel *HeadGrid, const grid::GridModel *MainGrid,
                   const grid::GridModel *FootGrid, bool IsOpen, bool IsTitle)
{
    const ReportState &rs = RS();
    // The caption is escaped once and used for both the title and the title block.
    const QString caption = markupText(rs.ReportCaption);
    // Opening the file first means any later throw leaves the target untouched, because the
    // destructor removes the temporary file.
    ReportTextFile out(File);
    out.write(QStringLiteral("<HTML>\r\n<HEAD>\r\n"
                             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=gb2312\">\r\n"
                             "<META NAME=\"write by\" CONTENT=\"varnoke\">\r\n<TITLE>") +
              caption + QStringLiteral("</TITLE>\r\n</HEAD>\r\n<BODY>\r\n\r\n"));
    // The title block opens a table whose rows the grid tables become; the </TABLE> written last
    // closes it.
    if (IsTitle)
        out.write(QStringLiteral("<TABLE ") + QStringLiteral(" width='100%' border=0 ") +
                  QStringLiteral("> <TR><TD><p align='right'><font size='4' face='宋体'>") + markupText(rs.DateString) +
                  QStringLiteral("</font></p></TD></TR> <TR><TD><p align='center'><font size='6' face='黑体'>") +
                  caption + QStringLiteral("</font></p></TD></TR>") + kCrLf);
    // Grids given as null are left out.
    for (const grid::GridModel *g : {HeadGrid, MainGrid, FootGrid})
        if (g) WriteGridTable(*g, out);
    out.write(QStringLiteral("</TABLE></BODY>\r\n</HTML>\r\n\r\n"));
    // Commit comes before opening, so the opening program reads the finished file.
    out.commit();
    if (IsOpen) OpenExportedFile(File);
    // Failures are thrown rather than returned, so a return always gives true.
    return true;
}

const grid::GridModel *gridModelOf(const GridRef &g)
{
    if (!g) return nullptr;
    // Only a grid object has a model. A null reference leaves that grid out, and any other object
    // raises a type mismatch.
    if (const auto *o = dynamic_cast<const grid::GridObject *>(g.get())) return &o->model();
    throw vb::Error(vb::err::TypeMismatch, QStringLiteral("导出的对象不是表格"));
}

bool ExportRptHtml(const QString &File, const GridRef &HeadGrid, const GridRef &MainGrid, const GridRef &FootGrid,
                   bool IsOpen, bool IsTitle)
{
    return ExportRptHtml(File, gridModelOf(HeadGrid), gridModelOf(MainGrid), gridModelOf(FootGrid), IsOpen, IsTitle);
}

bool ExportGridHtml(const grid::GridModel *Grid, const QString &File, bool IsOpen)
{
    // A single grid is exported as the main grid, always with the title block.
    return ExportRptHtml(File, nullptr, Grid, nullptr, IsOpen, true);
}

bool ExportGridHtml(const GridRef &Grid, const QString &File, bool IsOpen)
{
    return ExportGridHtml(gridModelOf(Grid), File, IsOpen);
}

}  // namespace greport
