// The report settings file as a host keeps it: the sections of every report
// and bill of the host side by side in one file. The settings dialogs'
// writers make the four sections of one report ("销售报表": its OK and its
// "保存设置") and one bill ("销售单"), about 2.8 KB; a host's file holds the
// same sections of other names besides, half before the report's own and
// half after: about 52 KB (19 reports and bills) and 505 KB. For each size,
// each beside its floor measured in the same run:
//
//   preview  - a report preview's settings (readReportSettings: some 40
//              keys), right after another process changed the file (so it
//              is read anew) and again with the file unchanged
//                                  vs reading the file and parsing it once
//                                     (profileStringIn, one key)
//   writers  - the dialogs' four writers (the report's and the bill's OK
//              and "保存设置", 185 keys), and a write on average
//                                  vs one write of one key to the same file
//   print    - a print run of 100 bill sheets to PDF through QEBPrint (the
//              bill's settings read before every sheet)
//                                  vs the print layer composing and printing
//                                     the same filled grids; and the same run
//                                     against the 2.8 KB file
//
//   keys     - one section of 4,000 and of 16,000 keys (a file of its own,
//              code page 936), each key read once through
//              GetPrivateProfileString in a scattered order, the file
//              having just been replaced by another process (so the first
//              read parses it) and left to settle first (so the reads take
//              it on its identity, as a host's reads do once it is older
//              than a tenth of a second)
//                                  vs one read of the file, its lines
//                                     decoded and put in a hash table by
//                                     folded key name, and each key looked
//                                     up there; with the growth from 4,000
//                                     to 16,000 keys (4 is linear)
//
// Figures are processor seconds of this process (the bill window's waits
// sleep in the event loop; the clock's seconds of the print are printed
// too). The preview and the writers are medians of 5 rounds, the keys of 7
// (ours and the floor in turns, with the clock's seconds and the lowest and
// highest ratio).
//
//   settings_file_bench [folder [all]]   (files go to the folder, default
//                                         /tmp; "all" prints against the
//                                         505 KB file too)
#include "bench/BillRun.h"
#include "grid_report/report/SettingsDialogParts.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/text/CodePage.h"
#include "platform/win32/PrivateProfile.h"
#include "xml_model/ini_file/IniFile.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace bench;
using namespace greport;

namespace {

const QString kReport = QStringLiteral("销售报表");
const QString kBill = QStringLiteral("销售单");
constexpr int kSheets = 100, kPerSheet = 20;
constexpr int kRounds = 5;
constexpr int kKeyRounds = 7;
constexpr int kWrites = 41 + 39 + 55 + 50;  // the four writers' keys

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Another process's change of the file: a new file under the name, with a
// comment line at its end added or taken away.
void changeByAnother(const QString &path)
{
    QByteArray bytes = readAll(path);
    if (bytes.endsWith("; changed\r\n"))
        bytes.chop(11);
    else
        bytes += "; changed\r\n";
    writeAll(path + QStringLiteral(".new"), bytes);
    ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData());
}

// The settings file and a preview's printer as the dialogs and readers reach them.
template <typename F>
void withSettings(const QString &file, F &&use)
{
    auto &rs = RS();
    rs.ReportIni()->setFileName(file);
    printdoc::PrintControl vp;
    PrintControlSettings printer(vp);
    settings::Context ctx{rs, &printer};
    use(ctx, *rs.ReportIni());
}

void allWriters(const QString &file)
{
    withSettings(file, [](settings::Context &ctx, lxdom::IniFile &ini) {
        settings::writeReportSettings(ctx, ini, kReport, false);
        settings::writeReportSettings(ctx, ini, kReport, true);
        settings::writeBillSettings(ctx, ini, kBill, false);
        settings::writeBillSettings(ctx, ini, kBill, true);
    });
}

void previewSettings(const QString &file)
{
    withSettings(file,
                 [](settings::Context &ctx, lxdom::IniFile &ini) { settings::readReportSettings(ctx, ini, kReport); });
}

// The project's own file for one report and one bill, with the bill's lines
// of the print run; then files of `others` more reports and bills.
QString ownFile(const QString &dir)
{
    const QString file = dir + QStringLiteral("/own.ini");
    QFile::remove(file);
    allWriters(file);
    win32::WritePrivateProfileString(kBill, QStringLiteral("票据行数"), QString::number(kPerSheet), file);
    win32::WritePrivateProfileString(kBill, QStringLiteral("单页打印"), QStringLiteral("False"), file);
    win32::WritePrivateProfileString(kBill, QStringLiteral("空行填充"), QStringLiteral("False"), file);
    return file;
}

