// Times the record-set class on a large layer: building rows of 20 fields,
// a walk with MoveFirst/MoveNext, a filter on one field (GetDomByFilterStr),
// every record found by its id in a scattered order (SetRecord by QEBID),
// the same with a host's edit of the record found (an attribute set through
// RecordNode) after each, 200 records found by id each after a host set some
// row's I through the DOM (each lookup then scans, as it did before the rows
// by id), and a save and a load of the document (the file read into a DOM
// and taken in by a record set); next to raw pugixml doing the same walk and
// filter on the same document in the same run, for the lookups by id a hash
// table over the rows' I built and read as often (with the edits made on
// pugixml's rows), and for the lookups after an I set the compiled query
// "z:row[@I=$v and @M!='D']" evaluated as often. Each step runs at 10,000,
// 30,000, 100,000 and 300,000 rows, so its growth can be read off. The walk
// and its floor are timed five times each, in turns, and their medians are
// set side by side; the load is the median of three; the other steps run
// once.
//
//   xml_records_bench [rows ...]     (default 10000 30000 100000 300000)
#include "bench/BenchSupport.h"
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
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kWalkRounds = 5;
constexpr int kLoadRounds = 3;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The floor's rows by I: a hash table over the layer, built once.
std::unordered_map<std::string, pugi::xml_node> rowsById(const pugi::xml_node &root)
{
    std::unordered_map<std::string, pugi::xml_node> ids;
    for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling())
        ids.emplace(row.attribute("I").value(), row);
    return ids;
}

struct Figures {
    long rows = 0;
    double build = 0, walk = 0, filter = 0, save = 0, load = 0, rawWalk = 0, rawFilter = 0, byId = 0, rawById = 0;
    double edited = 0, rawEdited = 0, afterI = 0, rawAfterI = 0;
    long foundEdited = 0, rawFoundEdited = 0, foundAfterI = 0, rawFoundAfterI = 0;
    double walkLow = 0, walkHigh = 0;  // the lowest and highest ratio of one walk to the floor's
    long walked = 0, matched = 0, rawWalked = 0, rawMatched = 0, foundById = 0, rawFoundById = 0;
    double megabytes = 0;
};

Figures run(long rows, const QString &dir)
{
    Figures f;
    f.rows = rows;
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

    // The floor's document: the same rows in pugixml.
    pugi::xml_document raw;
    const QByteArray utf8 = r.XmlDataDom().xml().toUtf8();
    raw.load_buffer(utf8.constData(), size_t(utf8.size()));
    const pugi::xml_node root = raw.document_element();

    // The walk and the floor's walk over the layer, in turns.
    std::vector<double> walks, rawWalks, ratios;
    for (int round = 0; round < kWalkRounds; ++round) {
        long walked = 0;
        t.restart();
        r.MoveFirst();
        while (!r.EOF_()) {
            ++walked;
            r.MoveNext();
        }
        walks.push_back(ms(t));
        f.walked = walked;

        long rawWalked = 0;
        t.restart();
        for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling())
            if (std::strcmp(row.attribute("M").value(), "D") != 0)
                ++rawWalked;
        rawWalks.push_back(ms(t));
        f.rawWalked = rawWalked;
        ratios.push_back(rawWalks.back() > 0 ? walks.back() / rawWalks.back() : 0.0);
    }
    f.walk = bench::median(walks);
    f.rawWalk = bench::median(rawWalks);
    const bench::Spread spread = bench::spread(ratios);
    f.walkLow = spread.low;
    f.walkHigh = spread.high;

    t.restart();
    const msxml::Document filtered = r.GetDomByFilterStr(QStringLiteral("f0=7"));
    f.matched = filtered ? filtered.documentElement().childNodes().length() : 0;
    f.filter = ms(t);

    // The same filter as one compiled query with its value bound.
    pugi::xpath_variable_set vars;
    vars.add("v", pugi::xpath_type_string);
    vars.set("v", "7");
    t.restart();
    const pugi::xpath_query query("z:row[@f0=$v and @M!='D']", &vars);
    f.rawMatched = long(query.evaluate_node_set(root).size());
    f.rawFilter = ms(t);

    // Every record by its id, scattered (7919 is a prime no size here is a
    // multiple of); the floor builds a hash table over the rows' I and reads
    // it as often.
    t.restart();
    for (long i = 0; i < rows; ++i)
        f.foundById += r.SetRecord(QString::number((i * 7919) % rows), lxdom::QEBID) ? 1 : 0;
    f.byId = ms(t);
    t.restart();
    {
        const auto ids = rowsById(root);
        for (long i = 0; i < rows; ++i) {
            const auto it = ids.find(std::to_string((i * 7919) % rows));
            f.rawFoundById += it != ids.end() && std::strcmp(it->second.attribute("M").value(), "D") != 0 ? 1 : 0;
        }
    }
    f.rawById = ms(t);

    // A host's loop: each record found, then edited through the node the
    // record set hands out.
    t.restart();
    for (long i = 0; i < rows; ++i) {
        if (r.SetRecord(QString::number((i * 7919) % rows), lxdom::QEBID)) {
            ++f.foundEdited;
            r.RecordNode().setAttribute(QStringLiteral("f19"), QString::number(i));
        }
    }
    f.edited = ms(t);
    t.restart();
    {
        const auto ids = rowsById(root);
        for (long i = 0; i < rows; ++i) {
            const auto it = ids.find(std::to_string((i * 7919) % rows));
            if (it != ids.end() && std::strcmp(it->second.attribute("M").value(), "D") != 0) {
                ++f.rawFoundEdited;
                it->second.attribute("f19").set_value(std::to_string(i).c_str());
            }
        }
    }
    f.rawEdited = ms(t);

    // A host that sets some row's I (to the text it holds) before each
    // lookup: the rows by id cannot follow it, and each lookup scans.
    constexpr long kAfterI = 200;
    std::vector<msxml::Node> held = r.XmlDataDom().documentElement().childNodes().toVector();
    t.restart();
    for (long i = 0; i < kAfterI; ++i) {
        msxml::Node some = held[size_t((i * 104729) % rows)];
        some.setAttribute(QStringLiteral("I"), some.getAttribute(QStringLiteral("I")));
        f.foundAfterI += r.SetRecord(QString::number((i * 7919) % rows), lxdom::QEBID) ? 1 : 0;
    }
    f.afterI = ms(t);
    t.restart();
    {
        std::vector<pugi::xml_node> rawRows;
        for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling())
            rawRows.push_back(row);
        pugi::xpath_variable_set idVars;
        idVars.add("v", pugi::xpath_type_string);
        const pugi::xpath_query byId("z:row[@I=$v and @M!='D']", &idVars);
        for (long i = 0; i < kAfterI; ++i) {
            pugi::xml_attribute id = rawRows[size_t((i * 104729) % rows)].attribute("I");
            id.set_value(std::string(id.value()).c_str());
            idVars.set("v", std::to_string((i * 7919) % rows).c_str());
            f.rawFoundAfterI += byId.evaluate_node(root) ? 1 : 0;
        }
    }
    f.rawAfterI = ms(t);

    const QString path = dir + QStringLiteral("/records.xml");
    t.restart();
    r.XmlDataDom().save(path);
    f.save = ms(t);
    f.megabytes = double(QFileInfo(path).size()) / 1e6;
    // The load is timed three times, each a whole load from the file, and its
    // median taken: one load of a small file is at the mercy of the machine.
    std::vector<double> loads;
    for (int round = 0; round < kLoadRounds; ++round) {
        t.restart();
        msxml::Document loaded = msxml::Document::create();
        loaded.load(path);
        lxdom::TXmlRecords back;
        back.setXmlDataDom(loaded);
        loads.push_back(ms(t));
    }
    f.load = bench::median(loads);
    return f;
}

