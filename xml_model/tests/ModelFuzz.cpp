// Fuzz entry point of the XML classes: for each seed on the command line,
// random member calls with hostile texts and numbers go to a filter set, a
// code table, a property set, a record set and a unit; then each document
// is saved and loaded again. The oracle: what was saved loads, and reads
// back as the same document. Prints the seed and class of the first
// document that breaks it and exits 1; exits 0 when every seed holds.
#include "platform/msxml/Dom.h"
#include "platform/vb/Error.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/TXmlRecords.h"
#include "xml_model/TXmlUnit.h"
#include "xml_model/Tproperty.h"
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace lxdom;

namespace {

class Fuzz {
public:
    explicit Fuzz(uint32_t seed) : random_(seed) {}

    // A hostile text: pieces of the pool, random characters of every kind
    // (controls, surrogates, characters outside GB2312 and code page 936),
    // or a hostile number.
    QString text()
    {
        static const QString pool[] = {
            QString(), QStringLiteral("a"), QStringLiteral("中文"), QStringLiteral("堃"), QStringLiteral("—"),
            QStringLiteral("€"), QStringLiteral("\u00A0"), QStringLiteral("가격"), QStringLiteral("😀"),
            QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("]]>"), QStringLiteral("<"), QStringLiteral("&"),
            QStringLiteral("&#0;"), QStringLiteral("\t"), QStringLiteral("\r\n"), QStringLiteral("\v"),
            QString(QChar(0)), QString(QChar(0xD800)), QString(QChar(0xFFFF)), QStringLiteral("/"), QStringLiteral("|"),
            QStringLiteral(","), QStringLiteral("="), QStringLiteral("9e99"), QStringLiteral("2147483647"),
            QStringLiteral("-5"), QStringLiteral("1e308"), QStringLiteral("3000000000"), QStringLiteral("0"),
            QStringLiteral("1"), QStringLiteral("L1"), QStringLiteral("z:row"), QStringLiteral("x--"),
        };
        QString out;
        const int parts = int(pick(4));
        for (int i = 0; i < parts; ++i) {
            if (pick(4) == 0) {
                const char16_t c = char16_t(pick(3) == 0 ? pick(0x40) : pick(0x10000));
                out += QChar(c);
            } else {
                out += pool[pick(std::size(pool))];
            }
        }
        return out;
    }
    // A name: mostly valid, sometimes hostile.
    QString name()
    {
        static const QString names[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C"),
                                        QStringLiteral("价格"), QStringLiteral("N"), QStringLiteral("I")};
        return pick(5) == 0 ? text() : names[pick(std::size(names))];
    }
    uint32_t pick(size_t n) { return n == 0 ? 0 : uint32_t(random_() % n); }
    int32_t number() { return int32_t(pick(7)) - 2; }

private:
    std::mt19937 random_;
};

// One call; the classes' own errors and the DOM's refusals are expected.
void step(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vb::Error &) {
    }
}

bool savesAndLoads(const msxml::Document &doc, const QString &path, uint32_t seed, const char *cls)
{
    try {
        doc.save(path);
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "seed %u, %s: the save failed: %s\n", seed, cls, qPrintable(e.description()));
        return false;
    }
    msxml::Document back = msxml::Document::create();
    if (!back.load(path)) {
        std::fprintf(stderr, "seed %u, %s: what was saved does not load: %s\n", seed, cls,
                     qPrintable(back.parseError().reason));
        return false;
    }
    if (back.xml() != doc.xml()) {
        std::fprintf(stderr, "seed %u, %s: what was saved reads back differently\n", seed, cls);
        return false;
    }
    return true;
}

