// Times reading a long text back through a long number pattern, the worst a
// template or settings file a user was handed can ask of the number layer:
// a text of 800 digits and a stray letter under a pattern of 800 digit
// places, in each of the three readings: the plain reading (no pattern), a
// section's exact reading (a pattern without text of its own, so the exact
// reading and then the plain one run) and the typed-amount reading (a
// pattern with a unit, so the exact, the typed-amount and the plain reading
// run). The same text is also read as a figure by the painter's rule.
//
// The floor, measured in the same run, is PCRE2 (QRegularExpression, compiled
// once) deciding whether the same text has the reading's shape: a check of
// every character with nothing of ours. Rounds of ours and the floor in
// turns; medians with the lowest and highest of ours.
//
//   format_read_bench [digits] [rounds]
#include "bench/BenchSupport.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// What a reading made of the text, for the line printed beside its time.
QString outcome(const std::function<std::optional<vb::Currency>()> &read)
{
    try {
        return read() ? QStringLiteral("read") : QStringLiteral("no figure");
    } catch (const vb::Error &e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

double timedMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    const int places = argc > 1 ? std::max(1, std::atoi(argv[1])) : 800;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QString digits;
    for (int k = 0; k < places; ++k)
        digits += QChar(u'1' + k % 9);
    const QString text = digits + u'x';
    // The places as a template's own format writes them: "#" places with a
    // "0" last, the shape where a reading has the most ways to place digits.
    const QString exact = QString(places - 1, u'#') + u'0';
    const QString typed = exact + QStringLiteral("元");

    struct Reading {
        const char *name;
        std::function<std::optional<vb::Currency>()> ours;
        QRegularExpression floor;
    } readings[] = {
        {"plain", [&] { return vb::ParseFormatted(text); },
         QRegularExpression(QStringLiteral("^[ 　]*[-+]?[￥¥$]?\\d+(\\.\\d*)?%?[ 　]*$"))},
        {"exact section", [&] { return vb::ParseFormatted(text, exact); },
         QRegularExpression(QStringLiteral("^[ 　]*-?\\d+[ 　]*$"))},
        {"typed amount", [&] { return vb::ParseFormatted(text, typed); },
         QRegularExpression(QStringLiteral("^[ 　]*-?\\d*(\\.\\d*)?元[ 　]*$"))},
    };

    std::printf("format_read_bench: a text of %d digits and a letter, patterns of %d places, %d rounds\n", places,
                places, rounds);
    std::printf("%-14s %-10s %10s %10s %10s %10s %9s\n", "reading", "outcome", "ours ms", "low", "high", "floor ms",
                "ratio");
    for (Reading &r : readings) {
        r.floor.optimize();
        std::vector<double> ours, floor;
        bool matched = false;
        for (int k = 0; k < rounds; ++k) {
            ours.push_back(timedMs([&] { (void)outcome(r.ours); }));
            floor.push_back(timedMs([&] { matched = r.floor.match(text).hasMatch(); }));
        }
        const bench::Spread o = bench::spread(ours), f = bench::spread(floor);
        std::printf("%-14s %-10s %10.3f %10.3f %10.3f %10.4f %9.1f\n", r.name, qPrintable(outcome(r.ours)), o.median,
                    o.low, o.high, f.median, f.median > 0 ? o.median / f.median : 0.0);
        if (matched)
            std::printf("  (the floor matched: its shape is wrong)\n");
    }
    return 0;
}
