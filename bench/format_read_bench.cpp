// Times reading a long text back through a long number pattern, as a
// template or settings file a user was handed may ask of the number layer:
// a text of 800 digits and a stray letter under a pattern of 800 digit
// places, in each of the three readings: the plain reading (no pattern), a
// section's exact reading (a pattern without text of its own, so the exact
// reading and then the plain one run) and the typed-amount reading (a
// pattern with a unit, so the exact, the typed-amount and the plain reading
// run). Then the two shapes of that size found hardest for the reader: the
// digits grouped by threes under 800 grouped places with a unit, and 400
// digits, a point and 400 more under 400 places, a point and 400 "#"
// decimals with a unit. Each is refused or read; "no figure" is the right
// outcome for all.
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
    QString groupedText, groupedPattern = QStringLiteral("#");
    for (int k = 0; k < places; ++k) {
        if (k > 0 && (places - k) % 3 == 0) groupedText += u',';
        groupedText += digits[k];
    }
    groupedText += u'x';
    for (int k = 1; k < places; ++k)
        groupedPattern += k == 1 ? QStringLiteral(",#") : QStringLiteral("#");
    groupedPattern += QStringLiteral("元");
    const QString decimalsText = digits.left(places / 2) + u'.' + digits.left(places / 2) + u'x';
    const QString decimalsPattern = QString(places / 2, u'#') + u'.' + QString(places / 2, u'#') + QStringLiteral("元");
    const QRegularExpression typedShape(QStringLiteral("^[ 　]*-?[\\d,]*(\\.\\d*)?元[ 　]*$"));

    struct Reading {
        const char *name;
        std::function<std::optional<vb::Currency>()> ours;
        QRegularExpression floor;
        QString text;  // what the floor checks
    } readings[] = {
        {"plain", [&] { return vb::ParseFormatted(text); },
         QRegularExpression(QStringLiteral("^[ 　]*[-+]?[￥¥$]?\\d+(\\.\\d*)?%?[ 　]*$")), text},
        {"exact section", [&] { return vb::ParseFormatted(text, exact); },
         QRegularExpression(QStringLiteral("^[ 　]*-?\\d+[ 　]*$")), text},
        {"typed amount", [&] { return vb::ParseFormatted(text, typed); },
         QRegularExpression(QStringLiteral("^[ 　]*-?\\d*(\\.\\d*)?元[ 　]*$")), text},
        {"grouped typed", [&] { return vb::ParseFormatted(groupedText, groupedPattern); }, typedShape, groupedText},
        {"decimals typed", [&] { return vb::ParseFormatted(decimalsText, decimalsPattern); }, typedShape, decimalsText},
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
            floor.push_back(timedMs([&] { matched = r.floor.match(r.text).hasMatch(); }));
        }
        const bench::Spread o = bench::spread(ours), f = bench::spread(floor);
        std::printf("%-14s %-10s %10.3f %10.3f %10.3f %10.4f %9.1f\n", r.name, qPrintable(outcome(r.ours)), o.median,
                    o.low, o.high, f.median, f.median > 0 ? o.median / f.median : 0.0);
        if (matched)
            std::printf("  (the floor matched: its shape is wrong)\n");
    }
    return 0;
}