bool run(uint32_t seed, const QString &folder)
{
    Fuzz z(seed);
    TFilters f;
    TFormatCols t;
    Tproperty p;
    TXmlRecords r;
    TXmlUnit u;
    f.Initialize();
    t.Initialize();
    p.Initialize();
    r.Initialize();
    u.Initialize();
    const std::vector<std::function<void()>> calls = {
        [&] { f.Creat(z.text() + QStringLiteral("/a,b/") + z.text(), z.text(), z.text(), z.text()); },
        [&] { f.EditFieldValue(z.name(), z.text()); },
        [&] { f.EditFieldProperty(z.name(), z.name(), z.text()); },
        [&] { f.SetFilterP(z.text(), z.text(), vb::Variant(z.text())); },
        [&] { f.SetLayer(z.text()); },
        [&] { t.CreateFormatCol(z.text(), z.text(), z.text()); },
        [&] { t.AddCol(z.text(), z.text()); },
        [&] { t.AddRow(z.text(), z.text()); },
        [&] { t.setCaption(z.text()); },
        [&] { t.DelRow(z.text(), int32_t(z.pick(3))); },
        [&] { p.setName(z.text()); },
        [&] { p.Creat(QStringLiteral("L/a,b|M/") + z.text(), z.text(), z.text(), z.text()); },
        [&] { p.EditLayerProperty(int32_t(z.pick(28)), z.text()); },
        [&] { p.EditFieldProperty(int32_t(z.pick(38)), z.text()); },
        [&] { p.SetField(z.text()); },
        [&] { r.setSchemaString(z.pick(3) ? QStringLiteral("a,b/c") : z.name() + QStringLiteral(",b/") + z.name()); },
        [&] { int32_t n = z.number(); r.CreatRecords(n); },
        [&] { int32_t n = z.number(); r.CreatChildRecords(n); },
        [&] { r.AddRecord(z.text(), z.text()); },
        [&] { r.EditFieldValue(z.pick(2) ? z.name() : z.text(), z.text(), z.pick(2)); },
        [&] { r.EditRecordProperty(int32_t(z.pick(4)), z.text()); },
        [&] { r.setName(z.text()); },
        [&] { r.DelRecord(z.pick(2), z.pick(2) ? z.text() : QString(), int32_t(z.pick(4))); },
        [&] { r.SetRecord(z.text(), int32_t(z.pick(4)), z.pick(2)); },
        [&] { r.SetRecordByFilter(z.text() + QStringLiteral("=") + z.text()); },
        [&] { z.pick(2) ? r.MoveNext() : r.MovePrev(); },
        [&] { r.MoveFirst(); },
        [&] { r.setBookMarkString(z.text()); },
        [&] { u.AddLayer(); },
        [&] { u.AddField(z.name(), z.text()); },
        [&] { u.AddLayerProperty(z.name(), z.text()); },
        [&] { u.AddFieldProperty(z.name() + QStringLiteral("/") + z.name(), z.text()); },
        [&] { u.EditFieldValue(z.text(), z.pick(2) ? z.name() : QString()); },
        [&] { u.EditLayerProperty(z.name(), z.text()); },
        [&] { u.Delfield(z.text()); },
        [&] { u.SetField(z.text(), z.text()); },
        [&] { u.DelLayer(); },
        [&] { u.SetLayerByProperty(QStringLiteral("L0"), z.name(), z.text()); },
    };
    for (int i = 0; i < 160; ++i)
        step(calls[z.pick(calls.size())]);

    bool ok = true;
    const struct {
        const char *name;
        msxml::Document doc;
    } docs[] = {
        {"TFilters", f.Dom()},
        {"TFormatCols", t.Dom()},
        {"Tproperty", p.Dom()},
        {"TXmlRecords", r.XmlDataDom()},
        {"TXmlUnit", msxml::Document::fromVariant(u.Dom().toVariant())},
    };
    for (const auto &d : docs)
        ok = savesAndLoads(d.doc, QStringLiteral("%1/%2-%3.xml").arg(folder).arg(seed).arg(QString::fromLatin1(d.name)),
                           seed, d.name)
            && ok;
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    // What the run writes stays in the test's own folder when it has one.
    const QString home = qEnvironmentVariable("QEB_TEST_HOME");
    QTemporaryDir scratch;
    const QString folder = home.isEmpty() ? scratch.path() : home + QStringLiteral("/fuzz");
    QDir().mkpath(folder);
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = run(uint32_t(std::strtoul(argv[i], nullptr, 10)), folder) && ok;
    return ok ? 0 : 1;
}