double ratio(double ours, double floor) { return floor > 0 ? ours / floor : 0.0; }

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(4L, std::atol(argv[i])));
    if (sizes.empty())
        sizes = {10000, 30000, 100000, 300000};
    QTemporaryDir dir;
    std::vector<Figures> all;
    for (long rows : sizes)
        all.push_back(run(rows, dir.path()));

    std::printf("xml_records_bench: rows of 20 fields (code page 936); times in ms; the walk and its floor are\n"
                "medians of %d walks in turns, the ratio beside them the median's, with the lowest and highest;\n"
                "the load is the median of %d loads\n\n",
                kWalkRounds, kLoadRounds);
    std::printf("%8s %7s | %8s | %8s %8s %5s %11s | %8s %8s %5s | %8s %8s %5s | %8s %8s %5s | %8s %8s %5s | %8s | %8s\n",
                "rows", "file MB", "build", "walk", "floor", "ratio", "low-high", "filter", "floor", "ratio", "by id",
                "floor", "ratio", "id+edit", "floor", "ratio", "I+id 200", "floor", "ratio", "save", "load");
    for (const Figures &f : all)
        std::printf("%8ld %7.1f | %8.1f | %8.2f %8.2f %5.2f %5.2f-%5.2f | %8.1f %8.1f %5.2f | %8.1f %8.1f %5.2f | %8.1f %8.1f "
                    "%5.2f | %8.1f %8.1f %5.2f | %8.1f | %8.1f\n",
                    f.rows, f.megabytes, f.build, f.walk, f.rawWalk, ratio(f.walk, f.rawWalk), f.walkLow, f.walkHigh,
                    f.filter, f.rawFilter, ratio(f.filter, f.rawFilter), f.byId, f.rawById, ratio(f.byId, f.rawById),
                    f.edited, f.rawEdited, ratio(f.edited, f.rawEdited), f.afterI, f.rawAfterI,
                    ratio(f.afterI, f.rawAfterI), f.save, f.load);
    // Growth over each step up in rows, and from the second size to the last
    // (30,000 to 300,000 by default: x 10 rows).
    const auto growth = [](double a, double b) { return a > 0 ? b / a : 0.0; };
    if (all.size() >= 2) {
        std::printf("\ngrowth (time ratio for the row ratio):\n");
        const auto line = [&](const Figures &a, const Figures &b) {
            std::printf("  %7ld -> %7ld (x %.1f rows): build %5.1f, walk %5.1f, filter %5.1f, by id %5.1f, "
                        "id+edit %5.1f, I+id %5.1f, save %5.1f, load %5.1f\n",
                        a.rows, b.rows, double(b.rows) / double(a.rows), growth(a.build, b.build),
                        growth(a.walk, b.walk), growth(a.filter, b.filter), growth(a.byId, b.byId),
                        growth(a.edited, b.edited), growth(a.afterI, b.afterI), growth(a.save, b.save),
                        growth(a.load, b.load));
        };
        for (size_t i = 1; i < all.size(); ++i)
            line(all[i - 1], all[i]);
        if (all.size() >= 3)
            line(all[1], all.back());
    }
    bool same = true;
    for (const Figures &f : all)
        same = same && f.walked == f.rawWalked && f.matched == f.rawMatched && f.walked == f.rows
            && f.foundById == f.rawFoundById && f.foundById == f.rows && f.foundEdited == f.rawFoundEdited
            && f.foundEdited == f.rows && f.foundAfterI == f.rawFoundAfterI;
    if (!same)
        std::printf("\nNOT THE SAME: the walk, the filter or the lookups by id counted other rows than the floor's\n");
    return same ? 0 : 1;
}
