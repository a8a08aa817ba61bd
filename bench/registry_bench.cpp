// The registry read by a host: 1,000 reads of values (each a call of its
// own, as a host makes them) from a root of about 5 KB, as the system keeps
// under HKEY_CURRENT_USER, and from roots of about 1 MB and 2 MB, as a host
// that keeps much there does. Each beside its floor measured in the same
// run: Qt's JSON parser reading the root's file once (QJsonDocument), what
// the first read costs at least. A second line runs the same reads while
// another process's write (a new file renamed into place, as the registry
// writes) comes between every 100 reads.
//
// Figures are processor seconds, medians of the rounds (5 unless given);
// each round starts on a root written afresh, the way a host's first reads
// after a change do, its keys opened before the clock starts.
//
//   registry_bench [folder [rounds]]   (the registry folder is made in the
//                                       folder, default /tmp)
#include "bench/BenchSupport.h"
#include "platform/registry/Registry.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace bench;

namespace {

constexpr int kReads = 1000;

// A root of `keys` keys of 24 values each, texts and numbers as settings are.
QByteArray rootText(int keys)
{
    QByteArray t = R"({"format": "varnoke registry", "version": 1, "root": "HKEY_CURRENT_USER",
"key": {"subkeys": {"Software": {"subkeys": {"Varnoke": {"subkeys": {
)";
    for (int k = 0; k < keys; ++k) {
        t += "\"" + QStringLiteral("账套%1").arg(k).toUtf8() + "\": {\"values\": {\n";
        for (int v = 0; v < 24; ++v) {
            t += "\"" + QStringLiteral("设置%1").arg(v).toUtf8() + "\": ";
            t += v % 3 ? "{\"type\": \"REG_SZ\", \"text\": \"" + QStringLiteral("值%1-%2").arg(k).arg(v).toUtf8() + "\"}"
                       : "{\"type\": \"REG_DWORD\", \"number\": " + QByteArray::number(k * 100 + v) + "}";
            t += v + 1 < 24 ? ",\n" : "\n";
        }
        t += k + 1 < keys ? "}},\n" : "}}\n";
    }
    t += "}}}}}}}\n";
    return t;
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// What another process's write leaves: a new file renamed into place.
void replaceRoot(const QString &path, const QByteArray &bytes)
{
    writeAll(path + QStringLiteral(".new"), bytes);
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
}

// 1,000 reads of values of keys opened before.
double reads(const std::vector<registry::Key> &keys, bool changing, const QString &path, const QByteArray &text)
{
    double used = 0;
    double start = cpuSeconds();
    for (int i = 0; i < kReads; ++i) {
        if (changing && i % 100 == 50) {
            // The other process's write is not ours to count; it changes
            // the file's bytes (white space at its end).
            used += cpuSeconds() - start;
            replaceRoot(path, i % 200 == 50 ? text + "\n" : text);
            start = cpuSeconds();
        }
        registry::Value v;
        if (!keys[size_t(i * 7919) % keys.size()].queryValue(QStringLiteral("设置%1").arg(i % 24), v))
            std::fprintf(stderr, "value not found\n");
    }
    return used + cpuSeconds() - start;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString dir = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp")) +
                        QStringLiteral("/registry_bench");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    qputenv("QEB_REGISTRY_DIR", dir.toUtf8());
    const QString path = dir + QStringLiteral("/HKEY_CURRENT_USER.json");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    for (const int keys : {4, 790, 1580}) {
        const QByteArray text = rootText(keys);
        for (const bool changing : {false, true}) {
            std::vector<double> ours, floor;
            for (int r = 0; r < rounds; ++r) {
                replaceRoot(path, text);
                std::vector<registry::Key> opened(size_t(std::min(keys, 50)));
                for (size_t k = 0; k < opened.size(); ++k)
                    registry::Key::open(registry::CurrentUser,
                                        QStringLiteral("Software\\Varnoke\\账套%1").arg(k * size_t(keys) / opened.size()),
                                        registry::Access::Read, opened[k]);
                replaceRoot(path, text);
                ours.push_back(reads(opened, changing, path, text));
                const double start = cpuSeconds();
                QJsonParseError error{};
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
                floor.push_back(cpuSeconds() - start);
                if (error.error != QJsonParseError::NoError || !doc.isObject())
                    std::fprintf(stderr, "root not parsed\n");
            }
            const double o = median(ours), f = median(floor);
            std::printf("root %7.1f KB, %d reads%s: %8.3f s, %7.3f ms a read  floor (one JSON parse) %7.2f ms  "
                        "ratio %7.2f\n",
                        text.size() / 1000.0, kReads, changing ? ", a new file every 100" : "                      ",
                        o, o * 1e3 / kReads, f * 1e3, o / f);
        }
    }
    QDir(dir).removeRecursively();
    return 0;
}
