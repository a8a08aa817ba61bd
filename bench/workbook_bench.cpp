// Times the workbook layer on a large sheet: 10 columns of texts written
// through the layer and saved (libxlsxwriter underneath), the file read back
// through the layer (libzip and pugixml underneath, every part bounded), and
// a find of the marker that sits in the last row; each next to the floors
// measured in the same run: libxlsxwriter writing the same strings straight,
// without formats, and pugixml parsing the sheet's XML alone (taken out of
// the file beforehand). Every step runs at a quarter, a half and all of the
// rows, so its growth shows; each figure is the best of three runs, as the
// machine may be busy. Peak memory is the process's maximum resident size.
//
//   workbook_bench [rows]     (default 100,000 rows of 10 columns)
#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

constexpr int kColumns = 10;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QString cellText(long row, int column)
{
    // Texts as bill templates and lists hold them: CJK with numbers.
    return QStringLiteral("商品%1-%2").arg(row).arg(column);
}

struct Figures {
    double write = 1e300, writeFloor = 1e300, read = 1e300, parseFloor = 1e300, find = 1e300;
    double megabytes = 0;
    bool found = false;
};

template <typename Fn>
void best(double &slot, Fn fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    slot = std::min(slot, ms(t));
}

QByteArray sheetXml(const QString &path)
{
    QByteArray xml;
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za) return xml;
    zip_stat_t st;
    if (zip_stat(za, "xl/worksheets/sheet1.xml", 0, &st) == 0) {
        xml.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen(za, "xl/worksheets/sheet1.xml", 0);
        if (f) {
            zip_fread(f, xml.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_discard(za);
    return xml;
}

Figures run(long rows, const QString &dir)
{
    Figures f;
    const QString ours = dir + QStringLiteral("/ours.xlsx");
    const QString floor = dir + QStringLiteral("/floor.xlsx");
    const QString marker = QStringLiteral("[结束]");
    // The texts are made once, outside every timing.
    std::vector<QString> texts(size_t(rows) * kColumns);
    std::vector<QByteArray> utf8(texts.size());
    for (long r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            QString &s = texts[size_t(r) * kColumns + size_t(c)];
            s = r == rows - 1 && c == kColumns - 1 ? marker : cellText(r + 1, c + 1);
            utf8[size_t(r) * kColumns + size_t(c)] = s.toUtf8();
        }

    for (int round = 0; round < 3; ++round) {
        best(f.write, [&] {
            workbook::Workbook book;
            workbook::Worksheet &s = book.firstWorksheet();
            for (long r = 0; r < rows; ++r)
                for (int c = 0; c < kColumns; ++c) s.setValue(int(r + 1), c + 1, texts[size_t(r) * kColumns + size_t(c)]);
            book.save(ours);
        });
        best(f.writeFloor, [&] {
            lxw_workbook *wb = workbook_new(QFile::encodeName(floor).constData());
            lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
            for (long r = 0; r < rows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8[size_t(r) * kColumns + size_t(c)].constData(), nullptr);
            workbook_close(wb);
        });
        workbook::Workbook read;
        best(f.read, [&] { read = workbook::Workbook::open(ours); });
        best(f.find, [&] {
            const auto at = read.firstWorksheet().find(marker);
            f.found = at && at->row == rows && at->column == kColumns;
        });
        const QByteArray xml = sheetXml(ours);
        best(f.parseFloor, [&] {
            pugi::xml_document doc;
            std::vector<char> buffer(xml.begin(), xml.end());
            doc.load_buffer_inplace(buffer.data(), buffer.size());
        });
    }
    f.megabytes = double(QFile(ours).size()) / 1e6;
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    const long rows = argc > 1 ? std::max(4L, std::atol(argv[1])) : 100000L;
    QTemporaryDir dir;
    std::printf("workbook_bench: %ld rows x %d columns of texts, best of 3 (ms)\n\n", rows, kColumns);
    std::printf("%8s %7s | %9s %9s %6s | %9s %9s %6s | %8s | %s\n", "rows", "file MB", "write", "floor", "ratio",
                "read", "floor", "ratio", "find", "marker");
    for (long n : {rows / 4, rows / 2, rows}) {
        const Figures f = run(n, dir.path());
        std::printf("%8ld %7.1f | %9.1f %9.1f %5.1fx | %9.1f %9.1f %5.1fx | %8.2f | %s\n", n, f.megabytes, f.write,
                    f.writeFloor, f.write / f.writeFloor, f.read, f.parseFloor, f.read / f.parseFloor, f.find,
                    f.found ? "found in the last row" : "NOT FOUND");
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("\nwrite: the layer's cells set and saved; floor: libxlsxwriter writing the same strings without formats.\n"
                "read: the layer opening the file (unzip, shared strings, styles, sheet); floor: pugixml parsing the sheet's XML alone.\n"
                "peak memory: %.0f MB\n",
                double(u.ru_maxrss) / 1024);
    return 0;
}
