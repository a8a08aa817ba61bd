#include "platform/workbook/Workbook.h"
#include "platform/files/Files.h"
#include "platform/text/TextFileWriter.h"
#include "platform/vb/Error.h"
#include "platform/workbook/FileText.h"
#include "platform/workbook/XlsxReader.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace workbook {

namespace {

[[noreturn]] void fileError(int errnoValue, const QString &path, const QString &what)
{
    text::raiseFileError(errnoValue, what, path);
}

// A cell's or comment's text in the file's own escapes (FileText.h), so
// every reader sees the text as it was and every part is well-formed XML.
QByteArray cellText(const QString &s) { return encodeFileText(s).toUtf8(); }

uint8_t horizontalOf(HAlign a)
{
    switch (a) {
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::Fill: return LXW_ALIGN_FILL;
    case HAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterContinuous: return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed: return LXW_ALIGN_DISTRIBUTED;
    case HAlign::General: break;
    }
    return LXW_ALIGN_NONE;
}

uint8_t verticalOf(VAlign a)
{
    switch (a) {
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    case VAlign::Bottom: break;
    }
    return LXW_ALIGN_NONE;  // bottom is the format's default
}

uint8_t underlineOf(Underline u)
{
    switch (u) {
    case Underline::Single: return LXW_UNDERLINE_SINGLE;
    case Underline::Double: return LXW_UNDERLINE_DOUBLE;
    case Underline::SingleAccounting: return LXW_UNDERLINE_SINGLE_ACCOUNTING;
    case Underline::DoubleAccounting: return LXW_UNDERLINE_DOUBLE_ACCOUNTING;
    case Underline::None: break;
    }
    return 0;
}

// Writes the sheet with libxlsxwriter to the file at `path` (a temporary
// name); raises vb::Error naming `target` when libxlsxwriter refuses.
void writeXlsx(const Workbook &book, const QByteArray &path, const QString &target)
{
    auto fail = [&target](lxw_error e, const QString &what) {
        throw vb::Error(vb::err::DeviceIO, QStringLiteral("无法写入工作簿 %1：%2（%3）")
                                               .arg(target, what, QString::fromUtf8(lxw_strerror(e))));
    };
    lxw_workbook_options options{};
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb) throw vb::Error(vb::err::OutOfMemory, QStringLiteral("无法写入工作簿 %1：内存不足").arg(target));
    // libxlsxwriter frees everything in workbook_close, which also writes the
    // file; on a failure the temporary file it wrote is removed by the caller.
    struct Closer {
        lxw_workbook *wb;
        ~Closer()
        {
            if (wb) workbook_close(wb);
        }
    } closer{wb};

    const Worksheet &sheet = book.firstWorksheet();
    lxw_worksheet *ws = workbook_add_worksheet(wb, attributeText(book.sheetName()).toUtf8().constData());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    if (!ws) fail(LXW_ERROR_MEMORY_MALLOC_FAILED, QStringLiteral("无法添加工作表"));

    const CellFormat plain;
    std::vector<lxw_format *> formats(sheet.formats().size(), nullptr);
    std::vector<char> made(formats.size(), 0);
    auto formatOf = [&](int index) -> lxw_format * {
        if (index < 0) return nullptr;
        if (made[size_t(index)]) return formats[size_t(index)];
        made[size_t(index)] = 1;
        const CellFormat &f = sheet.formats()[size_t(index)];
        if (f == plain) return nullptr;
        lxw_format *x = workbook_add_format(wb);
        const QByteArray name = attributeText(f.font.name).toUtf8();
        format_set_font_name(x, name.constData());
        format_set_font_size(x, f.font.size);
        if (f.font.bold) format_set_bold(x);
        if (f.font.italic) format_set_italic(x);
        if (uint8_t u = underlineOf(f.font.underline)) format_set_underline(x, u);
        if (uint8_t h = horizontalOf(f.horizontal)) format_set_align(x, h);
        if (uint8_t v = verticalOf(f.vertical)) format_set_align(x, v);
        format_set_left(x, uint8_t(f.edge(Edge::Left)));
        format_set_top(x, uint8_t(f.edge(Edge::Top)));
        format_set_right(x, uint8_t(f.edge(Edge::Right)));
        format_set_bottom(x, uint8_t(f.edge(Edge::Bottom)));
        formats[size_t(index)] = x;
        return x;
    };
    // A cell without a format of its own is written with the format it shows
    // (its row's or column's, else the sheet's default), so a sheet read from
    // a workbook in another default font keeps its look.
    const int sheetDefault = sheet.formats()[0] == plain ? -1 : 0;

