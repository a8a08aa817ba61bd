// Times the grid on a large record set: binding the rows into a grid, sorting
// it by two keys, saving and loading it as a grid file and painting one
// screen of it, each next to the floor measured in the same run: a plain
// sqlite3_step loop reading the same rows into a std::vector of strings. Every step
// runs at 10,000, 30,000, 100,000 and 300,000 rows of 20 columns, so the
// growth shows (sorting as n log n, the others in proportion; the grid
// file's save and load are printed as their growth from 30,000 rows to the
// largest). Peak memory is the process's maximum resident size at the end.
//
//   grid_bench [rows [folder]]  (default 300,000 rows, the largest size;
//                                the smaller ones in the same proportions;
//                                with a folder, each size's grid file is
//                                kept there as grid_<rows>.vfg)
//
// The screen is the grid's view (GridView), 1280 × 800 pixels, scrolled to
// the middle of the grid and rendered onto an image; the print geometry
// (cellRender) of the same screen painted with QPainter is timed beside it.
// Each figure is the best of three runs, as the machine may be busy.
#include "bench/BenchSupport.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/automation/Font.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <array>
#include <climits>
#include <malloc.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

using namespace bench;

namespace {

constexpr int kCols = 20;

void buildDatabase(const QString &path, long long rows)
{
    auto db = jet::Database::open(path, jet::Database::Mode::CreateNew);
    QString columns;
    for (int c = 0; c < kCols; ++c) {
        const char *type = c % 4 == 0 ? "INTEGER" : c % 4 == 1 ? "TEXT" : c % 4 == 2 ? "REAL" : "TEXT";
        columns += QStringLiteral("%1F%2 %3").arg(c ? QStringLiteral(", ") : QString()).arg(c).arg(QLatin1String(type));
    }
    QString values;
    for (int c = 0; c < kCols; ++c) {
        QString v;
        switch (c % 4) {
        case 0: v = QStringLiteral("(i * %1) % 100003").arg(c + 7); break;
        case 1: v = QStringLiteral("'商品' || ((i * %1) % 5000) || '号'").arg(c + 3); break;
        case 2: v = QStringLiteral("((i * %1) % 100000) / 100.0").arg(c + 11); break;
        default: v = QStringLiteral("date('2024-01-01', '+' || (i % 365) || ' days')"); break;
        }
        values += (c ? QStringLiteral(", ") : QString()) + v;
    }
    db->executeScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE T (%1);"
                                     "BEGIN; WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %2) "
                                     "INSERT INTO T SELECT %3 FROM k; COMMIT;")
                          .arg(columns)
                          .arg(rows)
                          .arg(values));
    db->close();
}

QString selectOf(long long rows) { return QStringLiteral("SELECT * FROM T LIMIT %1").arg(rows); }

// The floor: a plain engine connection of its own and a sqlite3_step loop that
// keeps every value's text in a vector of strings.
double floorRead(const QString &path, long long rows, size_t &cells)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = selectOf(rows).toUtf8();
    std::vector<QString> values;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < n; ++i)
                values.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                   sqlite3_column_bytes(st, i)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    cells = values.size();
    return t.nsecsElapsed() / 1e6;
}

