// Times the lookups by name of the filter-definition and code-table classes on
// large documents: 10,000 definitions of 10 fields (Creat, a save and a load
// in code page 936), then 10,000 SetFilter lookups by form, control and
// action; and 10,000 code-table sets, then 10,000 SetFormatCol lookups by
// name and action. Each is printed beside its floor, measured in the same
// run on the same document: raw pugixml finding the same nodes through a
// hash table it builds over the children (the build counted, as our first
// lookup builds our index), and the ratio. For comparison, the same lookups
// as one compiled XPath query with bound variables, which scans the children
// on every call (over the first 1,000 lookups only, as it is slow).
//
// Then the lookups inside one large set, at 8,000 and 32,000, each in 5
// rounds (ours and the floor in turns, each round on an instance that has
// just adopted the document, so its tables are built inside the round as
// the floor's are), printed as medians of processor time beside the clock,
// with the lowest and highest ratio and the growth from the small size to
// the large (4 is linear):
//
//   fields   - Tproperty::SetField by name on every field of one layer, in
//              a scattered order (the set made by Creat, untimed)
//                                  vs raw pugixml: a hash table of the
//                                     layer's F children by N, built, and
//                                     each name looked up
//   rows     - TFormatCols::SetRow by identifier and then RowIndex on every
//              row of one column, in a scattered order (the column made by
//              AddRow, untimed)
//                                  vs raw pugixml: a plain vector of the
//                                     column's rows with their place and a
//                                     hash table of the identifiers into
//                                     it, built, and each identifier looked
//                                     up and its place read
//
//   xml_filters_bench [definitions [lookups]]     (default 10000 and 10000)
#include "bench/BenchSupport.h"
#include "platform/msxml/Dom.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/Tproperty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

QString formName(long i) { return QStringLiteral("窗体%1").arg(i); }
const QString kOcx = QStringLiteral("Grid1");
const QString kAction = QStringLiteral("查询");
constexpr long kXPathLookups = 1000;

// "层/f0,...,f9/标题0,...,标题9/v0,...,v9" with the definition's number in the values.
QString fieldString(long i)
{
    QStringList names, captions, values;
    for (int j = 0; j < 10; ++j) {
        names << QStringLiteral("f%1").arg(j);
        captions << QStringLiteral("标题%1").arg(j);
        values << QStringLiteral("%1-%2").arg(i).arg(j);
    }
    return QStringLiteral("层/") + names.join(',') + '/' + captions.join(',') + '/' + values.join(',');
}

// The definitions looked up, in a fixed scattered order.
std::vector<long> lookupOrder(long definitions, long lookups)
{
    std::vector<long> order;
    order.reserve(size_t(lookups));
    unsigned long x = 12345;
    for (long k = 0; k < lookups; ++k) {
        x = x * 1103515245UL + 12345UL;
        order.push_back(long((x >> 8) % static_cast<unsigned long>(definitions)));
    }
    return order;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The document's text as pugixml reads it.
bool loadRaw(pugi::xml_document &raw, const msxml::Document &doc)
{
    const QByteArray utf8 = doc.xml().toUtf8();
    return bool(raw.load_buffer(utf8.constData(), size_t(utf8.size())));
}

// The floor of a keyed lookup: the children of root that are named element
// (any element when it is null), in a hash table by the texts of the
// attributes, the first in document order kept; then each lookup.
struct RawFloor {
    double ms = 0;
    long found = 0;
};
template <class KeyOf>
RawFloor rawKeyedLookups(const pugi::xml_node &root, const char *element, const std::vector<const char *> &attributes,
                         const std::vector<long> &order, KeyOf keyOf)
{
    RawFloor f;
    QElapsedTimer t;
    t.start();
    std::unordered_map<std::string, pugi::xml_node> index;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || (element && std::strcmp(c.name(), element) != 0))
            continue;
        std::string key;
        bool complete = true;
        for (const char *a : attributes) {
            const pugi::xml_attribute at = c.attribute(a);
            complete = complete && at;
            key += at.value();
            key += '\0';
        }
        if (complete)
            index.emplace(std::move(key), c);
    }
    for (long i : order)
        f.found += index.count(keyOf(i)) ? 1 : 0;
    f.ms = ms(t);
    return f;
}