    for (const auto &[c, col] : sheet.columns()) {
        lxw_row_col_options o{};
        o.hidden = col.hidden;
        const double width = col.width < 0 ? sheet.defaultColumnWidth() : col.width;
        const lxw_error e = worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), width,
                                                     formatOf(col.format >= 0 ? col.format : sheetDefault), &o);
        if (e != LXW_NO_ERROR) fail(e, QStringLiteral("第 %1 列的列宽").arg(columnName(c)));
    }
    for (const auto &[r, row] : sheet.rows()) {
        if (row.height < 0 && row.format < 0 && !row.hidden) continue;
        lxw_row_col_options o{};
        o.hidden = row.hidden;
        const double height = row.height < 0 ? sheet.defaultRowHeight() : row.height;
        const lxw_error e = worksheet_set_row_opt(ws, lxw_row_t(r - 1), height, formatOf(row.format), &o);
        if (e != LXW_NO_ERROR) fail(e, QStringLiteral("第 %1 行的行高").arg(r));
    }
    // Merged first, then every cell written over its block, so each cell of
    // a merged block keeps its own edges.
    for (const Area &a : sheet.mergedAreas()) {
        const lxw_error e = worksheet_merge_range(ws, lxw_row_t(a.row - 1), lxw_col_t(a.column - 1),
                                                  lxw_row_t(a.lastRow() - 1), lxw_col_t(a.lastColumn() - 1), "", nullptr);
        if (e != LXW_NO_ERROR)
            fail(e, QStringLiteral("合并区域 %1:%2").arg(cellName(a.row, a.column), cellName(a.lastRow(), a.lastColumn())));
    }
    for (const auto &[r, row] : sheet.rows()) {
        for (const Worksheet::Cell &cell : row.cells) {
            int index = cell.format;
            if (index < 0) index = row.format >= 0 ? row.format : -2;
            if (index == -2) {
                auto col = sheet.columns().find(cell.column);
                index = col != sheet.columns().end() && col->second.format >= 0 ? col->second.format : sheetDefault;
            }
            lxw_format *f = formatOf(index);
            const lxw_row_t wr = lxw_row_t(r - 1);
            const lxw_col_t wc = lxw_col_t(cell.column - 1);
            lxw_error e = LXW_NO_ERROR;
            // Every value goes in as a text string, never as a formula or a
            // number, so a template's texts come back exactly.
            if (!cell.value.isEmpty())
                e = worksheet_write_string(ws, wr, wc, cellText(cell.value).constData(), f);
            else if (f)
                e = worksheet_write_blank(ws, wr, wc, f);
            if (e != LXW_NO_ERROR) fail(e, QStringLiteral("单元格 %1").arg(cellName(r, cell.column)));
        }
    }
    for (const auto &[rc, note] : sheet.comments()) {
        const lxw_error e = worksheet_write_comment(ws, lxw_row_t(rc.first - 1), lxw_col_t(rc.second - 1),
                                                    cellText(note).constData());
        if (e != LXW_NO_ERROR) fail(e, QStringLiteral("单元格 %1 的批注").arg(cellName(rc.first, rc.second)));
    }
    closer.wb = nullptr;
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) fail(e, QStringLiteral("保存失败"));
}

// The permissions a new file gets: what the process's file mode mask allows,
// read without changing the mask (which other threads share).
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(0666 & ~mask);
            }
        }
    }
    return 0644;
}

}  // namespace

Workbook::Workbook() = default;

Workbook Workbook::open(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw vb::Error(vb::err::FileNotFound, QStringLiteral("找不到工作簿文件 %1").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const int number = f.error() == QFileDevice::PermissionsError ? vb::err::PermissionDenied : vb::err::PathFileAccess;
        throw vb::Error(number, QStringLiteral("无法打开工作簿文件 %1：%2").arg(path, vb::Error::standardDescription(number)));
    }
    if (f.size() > XlsxReader::kMaxFileBytes)
        throw vb::Error(kRefused, QStringLiteral("无法读取工作簿 %1：文件超过 %2 字节").arg(path).arg(XlsxReader::kMaxFileBytes));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw vb::Error(vb::err::DeviceIO, QStringLiteral("读取工作簿文件 %1 失败").arg(path));
    return XlsxReader::read(bytes, path);
}

Workbook Workbook::fromBytes(const QByteArray &bytes, const QString &name)
{
    return XlsxReader::read(bytes, name.isEmpty() ? QStringLiteral("（内存中的工作簿）") : name);
}

void Workbook::save(const QString &path) const
{
    const QFileInfo info(path);
    if (path.isEmpty()) fileError(ENOENT, path, QStringLiteral("无法写入工作簿"));
    if (info.isDir()) fileError(EISDIR, path, QStringLiteral("无法写入工作簿"));
    // Written under a temporary name in the target's own folder and renamed
    // over the target only once complete: a failure at any point leaves an
    // existing workbook as it was. The temporary name is short, so a target
    // named near the longest name allowed still has room beside it.
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.qeb-XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fileError(errno, path, QStringLiteral("无法写入工作簿"));
    struct stat old {};
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    ::fchmod(fd, mode);
    ::close(fd);
    auto discard = [&temp] { ::unlink(temp.constData()); };
    try {
        writeXlsx(*this, temp, path);
    } catch (...) {
        discard();
        throw;
    }
    // Flushed to the disk before the rename, so a crash leaves either workbook
    // whole, never a truncated one under the target's name.
    if (const int e = files::syncToDisk(QFile::decodeName(temp))) {
        discard();
        fileError(e, path, QStringLiteral("写入工作簿失败"));
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int e = errno;
        discard();
        fileError(e, path, QStringLiteral("无法写入工作簿"));
    }
}

}  // namespace workbook
