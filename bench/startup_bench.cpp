// Start-up to the first paint, each a whole process, beside the floor run in
// the same rounds: a Qt window with one Chinese label (startup_floor).
//   report - a small host of the report library opening the report preview
//            on a one-page report (startup_report_host)
//   repair - the repair program's start on the demo accounts folder with
//            the damaged demo account set (startup_repair_host)
//   window - a second reference: a blank window of the preview's size with
//            its page area's scroll bar (startup_window_floor); the report's
//            ratio to it is printed too, as what the preview costs beyond
//            what Qt costs for any window that size, in processor time and
//            on the clock (the goal: the preview's first paint on the clock
//            within 2 x the blank window's)
// Each round starts the four in turn, the first of them changing from round
// to round; the ratios are per round, to the floor of the same round. The
// figure is processor time (user and system of the process, from its start
// to its exit right after the first paint): on a busy machine it varies far
// less than the clock, printed beside it.
//
//   startup_bench [rounds]    (default 5; the programs are this one's siblings,
//                              the demo folder comes from ../bin/qeb_make_demo)
#include "bench/BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstdio>

using namespace bench;

namespace {

struct Run {
    double processor = -1, clock = -1;
};

Run start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    const double before = processorSeconds(RUSAGE_CHILDREN);
    t.start();
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    p.waitForFinished(-1);
    const Run r{processorSeconds(RUSAGE_CHILDREN) - before, t.nsecsElapsed() / 1e9};
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !out.contains("painted")) {
        std::fprintf(stderr, "%s did not get to its first paint: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return {};
    }
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString here = QCoreApplication::applicationDirPath();
    const QString bin = QDir::cleanPath(here + QStringLiteral("/../bin"));
    QTemporaryDir work;
    if (!work.isValid())
        return 1;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The demo keeps its own registry, so no setting of the user is touched.
    env.insert(QStringLiteral("QEB_REGISTRY_DIR"), work.filePath(QStringLiteral("registry")));
    {
        QProcess demo;
        demo.setProcessEnvironment(env);
        demo.start(bin + QStringLiteral("/qeb_make_demo"), {work.filePath(QStringLiteral("demo")), bin});
        if (!demo.waitForFinished(-1) || demo.exitCode() != 0) {
            std::fprintf(stderr, "qeb_make_demo failed: %s\n", demo.readAllStandardError().constData());
            return 1;
        }
    }

    struct Program {
        const char *name;
        QString path;
        QStringList args;
        std::vector<double> processor, clock, ratio, clockRatio;
    };
    std::array<Program, 4> programs{{
        {"floor", here + QStringLiteral("/startup_floor"), {}, {}, {}, {}, {}},
        {"report", here + QStringLiteral("/startup_report_host"), {work.path()}, {}, {}, {}, {}},
        {"repair", here + QStringLiteral("/startup_repair_host"), {QStringLiteral("损坏帐目.kvb")}, {}, {}, {}, {}},
        {"window", here + QStringLiteral("/startup_window_floor"), {}, {}, {}, {}, {}},
    }};
    std::vector<double> reportToWindow, reportToWindowClock;
    // One untimed start of each fills the disk cache for all.
    for (Program &p : programs)
        if (start(p.path, p.args, env).processor < 0)
            return 1;

    for (int round = 0; round < rounds; ++round) {
        std::array<Run, 4> runs;
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % programs.size();
            runs[i] = start(programs[i].path, programs[i].args, env);
            if (runs[i].processor < 0)
                return 1;
        }
        for (std::size_t i = 0; i < programs.size(); ++i) {
            programs[i].processor.push_back(runs[i].processor);
            programs[i].clock.push_back(runs[i].clock);
            programs[i].ratio.push_back(runs[i].processor / runs[0].processor);
            programs[i].clockRatio.push_back(runs[i].clock / runs[0].clock);
        }
        reportToWindow.push_back(runs[1].processor / runs[3].processor);
        reportToWindowClock.push_back(runs[1].clock / runs[3].clock);
    }

    std::printf("%d rounds; start to first paint, whole processes; medians [lowest highest] of the rounds\n", rounds);
    std::printf("program  cpu s   clock s | cpu ratio to floor    | clock ratio to floor\n");
    for (const Program &p : programs) {
        const Spread r = spread(p.ratio), c = spread(p.clockRatio);
        std::printf("%-7s %6.3f  %7.3f | %5.2f [%5.2f %5.2f]   | %5.2f [%5.2f %5.2f]\n", p.name, median(p.processor),
                    median(p.clock), r.median, r.low, r.high, c.median, c.low, c.high);
    }
    const Spread w = spread(reportToWindow), wc = spread(reportToWindowClock);
    std::printf("report to the blank window of its size: cpu %.2f [%.2f %.2f], clock %.2f [%.2f %.2f]\n", w.median,
                w.low, w.high, wc.median, wc.low, wc.high);
    return 0;
}