void printLine(const char *what, double value, long lookups)
{
    std::printf("  %-28s %10.1f ms  (%.2f us each)\n", what, value, value * 1000 / double(lookups));
}

// Processor seconds beside the clock's.
struct Figure {
    double cpu = 0, clock = 0;
};

template <class Work>
Figure timed(Work &&work)
{
    QElapsedTimer t;
    t.start();
    const double c0 = bench::cpuSeconds();
    work();
    return {bench::cpuSeconds() - c0, double(t.nsecsElapsed()) / 1e9};
}

constexpr int kRounds = 5;
constexpr long kSmall = 8000, kLarge = 32000;

// 0 .. n-1 in a fixed scattered order.
std::vector<long> scattered(long n)
{
    std::vector<long> order(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(20240607));
    return order;
}

// Medians of the rounds, ours and the floor's, with the ratios' spread.
struct Rounds {
    std::vector<double> oursCpu, oursClock, floorCpu, floorClock, ratios;
    bool same = true;

    void add(Figure ours, Figure floor)
    {
        oursCpu.push_back(ours.cpu);
        oursClock.push_back(ours.clock);
        floorCpu.push_back(floor.cpu);
        floorClock.push_back(floor.clock);
        ratios.push_back(floor.cpu > 0 ? ours.cpu / floor.cpu : 0.0);
    }
    double ours() const { return bench::median(oursCpu); }
    double floor() const { return bench::median(floorCpu); }
};

void printRounds(const char *what, long n, const Rounds &r)
{
    const bench::Spread ratio = bench::spread(r.ratios);
    std::printf("  %-9s n=%6ld  ours %8.2f ms cpu (%8.2f clock, %.3f us each)  floor %7.2f ms cpu (%7.2f clock)  "
                "ratio %6.2f [%.2f-%.2f]%s\n",
                what, n, r.ours() * 1e3, bench::median(r.oursClock) * 1e3, r.ours() * 1e6 / double(n),
                r.floor() * 1e3, bench::median(r.floorClock) * 1e3, ratio.median, ratio.low, ratio.high,
                r.same ? "" : "  ANSWERS DIFFER");
}

void printGrowth(const char *what, const Rounds &small, const Rounds &large)
{
    std::printf("  %-9s growth %ld -> %ld: ours %5.2f, floor %5.2f (processor time; 4 is linear)\n", what, kSmall,
                kLarge, small.ours() > 0 ? large.ours() / small.ours() : 0.0,
                small.floor() > 0 ? large.floor() / small.floor() : 0.0);
}

// Every field of one layer of n fields found by name.
Rounds fieldsByName(long n)
{
    QStringList names;
    std::vector<std::string> rawNames;
    for (long i = 0; i < n; ++i) {
        names << QStringLiteral("f%1").arg(i);
        rawNames.push_back(names.back().toStdString());
    }
    lxdom::Tproperty made;
    made.Initialize();
    made.Creat(QStringLiteral("层/") + names.join(','), QStringLiteral("窗体"), kOcx, kAction);
    const msxml::Document doc = made.Dom();
    pugi::xml_document raw;
    Rounds r;
    if (!loadRaw(raw, doc)) {
        r.same = false;
        return r;
    }
    const pugi::xml_node layer = raw.document_element().child("Property").child("L");
    const std::vector<long> order = scattered(n);
    for (int round = 0; round < kRounds; ++round) {
        lxdom::Tproperty p;
        p.setDom(doc);
        long found = 0;
        const Figure ours = timed([&] {
            for (long i : order)
                found += p.SetField(names[qsizetype(i)]) ? 1 : 0;
        });
        r.same = r.same && found == n && p.FieldName() == names[qsizetype(order.back())];
        long rawFound = 0;
        const Figure floor = timed([&] {
            std::unordered_map<std::string, pugi::xml_node> index;
            for (pugi::xml_node c = layer.child("F"); c; c = c.next_sibling("F"))
                index.emplace(c.attribute("N").value(), c);
            for (long i : order)
                rawFound += index.count(rawNames[size_t(i)]) ? 1 : 0;
        });
        r.same = r.same && rawFound == n;
        r.add(ours, floor);
    }
    return r;
}

