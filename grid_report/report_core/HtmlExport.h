#pragma once
// The report's web page: the head, main and foot grids written as HTML tables
// in the narrow code page with CR LF, declared gb2312. The same page under a
// name ending ".xls" is the spreadsheet export, which spreadsheet programs
// open as a sheet; the page in the work folder is also the source of the
// e-mail file (MailFile.h).
//
// What the page holds, in order: the head block; the title block (date and
// caption, a table left open so that each grid follows as a row of it); one
// table per grid; the end block. Every write ends with CR LF, also one whose
// text already ends with CR LF, so the empty lines stand where the readers of
// our pages have always found them.
//
// The caption and date are escaped ("&", "<", ">") and the font names as
// attribute values (also '"'); cell texts pass HtmlText. A character that
// GB2312 cannot hold is written as a numeric character reference ("&#40657;"),
// so the declared character set is true and nothing turns into "?".
//
// A page is written to a new file beside the target and renamed over it when
// complete: a failed export leaves the old file as it was.
#include "grid_report/report_core/ReportState.h"
#include "platform/vb/Error.h"
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace grid {
class GridModel;
}
namespace text {
class TextFileWriter;
}

namespace greport {

// The line end of the pages and of the mail file: CR LF.
inline const QString kCrLf = QStringLiteral("\r\n");

// What the exports take from the platform: the system colours, the screen's
// twips per pixel and the program that opens a finished file. Unset members
// take the automation layer's colour table, the forms layer's screen and
// win32::openWithApplication; tests set their own.
struct ExportPlatform {
    std::function<QColor(int index)> systemColor;
    std::function<double()> twipsPerPixelX;
    std::function<bool(const QString &path)> openFile;
};
void setExportPlatform(ExportPlatform platform);
const ExportPlatform &exportPlatform();
// Hands a finished file to the opener. When the opener fails (it cannot
// start, or it ends with a code other than 0: no program opens the file), a
// message names the file with its full path; the file stays as written
// either way. The message belongs to `owner` while that window stands, else
// to a shown preview. A file of the work folder is kept past this process's
// end (keepHandedFile), since the program the opener starts may read it
// later.
void OpenExportedFile(const QString &path, QWidget *owner = nullptr);

// A text file of the exports, written in the code page with CR LF into a new
// file beside `target`, synced to the disk and renamed over `target` by
// commit(). Dropped without commit(), the new file goes and `target` stays as
// it was. Failures raise vb::Error naming `target`.
class ReportTextFile {
public:
    explicit ReportTextFile(const QString &target);
    ~ReportTextFile();
    ReportTextFile(const ReportTextFile &) = delete;
    ReportTextFile &operator=(const ReportTextFile &) = delete;

    // One write: the text (characters GB2312 lacks as "&#n;") and CR LF.
    void write(const QString &text);
    void commit();
    const QString &target() const { return target_; }

private:
    [[noreturn]] void rethrow(const vb::Error &e);
    QString target_;
    QString temp_;
    std::unique_ptr<text::TextFileWriter> out_;
};

// The characters of `s` that GB2312 cannot hold as numeric character
// references ("&#40657;"); a pair of surrogates gives one reference.
QString gb2312References(const QString &s);

// Writes the page: head block, the title block when IsTitle, a table for each
// grid that is present, the end block; then, when IsOpen, hands the closed
// file to the opener (OpenExportedFile). Returns True; a file that
// cannot be written raises vb::Error and nothing is opened.
bool ExportRptHtml(const QString &File, const grid::GridModel *HeadGrid, const grid::GridModel *MainGrid,
                   const grid::GridModel *FootGrid, bool IsOpen, bool IsTitle);
// The same with grids as the library holds them (GridRef); an object that is
// no grid raises 13.
bool ExportRptHtml(const QString &File, const GridRef &HeadGrid, const GridRef &MainGrid, const GridRef &FootGrid,
                   bool IsOpen, bool IsTitle);

// A page with the title block and one grid (none when Grid is absent).
bool ExportGridHtml(const grid::GridModel *Grid, const QString &File, bool IsOpen);
bool ExportGridHtml(const GridRef &Grid, const QString &File, bool IsOpen);

// Writes one grid as a table (one more row of the title block's table).
void WriteGridTable(const grid::GridModel &Grid, ReportTextFile &out);

// `"#RRGGBB"` (with the double quotes) of an OLE colour; a system colour
// (high byte 0x80) is resolved through the platform's colour table.
QString HtmlColor(int32_t Color);

// "&" -> "&amp;", then "<" -> "&lt;", then ">" -> "&gt;"; an empty result is
// "&nbsp;". Double quotes stay.
QString HtmlText(const QString &Text);

// Numeric for right alignment: after trimming blanks, only digits, "," and
// at most one ".", with an optional "-" first. The empty text is numeric.
bool IsNumText(const QString &Text);

// Replaces every occurrence of Find (exact case) by Repl, left to right; the
// scan goes on after each replacement. An empty Find changes nothing.
void ReplaceText(QString &Text, const QString &Find, const QString &Repl);

// The grid model of a grid object the library holds (nullptr for none).
const grid::GridModel *gridModelOf(const GridRef &grid);

}  // namespace greport