// One screen painted from the model alone, as the view would.
void paintScreen(const grid::GridModel &m, QImage &image, int firstRow)
{
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    constexpr int kTwips = 15;
    const int top = m.rowTop(firstRow);
    const int screenH = image.height() * kTwips, screenW = image.width() * kTwips;
    QFont cached;
    grid::CellFont cachedFor;
    bool haveFont = false;
    for (int r = firstRow; r < m.Rows() && m.rowTop(r) - top < screenH; ++r) {
        for (int c = 0; c < m.Cols() && m.colLeft(c) < screenW; ++c) {
            const grid::CellRender cr = m.cellRender(r, c);
            if (!cr.visible || !cr.isOrigin) continue;
            const QRect rect(cr.rangeLeft / kTwips, (cr.rangeTop - top) / kTwips, cr.rangeWidth / kTwips,
                             cr.rangeHeight / kTwips);
            p.fillRect(rect, automation::toQColor(cr.backColor));
            if (!haveFont || !(cr.font == cachedFor)) {
                automation::Font f(cr.font.name, cr.font.size, cr.font.bold, cr.font.italic);
                cached = f.toQFont();
                cachedFor = cr.font;
                haveFont = true;
                p.setFont(cached);
            }
            p.setPen(automation::toQColor(cr.foreColor));
            const int h = cr.alignment / 3 == 0 ? Qt::AlignLeft : cr.alignment / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight;
            p.drawText(rect.adjusted(4, 0, -4, 0), h | Qt::AlignVCenter, cr.text);
            p.setPen(automation::toQColor(m.GridColor()));
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // Keep freed memory in the process, as a program that has run a while
    // does: otherwise every run pays the system for fresh pages, which on a
    // virtual machine costs more than the work measured, and the best of the
    // three runs would still not show the work alone.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long total = argc > 1 ? std::max(10LL, std::atoll(argv[1])) : 300000;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.kvb"));
    QElapsedTimer build;
    build.start();
    buildDatabase(dbPath, total);
    std::printf("grid_bench: %lld rows x %d columns (database built in %.0f ms)\n", total, kCols,
                build.nsecsElapsed() / 1e6);
    auto db = jet::Database::open(dbPath, jet::Database::Mode::ReadOnly);
    QImage image(1280, 800, QImage::Format_RGB32);
    {
        // One-off costs kept out of the rows below: the first query, the
        // sort's code page table and the font database.
        QElapsedTimer t;
        t.start();
        size_t cells = 0;
        floorRead(dbPath, 10, cells);
        grid::GridModel warm;
        warm.setTextMatrix(1, 1, QStringLiteral("中"));
        warm.Select(1, 1);
        warm.setSort(grid::SortStringAscending);
        paintScreen(warm, image, 0);
        std::printf("one-off warm-up (first query, code page table, fonts): %.0f ms\n", t.nsecsElapsed() / 1e6);
    }
    // Save and load are printed on the clock and in processor time: on a
    // busy machine the clock mostly shows the disk.
    std::printf("%9s %10s %9s %9s %9s %9s %9s %9s %10s %11s %10s\n", "rows", "floor ms", "bind ms", "sort ms",
                "save ms", "save cpu", "load ms", "load cpu", "view ms", "geometry ms", "bind/floor");
    const QString file = dir.filePath(QStringLiteral("bench.vfg"));
    std::vector<std::array<double, 10>> results;  // rows and the nine times
    for (double share : {1.0 / 30, 0.1, 1.0 / 3, 1.0}) {
        const long long rows = std::max(1LL, std::llround(total * share));
        constexpr int kRuns = 3;
        double floorMs = 1e300, bindMs = 1e300, sortMs = 1e300, saveMs = 1e300, loadMs = 1e300, viewMs = 1e300,
               geometryMs = 1e300, saveCpuMs = 1e300, loadCpuMs = 1e300;
        for (int run = 0; run < kRuns; ++run) {
            size_t cells = 0;
            floorMs = std::min(floorMs, floorRead(dbPath, rows, cells));
            if (cells != size_t(rows) * kCols) {
                std::fprintf(stderr, "unexpected row count\n");
                return 1;
            }
            QElapsedTimer t;
            auto m = std::make_unique<grid::GridModel>();
            t.start();
            {
                jet::Recordset rs;
                rs.open(selectOf(rows), db);
                m->bindRecordset(rs);
            }
            bindMs = std::min(bindMs, t.nsecsElapsed() / 1e6);

            // Two keys: a text column ascending, then a number column descending.
            m->setColSort(1, grid::SortStringAscending);
            m->setColSort(2, grid::SortNumericDescending);
            m->Select(1, 1, 1, 2);
            t.restart();
            m->setSort(grid::SortUseColSort);
            sortMs = std::min(sortMs, t.nsecsElapsed() / 1e6);

            t.restart();
            double cpu = cpuSeconds();
            m->SaveGrid(file);
            saveMs = std::min(saveMs, t.nsecsElapsed() / 1e6);
            saveCpuMs = std::min(saveCpuMs, (cpuSeconds() - cpu) * 1e3);
            m.reset();
            grid::GridModel loaded;
            t.restart();
            cpu = cpuSeconds();
            loaded.LoadGrid(file);
            loadMs = std::min(loadMs, t.nsecsElapsed() / 1e6);
            loadCpuMs = std::min(loadCpuMs, (cpuSeconds() - cpu) * 1e3);
            if (run == 0 && !keep.isEmpty()) {
                const QString kept = keep + QStringLiteral("/grid_%1.vfg").arg(rows);
                QFile::remove(kept);
                QFile::copy(file, kept);
            }
            if (loaded.Rows() != rows + 1) {
                std::fprintf(stderr, "unexpected grid size\n");
                return 1;
            }

            grid::GridView view(&loaded);
            view.resize(image.size());
            view.setTopRow(int(loaded.Rows() / 2));
            t.restart();
            view.render(&image);
            viewMs = std::min(viewMs, t.nsecsElapsed() / 1e6);
            t.restart();
            paintScreen(loaded, image, loaded.Rows() / 2);
            geometryMs = std::min(geometryMs, t.nsecsElapsed() / 1e6);
        }
        std::printf("%9lld %10.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %10.1f %11.1f %10.2f\n", rows, floorMs, bindMs,
                    sortMs, saveMs, saveCpuMs, loadMs, loadCpuMs, viewMs, geometryMs, bindMs / floorMs);
        std::fflush(stdout);
        results.push_back(
            {double(rows), floorMs, bindMs, sortMs, saveMs, saveCpuMs, loadMs, loadCpuMs, viewMs, geometryMs});
    }
    // Growth from 30,000 rows to the largest run, against the growth of the
    // rows (n) and of n log n; painting one screen should not grow at all.
    const auto &a = results[1], &b = results.back();
    const double n = b[0] / a[0];
    std::printf("growth x%.1f rows (n log n: x%.1f):", n, n * std::log(b[0]) / std::log(a[0]));
    const char *names[] = {"floor", "bind", "sort", "save", "save cpu", "load", "load cpu", "view", "geometry"};
    for (int i = 1; i < 10; ++i) std::printf(" %s x%.1f", names[i - 1], b[size_t(i)] / a[size_t(i)]);
    std::printf("\n");
    std::printf("peak memory: %.1f MB\n", peakKb() / 1024.0);
    return 0;
}
