// Times the record-set class on a large layer: building rows of 20 fields,
// a walk with MoveFirst/MoveNext, a filter on one field (GetDomByFilterStr),
// and a save and a load of the document; next to raw pugixml doing the same
// walk and filter on the same document in the same run. Each step runs at a
// quarter and at the full row count, so its growth can be read off. The walk
// and the filter print their ratio to the floor.
//
//   xml_records_bench [rows]     (default 100000)
#include "platform/msxml/Dom.h"
#include "xml_model/TXmlRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

struct Figures {
    double build, walk, filter, save, load, rawWalk, rawFilter;
    long walked, matched, rawWalked, rawMatched;
    double megabytes;
};

Figures run(long rows, const QString &dir)
{
    Figures f{};
    QStringList fields;
    for (int j = 0; j < 20; ++j)
        fields << QStringLiteral("f%1").arg(j);
    lxdom::TXmlRecords r;
    r.Initialize();
    r.setSchemaString(fields.join(','));

    QElapsedTimer t;
    t.start();
    int32_t n = int32_t(rows);
    r.CreatRecords(n);
    r.MoveFirst();
    for (long i = 0; !r.EOF_(); ++i, r.MoveNext()) {
        r.EditFieldValue(QStringLiteral("f0"), QString::number(i % 100), true);
        r.EditFieldValue(QStringLiteral("f1"), QStringLiteral("名称%1").arg(i), true);
    }
    f.build = ms(t);

    t.restart();
    r.MoveFirst();
    while (!r.EOF_()) {
        ++f.walked;
        r.MoveNext();
    }
    f.walk = ms(t);

    t.restart();
    const msxml::Document filtered = r.GetDomByFilterStr(QStringLiteral("f0=7"));
    f.matched = filtered ? filtered.documentElement().childNodes().length() : 0;
    f.filter = ms(t);

    const QString path = dir + QStringLiteral("/records.xml");
    t.restart();
    r.XmlDataDom().save(path);
    f.save = ms(t);
    f.megabytes = double(QFileInfo(path).size()) / 1e6;
    t.restart();
    msxml::Document loaded = msxml::Document::create();
    loaded.load(path);
    lxdom::TXmlRecords back;
    back.setXmlDataDom(loaded);
    f.load = ms(t);

    // The floor: the same document in pugixml, the same walk over the layer
    // and the same filter as one compiled query with its value bound.
    pugi::xml_document raw;
    const QByteArray utf8 = r.XmlDataDom().xml().toUtf8();
    raw.load_buffer(utf8.constData(), size_t(utf8.size()));
    const pugi::xml_node root = raw.document_element();
    t.restart();
    for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling())
        if (std::strcmp(row.attribute("M").value(), "D") != 0)
            ++f.rawWalked;
    f.rawWalk = ms(t);
    pugi::xpath_variable_set vars;
    vars.add("v", pugi::xpath_type_string);
    vars.set("v", "7");
    t.restart();
    const pugi::xpath_query query("z:row[@f0=$v and @M!='D']", &vars);
    f.rawMatched = long(query.evaluate_node_set(root).size());
    f.rawFilter = ms(t);
    return f;
}

void print(long rows, const Figures &f)
{
    std::printf("%ld rows of 20 fields, file %.1f MB (code page 936)\n", rows, f.megabytes);
    std::printf("  build (CreatRecords + 2 fields a row): %9.1f ms\n", f.build);
    const auto ratio = [](double ours, double floor) { return floor > 0 ? ours / floor : 0.0; };
    std::printf("  walk MoveFirst/MoveNext (%ld rows):   %9.1f ms   raw pugixml %8.1f ms   ratio %5.2f\n", f.walked,
                f.walk, f.rawWalk, ratio(f.walk, f.rawWalk));
    std::printf("  filter f0=7 (%ld rows):               %9.1f ms   raw pugixml %8.1f ms   ratio %5.2f\n", f.matched,
                f.filter, f.rawFilter, ratio(f.filter, f.rawFilter));
    std::printf("  save:                                  %9.1f ms\n", f.save);
    std::printf("  load:                                  %9.1f ms\n", f.load);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::max(4L, std::atol(argv[1])) : 100000;
    QTemporaryDir dir;
    const Figures quarter = run(rows / 4, dir.path());
    const Figures full = run(rows, dir.path());
    print(rows / 4, quarter);
    print(rows, full);
    const auto growth = [](double a, double b) { return a > 0 ? b / a : 0.0; };
    std::printf("growth from %ld to %ld rows (4.0 is proportional): build %.1f, walk %.1f, filter %.1f, "
                "save %.1f, load %.1f\n",
                rows / 4, rows, growth(quarter.build, full.build), growth(quarter.walk, full.walk),
                growth(quarter.filter, full.filter), growth(quarter.save, full.save),
                growth(quarter.load, full.load));
    const bool same = full.walked == full.rawWalked && full.matched == full.rawMatched;
    return same ? 0 : 1;
}