QString hostFile(const QString &dir, const QByteArray &own, int others)
{
    // The sections' names in the file's own encoding: a file with the mark
    // is UTF-8, any other the code page (the writers' names are no UTF-8 there).
    const bool utf8 = own.startsWith("\xEF\xBB\xBF");
    const auto encode = [&](const QString &s) { return utf8 ? s.toUtf8() : text::toGbk(s); };
    const QByteArray body = utf8 ? own.mid(3) : own;
    QByteArray before, after;
    for (int k = 1; k <= others; ++k) {
        QByteArray copy = body;
        copy.replace(encode(QLatin1Char('[') + kReport), encode(QStringLiteral("[报表%1").arg(k)));
        copy.replace(encode(QLatin1Char('[') + kBill), encode(QStringLiteral("[票据%1").arg(k)));
        (k % 2 ? before : after) += copy;
    }
    const QString file = dir + QStringLiteral("/host%1.ini").arg(others);
    writeAll(file, (utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + before + body + after);
    return file;
}

double sizeKb(const QString &file) { return QFileInfo(file).size() / 1000.0; }

void previewAndWriters(const QString &file)
{
    std::vector<double> cold, warm, floor, writers, oneWrite;
    for (int r = 0; r < kRounds; ++r) {
        changeByAnother(file);
        cold.push_back(timed([&] { previewSettings(file); }).cpu);
        warm.push_back(timed([&] { previewSettings(file); }).cpu);
        floor.push_back(timed([&] {
                            const QByteArray bytes = readAll(file);
                            win32::profileStringIn(bytes, kReport, QStringLiteral("打印机"), QString());
                        }).cpu);
        writers.push_back(timed([&] { allWriters(file); }).cpu);
        oneWrite.push_back(timed([&] {
                               win32::WritePrivateProfileString(kReport, QStringLiteral("显示标题"),
                                                                QStringLiteral("True"), file);
                           }).cpu);
    }
    const double f = median(floor), w1 = median(oneWrite);
    std::printf("%7.1f KB  preview: after a change %8.2f ms, unchanged %8.2f ms  floor (one read and parse) "
                "%7.2f ms  ratio %6.2f / %6.2f\n",
                sizeKb(file), median(cold) * 1e3, median(warm) * 1e3, f * 1e3, median(cold) / f, median(warm) / f);
    std::printf("%7.1f KB  writers: four dialogs %8.2f ms, a write %6.2f ms  floor (one write) %7.2f ms  "
                "ratio %6.2f a write\n",
                sizeKb(file), median(writers) * 1e3, median(writers) / kWrites * 1e3, w1 * 1e3,
                median(writers) / kWrites / w1);
}

Figure printRun(const QString &dir, const QString &settingsFile, Figure *floor)
{
    const QString out = dir + QStringLiteral("/run");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    grid::GridModel host;
    fillBillHost(host, kSheets * kPerSheet);
    QEBGridSht sht;
    prepareBill(sht, dir, settingsFile);
    loadBill(sht, host, kPerSheet);
    const Figure ours = timed([&] { sht.QEBPrint(false); });
    if (floor)
        *floor = composeFilledSheets(sht, host, kSheets, kPerSheet, out);
    QDir(out).removeRecursively();
    return ours;
}

// Waits until a file just changed is taken on its identity by the files
// kept parsed (platform/win32/ParsedFileCache.h): a tenth of a second after
// the change where the file system keeps fractions of a second, three
// seconds where it keeps whole ones.
void waitUntilSettled(const QString &path)
{
    struct stat st {};
    const bool fractions = ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_mtim.tv_nsec != 0 &&
                           st.st_ctim.tv_nsec != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(fractions ? 250 : 3200));
}

// Half a tenth of a second of work, so that the rounds after a wait start
// on a processor at its working speed.
void spinAwhile()
{
    const double until = cpuSeconds() + 0.05;
    volatile unsigned long x = 0;
    while (cpuSeconds() < until)
        for (int i = 0; i < 10000; ++i)
            x = x + 1;
}

struct KeyRounds {
    std::vector<double> oursCpu, oursClock, floorCpu, floorClock, ratios;
    bool same = true;
    double ours() const { return median(oursCpu); }
    double floor() const { return median(floorCpu); }
};

