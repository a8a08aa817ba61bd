// Times the filter-definition class on a large document: Creat of 10,000
// definitions of 10 fields each, 10,000 SetFilter lookups by name, and a save
// and a load of the document (code page 936 on disk), next to the same
// lookups done with raw pugixml XPath on the same document in the same run
// (one compiled query with variables: the floor that our per-call pattern
// translation, wrappers and cursor work stand on).
//
//   xml_filters_bench [definitions [lookups]]     (default 10000 and 10000)
#include "platform/msxml/Dom.h"
#include "xml_model/TFilters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <pugixml.hpp>
#include <vector>

namespace {

QString formName(long i) { return QStringLiteral("窗体%1").arg(i); }
const QString kOcx = QStringLiteral("Grid1");
const QString kAction = QStringLiteral("查询");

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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long definitions = argc > 1 ? std::max(1L, std::atol(argv[1])) : 10000;
    const long lookups = argc > 2 ? std::max(1L, std::atol(argv[2])) : 10000;
    const std::vector<long> order = lookupOrder(definitions, lookups);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/filters.xml");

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

    // The floor: the same document in pugixml, the same query compiled once,
    // its three values bound as variables for each lookup.
    pugi::xml_document raw;
    const QByteArray utf8 = filters.Dom().xml().toUtf8();
    if (!raw.load_buffer(utf8.constData(), size_t(utf8.size()))) {
        std::fprintf(stderr, "pugixml did not read the document\n");
        return 1;
    }
    pugi::xpath_variable_set vars;
    vars.add("form", pugi::xpath_type_string);
    vars.add("ocx", pugi::xpath_type_string);
    vars.add("action", pugi::xpath_type_string);
    const pugi::xpath_query query("Filter[@FormName=$form and @OcxName=$ocx and @ActionName=$action]", &vars);
    const pugi::xml_node root = raw.document_element();
    const QByteArray ocx = kOcx.toUtf8(), action = kAction.toUtf8();
    long rawFound = 0;
    t.restart();
    for (long i : order) {
        vars.set("form", formName(i).toUtf8().constData());
        vars.set("ocx", ocx.constData());
        vars.set("action", action.constData());
        rawFound += query.evaluate_node(root) ? 1 : 0;
    }
    const double floor = ms(t);

    std::printf("%ld definitions of 10 fields, file %.1f MB (code page 936)\n", definitions,
                double(QFileInfo(path).size()) / 1e6);
    std::printf("  Creat of all:           %10.1f ms\n", creat);
    std::printf("  save:                   %10.1f ms\n", save);
    std::printf("  load:                   %10.1f ms\n", load);
    std::printf("%ld SetFilter lookups by name (%ld found):\n", lookups, found);
    std::printf("  TFilters.SetFilter:     %10.1f ms  (%.1f us each)\n", ours, ours * 1000 / double(lookups));
    std::printf("  raw pugixml XPath:      %10.1f ms  (%.1f us each, %ld found)\n", floor,
                floor * 1000 / double(lookups), rawFound);
    std::printf("  ratio:                  %10.2f\n", floor > 0 ? ours / floor : 0.0);
    return found == rawFound ? 0 : 1;
}
