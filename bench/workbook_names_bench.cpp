// Times the workbook reader on sheets whose names vary in ways an input may
// choose, each read in a child process of its own so that its time and peak
// memory are its alone:
//
// - 1,020 prefixes chosen so that the standard library's string hash puts
//   them all in one bucket of an unordered map, named in turn over 16, 64
//   and 250 MiB of sheet (a part's bound is 256 MiB); beside the floor of
//   the same sheet with ordinary prefixes (p0, p1, ...);
// - element names and attribute names never repeated over 64 MiB, and sixty
//   nested elements each declaring a prefix of nearly 4 MiB, each refused by
//   the parser's memory budget or the prefix bound; beside the floor of
//   unzipping the whole sheet part, which a reader that reads it all pays
//   at least.
//
// Each figure is the median of three runs, ours and the floor in turns.
//
//   workbook_names_bench
#include "bench/BenchSupport.h"
#include "platform/vb/Error.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/tests/ZipParts.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

constexpr int kRounds = 3;

struct Run {
    double ms = 0, cpuMs = 0;
    long peakKiB = 0;
    int outcome = -1;  // 0 read, 1 refused, else failed
};

// `work` in a child process: its wall and processor time and peak memory.
Run inChild(const std::function<int()> &work)
{
    Run r;
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(work());
    int status = 0;
    rusage used{};
    if (pid < 0 || wait4(pid, &status, 0, &used) != pid) return r;
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.cpuMs = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
    r.peakKiB = used.ru_maxrss;
    r.outcome = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

int readWorkbook(const QString &path)
{
    try {
        (void)workbook::Workbook::open(path);
        return 0;
    } catch (const vb::Error &) {
        return 1;
    }
}

// The floor of a refusal: the sheet part unzipped whole, kept nowhere.
int unzipSheet(const QString &path)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za) return 2;
    zip_file_t *f = zip_fopen(za, "xl/worksheets/sheet1.xml", 0);
    if (!f) return 2;
    std::vector<char> buf(size_t(256) << 10);
    while (zip_fread(f, buf.data(), buf.size()) > 0) {
    }
    zip_fclose(f);
    zip_discard(za);
    return 0;
}

struct Pair {
    bench::Spread ours, floor;
    double oursCpu = 0, floorCpu = 0;
    long oursPeak = 0, floorPeak = 0;
    int outcome = -1;
};

Pair paired(const std::function<int()> &ours, const std::function<int()> &floor)
{
    std::vector<double> a, b, ac, bc;
    Pair p;
    for (int i = 0; i < kRounds; ++i) {
        const Run x = inChild(ours), y = inChild(floor);
        a.push_back(x.ms);
        b.push_back(y.ms);
        ac.push_back(x.cpuMs);
        bc.push_back(y.cpuMs);
        p.oursPeak = std::max(p.oursPeak, x.peakKiB);
        p.floorPeak = std::max(p.floorPeak, y.peakKiB);
        p.outcome = x.outcome;
    }
    p.ours = bench::spread(a);
    p.floor = bench::spread(b);
    p.oursCpu = bench::median(ac);
    p.floorCpu = bench::median(bc);
    return p;
}

const char *outcomeText(int outcome) { return outcome == 0 ? "read" : outcome == 1 ? "refused" : "FAILED"; }

}  // namespace

int main()
{
    QTemporaryDir dir;
    std::printf("workbook_names_bench: medians of %d runs, each in a child process (ms of wall clock, ms of processor, "
                "peak MB)\n\n", kRounds);

    std::printf("Prefixes of one bucket against ordinary ones (the floor), 1,020 of each\n");
    std::printf("%10s | %9s %9s %7s | %9s %9s %7s | %6s | %s\n", "sheet MiB", "ours", "cpu", "MB", "floor", "cpu", "MB",
                "ratio", "outcome");
    const std::vector<QByteArray> colliding = wbtest::prefixesOfOneBucket(1020), ordinary = wbtest::ordinaryPrefixes(1020);
    for (int mib : {16, 64, 250}) {
        const qint64 bytes = qint64(mib) << 20;
        const QString ours = dir.filePath(QStringLiteral("colliding-%1.xlsx").arg(mib));
        const QString floor = dir.filePath(QStringLiteral("ordinary-%1.xlsx").arg(mib));
        wbtest::writeStreamedSheetWorkbook(ours, wbtest::prefixedElements(colliding, bytes), 1);
        wbtest::writeStreamedSheetWorkbook(floor, wbtest::prefixedElements(ordinary, bytes), 1);
        const Pair p = paired([&] { return readWorkbook(ours); }, [&] { return readWorkbook(floor); });
        std::printf("%10d | %9.0f %9.0f %7.0f | %9.0f %9.0f %7.0f | %5.2fx | %s\n", mib, p.ours.median, p.oursCpu,
                    double(p.oursPeak) / 1024, p.floor.median, p.floorCpu, double(p.floorPeak) / 1024,
                    p.ours.median / p.floor.median, outcomeText(p.outcome));
    }

    std::printf("\nNames that vary, refused, against unzipping the whole sheet part (the floor)\n");
    std::printf("%32s %9s %9s | %9s %9s %7s | %9s %9s | %s\n", "sheet", "part MB", "file MB", "ours", "cpu", "MB", "floor",
                "cpu", "outcome");
    for (const wbtest::HostileNames &k : wbtest::hostileNamesCases()) {
        const QString file = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".xlsx"));
        const qint64 part = wbtest::writeStreamedSheetWorkbook(file, k.piece, 1);
        const Pair p = paired([&] { return readWorkbook(file); }, [&] { return unzipSheet(file); });
        std::printf("%32s %9.1f %9.1f | %9.0f %9.0f %7.0f | %9.0f %9.0f | %s\n", k.name, double(part) / 1e6,
                    double(QFile(file).size()) / 1e6, p.ours.median, p.oursCpu, double(p.oursPeak) / 1024,
                    p.floor.median, p.floorCpu, outcomeText(p.outcome));
    }
    return 0;
}
