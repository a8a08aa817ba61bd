// Times the workbook layer on a large sheet: 10 columns of texts written
// through the layer and saved (libxlsxwriter underneath), the file read back
// through the layer (libzip and pugixml underneath, every part bounded), and
// a find of the marker that sits in the last row; each next to the floors
// measured in the same run: libxlsxwriter writing the same strings straight,
// without formats, and what reading needs at least: the file unzipped (its
// shared strings and its sheet) and both parsed by pugixml. Every step runs
// at a quarter, a half and all of the rows, so its growth shows; each figure
// is the median of five runs, a step and its floor in turns, as the machine
// may be busy. Peak memory is the process's maximum resident size.
//
//   workbook_bench [rows]     (default 100,000 rows of 10 columns)
#include "bench/BenchSupport.h"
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
constexpr int kRounds = 5;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QString cellText(long row, int column)
{
    // Texts as bill templates and lists hold them: CJK with numbers.
    return QStringLiteral("商品%1-%2").arg(row).arg(column);
}

struct Figures {
    double write = 0, writeFloor = 0, read = 0, readFloor = 0, find = 0;
    double megabytes = 0;
    bool found = false, floorRead = false;
};

template <typename Fn>
void timed(std::vector<double> &times, Fn fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    times.push_back(ms(t));
}

// One part of an open package, whole; empty when it is missing.
std::vector<char> unzipped(zip_t *za, const char *name)
{
    std::vector<char> data;
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) != 0) return data;
    data.resize(size_t(st.size));
    zip_file_t *f = zip_fopen(za, name, 0);
    if (!f) return {};
    if (zip_fread(f, data.data(), st.size) != zip_int64_t(st.size)) data.clear();
    zip_fclose(f);
    return data;
}

// What reading a workbook of texts needs at least: the file read and opened
// as a zip, its shared strings and its sheet unpacked and parsed, both held
// until both are parsed. True when both parsed.
bool readFloor(const QString &path)
{
    // As the layer reads: the file into memory, the zip opened over it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!za) {
        if (source) zip_source_free(source);
        return false;
    }
    std::vector<char> strings = unzipped(za, "xl/sharedStrings.xml");
    std::vector<char> sheet = unzipped(za, "xl/worksheets/sheet1.xml");
    zip_discard(za);
    pugi::xml_document stringsDoc, sheetDoc;
    return !strings.empty() && !sheet.empty() && stringsDoc.load_buffer_inplace(strings.data(), strings.size())
           && sheetDoc.load_buffer_inplace(sheet.data(), sheet.size());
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

    std::vector<double> write, writeFloor, read, floorTimes, find;
    for (int round = 0; round < kRounds; ++round) {
        timed(write, [&] {
            workbook::Workbook book;
            workbook::Worksheet &s = book.firstWorksheet();
            for (long r = 0; r < rows; ++r)
                for (int c = 0; c < kColumns; ++c) s.setValue(int(r + 1), c + 1, texts[size_t(r) * kColumns + size_t(c)]);
            book.save(ours);
        });
        timed(writeFloor, [&] {
            lxw_workbook *wb = workbook_new(QFile::encodeName(floor).constData());
            lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
            for (long r = 0; r < rows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8[size_t(r) * kColumns + size_t(c)].constData(), nullptr);
            workbook_close(wb);
        });
        {
            // The workbook read is gone before the floor runs, so both start
            // from the same free memory.
            workbook::Workbook book;
            timed(read, [&] { book = workbook::Workbook::open(ours); });
            timed(find, [&] {
                const auto at = book.firstWorksheet().find(marker);
                f.found = at && at->row == rows && at->column == kColumns;
            });
        }
        timed(floorTimes, [&] { f.floorRead = readFloor(ours); });
    }
    f.write = bench::median(write);
    f.writeFloor = bench::median(writeFloor);
    f.read = bench::median(read);
    f.readFloor = bench::median(floorTimes);
    f.find = bench::median(find);
    f.megabytes = double(QFile(ours).size()) / 1e6;
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    const long rows = argc > 1 ? std::max(4L, std::atol(argv[1])) : 100000L;
    QTemporaryDir dir;
    std::printf("workbook_bench: %ld rows x %d columns of texts, medians of %d runs (ms)\n\n", rows, kColumns, kRounds);
    std::printf("%8s %7s | %9s %9s %6s | %9s %9s %6s | %8s | %s\n", "rows", "file MB", "write", "floor", "ratio",
                "read", "floor", "ratio", "find", "marker");
    for (long n : {rows / 4, rows / 2, rows}) {
        const Figures f = run(n, dir.path());
        std::printf("%8ld %7.1f | %9.1f %9.1f %5.2fx | %9.1f %9.1f %5.2fx | %8.2f | %s\n", n, f.megabytes, f.write,
                    f.writeFloor, f.write / f.writeFloor, f.read, f.readFloor, f.read / f.readFloor, f.find,
                    !f.floorRead ? "FLOOR FAILED" : f.found ? "found in the last row" : "NOT FOUND");
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("\nwrite: the layer's cells set and saved; floor: libxlsxwriter writing the same strings without formats.\n"
                "read: the layer opening the file (unzip, shared strings, styles, sheet); floor: the file unzipped, its shared\n"
                "strings and its sheet parsed by pugixml.\n"
                "peak memory: %.0f MB\n",
                double(u.ru_maxrss) / 1024);
    return 0;
}