// SetRow by identifier and RowIndex on every row of one column of n rows.
Rounds rowIndexes(long n)
{
    QStringList ids;
    std::vector<std::string> rawIds;
    lxdom::TFormatCols made;
    made.Initialize();
    made.CreateFormatCol(QStringLiteral("代码表"), QString(), kAction);
    made.AddCol(QStringLiteral("f0"), QStringLiteral("标题"));
    for (long i = 0; i < n; ++i) {
        ids << QString::number(i);
        rawIds.push_back(ids.back().toStdString());
        made.AddRow(ids.back(), QStringLiteral("名称%1").arg(i));
    }
    const msxml::Document doc = made.Dom();
    pugi::xml_document raw;
    Rounds r;
    if (!loadRaw(raw, doc)) {
        r.same = false;
        return r;
    }
    const pugi::xml_node column = raw.document_element().first_child().first_child();
    const std::vector<long> order = scattered(n);
    for (int round = 0; round < kRounds; ++round) {
        lxdom::TFormatCols t;
        t.setDom(doc);
        if (!t.SetFormatCol(QStringLiteral("代码表"), kAction) || !t.SetCol(QStringLiteral("f0"))) {
            r.same = false;
            return r;
        }
        long right = 0;
        const Figure ours = timed([&] {
            for (long i : order)
                right += t.SetRow(ids[qsizetype(i)], lxdom::vRowID) && t.RowIndex() == i + 1 ? 1 : 0;
        });
        long rawRight = 0;
        const Figure floor = timed([&] {
            struct Placed {
                pugi::xml_node row;
                long place;
            };
            std::vector<Placed> rows;
            std::unordered_map<std::string, size_t> byId;
            for (pugi::xml_node c = column.child("z:row"); c; c = c.next_sibling("z:row")) {
                byId.emplace(c.attribute("I").value(), rows.size());
                rows.push_back({c, long(rows.size()) + 1});
            }
            for (long i : order) {
                const auto at = byId.find(rawIds[size_t(i)]);
                rawRight += at != byId.end() && rows[at->second].row && rows[at->second].place == i + 1 ? 1 : 0;
            }
        });
        r.same = r.same && right == n && rawRight == n;
        r.add(ours, floor);
    }
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long definitions = argc > 1 ? std::max(1L, std::atol(argv[1])) : 10000;
    const long lookups = argc > 2 ? std::max(1L, std::atol(argv[2])) : 10000;
    const std::vector<long> order = lookupOrder(definitions, lookups);
    const std::vector<long> xpathOrder(order.begin(), order.begin() + std::min(lookups, kXPathLookups));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/filters.xml");
    const std::string ocx = kOcx.toStdString(), action = kAction.toStdString();
    bool same = true;

    // --- filter definitions ---
    lxdom::TFilters filters;
    filters.Initialize();
    QElapsedTimer t;
    t.start();
    for (long i = 0; i < definitions; ++i)
        filters.Creat(fieldString(i), formName(i), kOcx, kAction);
    const double creat = ms(t);

    t.restart();
    filters.Dom().save(path);
    const double save = ms(t);
    msxml::Document loaded = msxml::Document::create();
    t.restart();
    const bool ok = loaded.load(path);
    const double load = ms(t);
    if (!ok) {
        std::fprintf(stderr, "the saved document did not load\n");
        return 1;
    }
    filters.setDom(loaded);

    long found = 0;
    t.restart();
    for (long i : order)
        found += filters.SetFilter(formName(i), kOcx, kAction) ? 1 : 0;
    const double ours = ms(t);

    pugi::xml_document raw;
    if (!loadRaw(raw, filters.Dom())) {
        std::fprintf(stderr, "pugixml did not read the document\n");
        return 1;
    }
    const RawFloor floor = rawKeyedLookups(raw.document_element(), "Filter", {"FormName", "OcxName", "ActionName"},
                                           order, [&](long i) {
                                               std::string key = formName(i).toStdString();
                                               key += '\0';
                                               key += ocx;
                                               key += '\0';
                                               key += action;
                                               key += '\0';
                                               return key;
                                           });

    pugi::xpath_variable_set vars;
    vars.add("form", pugi::xpath_type_string);
    vars.add("ocx", pugi::xpath_type_string);
    vars.add("action", pugi::xpath_type_string);
    const pugi::xpath_query query("Filter[@FormName=$form and @OcxName=$ocx and @ActionName=$action]", &vars);
    long xpathFound = 0;
    t.restart();
    for (long i : xpathOrder) {
        vars.set("form", formName(i).toUtf8().constData());
        vars.set("ocx", ocx.c_str());
        vars.set("action", action.c_str());
        xpathFound += query.evaluate_node(raw.document_element()) ? 1 : 0;
    }
    const double xpath = ms(t);
    same = same && found == floor.found && xpathFound == long(xpathOrder.size());

    std::printf("%ld filter definitions of 10 fields, file %.1f MB (code page 936)\n", definitions,
                double(QFileInfo(path).size()) / 1e6);
    std::printf("  Creat of all:                %10.1f ms\n", creat);
    std::printf("  save:                        %10.1f ms\n", save);
    std::printf("  load:                        %10.1f ms\n", load);
    std::printf("%ld SetFilter lookups by form, control and action (%ld found):\n", lookups, found);
    printLine("TFilters.SetFilter:", ours, lookups);
    printLine("floor, raw pugixml keyed:", floor.ms, lookups);
    std::printf("  ratio:                       %10.2f\n", floor.ms > 0 ? ours / floor.ms : 0.0);
    printLine("raw pugixml XPath scan:", xpath, long(xpathOrder.size()));

    // --- code tables ---
    lxdom::TFormatCols cols;
    cols.Initialize();
    t.restart();
    for (long i = 0; i < definitions; ++i) {
        cols.CreateFormatCol(formName(i), QStringLiteral("代码表%1").arg(i), kAction);
        cols.AddCol(QStringLiteral("f0"), QStringLiteral("标题"));
        cols.AddRow(QString::number(i), QStringLiteral("名称%1").arg(i));
    }
    const double create = ms(t);

    long setsFound = 0;
    t.restart();
    for (long i : order)
        setsFound += cols.SetFormatCol(formName(i), kAction) ? 1 : 0;
    const double oursSets = ms(t);

    pugi::xml_document rawCols;
    if (!loadRaw(rawCols, cols.Dom())) {
        std::fprintf(stderr, "pugixml did not read the code tables\n");
        return 1;
    }
    const RawFloor setsFloor =
        rawKeyedLookups(rawCols.document_element(), nullptr, {"Name", "ActionString"}, order, [&](long i) {
            std::string key = formName(i).toStdString();
            key += '\0';
            key += action;
            key += '\0';
            return key;
        });
    same = same && setsFound == setsFloor.found;

    std::printf("%ld code-table sets of one column and one row\n", definitions);
    std::printf("  CreateFormatCol, AddCol, AddRow: %6.1f ms\n", create);
    std::printf("%ld SetFormatCol lookups by name and action (%ld found):\n", lookups, setsFound);
    printLine("TFormatCols.SetFormatCol:", oursSets, lookups);
    printLine("floor, raw pugixml keyed:", setsFloor.ms, lookups);
    std::printf("  ratio:                       %10.2f\n", setsFloor.ms > 0 ? oursSets / setsFloor.ms : 0.0);

    // --- inside one large set ---
    std::printf("inside one set, medians of %d rounds:\n", kRounds);
    const Rounds fieldsSmall = fieldsByName(kSmall);
    printRounds("fields", kSmall, fieldsSmall);
    const Rounds fieldsLarge = fieldsByName(kLarge);
    printRounds("fields", kLarge, fieldsLarge);
    printGrowth("fields", fieldsSmall, fieldsLarge);
    const Rounds rowsSmall = rowIndexes(kSmall);
    printRounds("rows", kSmall, rowsSmall);
    const Rounds rowsLarge = rowIndexes(kLarge);
    printRounds("rows", kLarge, rowsLarge);
    printGrowth("rows", rowsSmall, rowsLarge);
    same = same && fieldsSmall.same && fieldsLarge.same && rowsSmall.same && rowsLarge.same;
    return same ? 0 : 1;
}