// Every key of one section of `keys` keys read once.
KeyRounds sectionKeys(const QString &dir, long keys)
{
    const QString section = QStringLiteral("报表");
    const QString file = dir + QStringLiteral("/keys%1.ini").arg(keys);
    QStringList names;
    QString text = QLatin1Char('[') + section + QStringLiteral("]\r\n");
    for (long k = 0; k < keys; ++k) {
        names << QStringLiteral("列%1宽度").arg(k);
        text += names.back() + QLatin1Char('=') + QString::number(k) + QStringLiteral("\r\n");
    }
    writeAll(file, text::toGbk(text));
    std::vector<long> order(size_t(keys), 0);
    for (long k = 0; k < keys; ++k)
        order[size_t(k)] = k;
    std::shuffle(order.begin(), order.end(), std::mt19937(20240607));

    KeyRounds r;
    for (int round = 0; round < kKeyRounds; ++round) {
        changeByAnother(file);
        waitUntilSettled(file);
        spinAwhile();
        long right = 0;
        const auto oursRun = [&] {
            QString got;
            for (long k : order) {
                win32::GetPrivateProfileString(section, names[qsizetype(k)], QString(), got, 4096, file);
                right += got == QString::number(k) ? 1 : 0;
            }
        };
        long rawRight = 0;
        const auto floorRun = [&] {
            const QStringList lines = text::fromGbk(readAll(file)).split(QStringLiteral("\r\n"));
            QHash<QString, QString> values;
            bool inSection = false;
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1Char('['))) {
                    inSection = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toCaseFolded() ==
                                section.toCaseFolded();
                    continue;
                }
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (inSection && eq > 0 && !line.startsWith(QLatin1Char(';')))
                    values.insert(line.left(eq).trimmed().toCaseFolded(), line.mid(eq + 1).trimmed());
            }
            for (long k : order)
                rawRight += values.value(names[qsizetype(k)].trimmed().toCaseFolded()) == QString::number(k) ? 1 : 0;
        };
        // In turns, each first in every other round (the first read of ours
        // parses the file whichever runs first).
        Figure ours, floor;
        if (round % 2) {
            floor = timed(floorRun);
            ours = timed(oursRun);
        } else {
            ours = timed(oursRun);
            floor = timed(floorRun);
        }
        r.same = r.same && right == keys && rawRight == keys;
        r.oursCpu.push_back(ours.cpu);
        r.oursClock.push_back(ours.clock);
        r.floorCpu.push_back(floor.cpu);
        r.floorClock.push_back(floor.clock);
        r.ratios.push_back(floor.cpu > 0 ? ours.cpu / floor.cpu : 0.0);
    }
    const Spread ratio = spread(r.ratios);
    std::printf("%6ld keys of one section, %7.1f KB: ours %8.2f ms cpu (%8.2f clock)  floor (read, parse, hash "
                "lookups) %7.2f ms cpu (%7.2f clock)  ratio %5.2f [%.2f-%.2f]%s\n",
                keys, sizeKb(file), r.ours() * 1e3, median(r.oursClock) * 1e3, r.floor() * 1e3,
                median(r.floorClock) * 1e3, ratio.median, ratio.low, ratio.high, r.same ? "" : "  ANSWERS DIFFER");
    QFile::remove(file);
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString dir = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp")) +
                        QStringLiteral("/settings_file_bench");
    const bool all = argc > 2 && QByteArray(argv[2]) == "all";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    SilentMessages silent;
    forms::ScopedMessageService useSilent(&silent);
    printdoc::FilePrintService printers({QStringLiteral("bench")}, dir, QStringLiteral("bench"));
    printdoc::ScopedPrintService usePrinters(&printers);
    writeBillTemplate(dir + QStringLiteral("/销售单.vfg"));

    const QString own = ownFile(dir);
    const QByteArray ownBytes = readAll(own);
    // 19 reports and bills: the own two and 17 more; about 190 in the largest.
    const QString files[] = {own, hostFile(dir, ownBytes, 18), hostFile(dir, ownBytes, 182)};
    std::printf("settings files: %.1f KB (one report, one bill), %.1f KB, %.1f KB\n", sizeKb(files[0]),
                sizeKb(files[1]), sizeKb(files[2]));
    Figure floor;
    const Figure small = printRun(dir, files[0], &floor);
    std::printf("print %d sheets, %7.1f KB: %7.2f s cpu (%7.2f s clock)  floor %6.2f s cpu  ratio %6.2f\n", kSheets,
                sizeKb(files[0]), small.cpu, small.clock, floor.cpu, small.cpu / floor.cpu);
    for (int i = 1; i < (all ? 3 : 2); ++i) {
        const Figure large = printRun(dir, files[i], nullptr);
        std::printf("print %d sheets, %7.1f KB: %7.2f s cpu (%7.2f s clock)  floor %6.2f s cpu  ratio %6.2f  "
                    "to the %.1f KB file %5.2f\n",
                    kSheets, sizeKb(files[i]), large.cpu, large.clock, floor.cpu, large.cpu / floor.cpu,
                    sizeKb(files[0]), large.cpu / small.cpu);
    }
    // Last, as the writers write what the state holds then.
    for (const QString &f : files)
        previewAndWriters(f);
    const KeyRounds fewKeys = sectionKeys(dir, 4000), manyKeys = sectionKeys(dir, 16000);
    std::printf("keys of one section, growth 4000 -> 16000: ours %5.2f, floor %5.2f (processor time; 4 is linear)\n",
                fewKeys.ours() > 0 ? manyKeys.ours() / fewKeys.ours() : 0.0,
                fewKeys.floor() > 0 ? manyKeys.floor() / fewKeys.floor() : 0.0);
    QDir(dir).removeRecursively();
    return fewKeys.same && manyKeys.same ? 0 : 1;
}
