// Records found by their identifier, and by a field's value: the rows by id
// answer what the patterns answered whatever the class and a host did to the
// document since they were made; each record found or deleted by id costs the
// same at the last as at the first; a lookup by value costs its scan, and
// lookups spend their time on their own work, not on the system's.
#include "platform/testing/Growth.h"
#include "platform/vb/testing/TestSupport.h"
#include "xml_model/TXmlRecords.h"
#include "xml_model/tests/GrowthOverCopies.h"
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using lxdom::TXmlRecords;
using msxml::Node;

namespace {

// What SetRecord by id selected under context, and DelRecord by id under the
// root: the patterns as they were evaluated for every lookup.
Node idByPattern(const Node &context, const QString &id, bool undeletedOnly)
{
    return context.selectSingleNode(undeletedOnly ? "z:row[@I=$v and @M!='D']" : "z:row[@I=$v]",
                                    {{"v", vb::Variant(id)}});
}

// A document a host loads: identifiers repeated and missing, rows without a
// mark or marked deleted, other elements and nodes among the rows, rows
// below rows.
const char *const kLoaded =
    "<Databody xmlns:rs=\"urn:rs\" xmlns:z=\"urn:z\" N=\"n\" C=\"c\" B=\"0\" SchString=\"a,b/c\">"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"1\" B=\"0\" N=\"\" M=\"D\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"1\" B=\"1\" N=\"\" M=\"U\"><z:row c=\"\" L=\"1\" I=\"1\" B=\"0\" M=\"U\"/></z:row>"
    "<!-- a note -->"
    "<z:other I=\"2\" B=\"2\" M=\"U\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" B=\"3\" N=\"\" M=\"U\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"2\" B=\"4\" N=\"\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"2\" B=\"5\" N=\"\" M=\"A\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"?\" B=\"6\" N=\"\" M=\"U\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"\" B=\"7\" N=\"\" M=\"E\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"01\" B=\"8\" N=\"\" M=\"U\"/>"
    "<z:row a=\"\" b=\"\" L=\"0\" I=\"名\" B=\"9\" N=\"\" M=\"U\"/>"
    "</Databody>";

// Scripts of the class's own appends and deletions (marked and for good, by
// id, by place and of the current row), its edits of identifiers and marks,
// and a host's edits through the DOM (identifiers and marks set and taken
// away, rows removed, moved, copied and put under other rows, other
// elements, and attributes the rows by id do not read, set and taken away on
// some row or on the record the class hands out); every SetRecord by id,
// from the top and under the current row, and every DelRecord by id answers
// what the pattern answers at that moment. Seeds without host edits, or with
// few that the rows by id read, keep them over long runs.
TEST(RecordsById, TheRowsByIdAnswerWhatThePatternAnswers)
{
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
        const uint32_t hostEdits = seed % 4 == 0 ? 0 : 1 + seed % 5;
        TXmlRecords r;
        if (seed % 3 == 0) {
            msxml::Document loaded = msxml::Document::create();
            ASSERT_TRUE(loaded.loadXML(kLoaded));
            r.setXmlDataDom(loaded);
        } else {
            ASSERT_TRUE(r.Initialize());
            r.setSchemaString("a,b/c");
            int32_t count = int32_t(1 + pick(seed % 2 == 0 ? 200 : 30));
            ASSERT_TRUE(r.CreatRecords(count));
        }
        msxml::Document doc = r.XmlDataDom();
        const Node root = doc.documentElement();
        const auto children = [](const Node &parent) { return parent.childNodes().toVector(); };
        // A row (or other node) of the root, or of the one under it.
        const auto someChild = [&](const Node &parent) {
            const std::vector<Node> all = children(parent);
            return all.empty() ? Node() : all[pick(uint32_t(all.size()))];
        };
        // An identifier to look up: mostly one in use, else one beside them.
        const auto someId = [&]() -> QString {
            static const QString odd[] = {"", "x", "01", "1.0", " 1", "1 ", "-0", "?", "名",
                                          QString(QChar(0xD800)), QStringLiteral("3") + QChar(0) + "x",
                                          QString(QChar(0)) + "1"};
            switch (pick(6)) {
            case 0:
                return odd[pick(std::size(odd))];
            case 1:
                return QString::number(pick(250));
            default: {
                const Node current = r.RecordNode();
                const Node parent = current && current.parentNode() && pick(4) == 0 ? current : root;
                const Node c = someChild(parent);
                const vb::Variant id = c && c.nodeType() == msxml::NodeType::Element ? c.getAttribute("I") : vb::Variant::null();
                return id.isNull() ? QStringLiteral("1") : id.asString();
            }
            }
        };
        // A text XML can hold, for edits (a host's text cannot hold U+0000).
        const auto someStoredId = [&]() {
            QString id = someId();
            return id.contains(QChar(0)) || id.contains(QChar(0xD800)) ? QStringLiteral("7") : id;
        };
        for (int op = 0; op < 400; ++op) {
            const std::string where = "seed " + std::to_string(seed) + " op " + std::to_string(op);
            const Node current = r.RecordNode();
            const bool isRecord = current && current.nodeType() == msxml::NodeType::Element
                && current.nodeName() == "z:row" && !current.getAttribute("L").isNull() && current.parentNode();
            switch (pick(17)) {
            case 0: {
                int32_t n = int32_t(1 + pick(4));
                ASSERT_TRUE(r.CreatRecords(n) || seed % 3 == 0) << where << r.ErrValue().toStdString();
                break;
            }
            case 1:
                if (isRecord)
                    r.AddRecord("", "n");  // fails on a layer number a host spoilt, as before
                break;
            case 2:
                if (isRecord && r.LayerIndex() == 0) {
                    int32_t n = int32_t(1 + pick(3));
                    r.CreatChildRecords(n);
                }
                break;
            case 3:
            case 4:
            case 5:
            case 6: {  // from the top, or under the current row
                const bool under = pick(3) == 0;
                const QString id = someId();
                const Node expected = under && !current ? Node() : idByPattern(under ? current : root, id, true);
                ASSERT_EQ(r.SetRecord(id, lxdom::QEBID, under), bool(expected)) << where << " " << id.toStdString();
                ASSERT_EQ(r.RecordNode(), expected ? expected : current) << where << " " << id.toStdString();
                break;
            }
            case 7:
            case 8: {
                const QString id = someId();
                if (id.isEmpty())
                    break;  // no value: the current row
                const Node expected = idByPattern(root, id, false);
                const bool remove = pick(2) == 0;
                const bool done = r.DelRecord(remove, id, lxdom::QEBID);
                // Found or not; a row found can still fail the call where
                // the move past it meets a node that is no element.
                ASSERT_EQ(done || !r.ErrValue().contains(QStringLiteral("未找到")), bool(expected))
                    << where << " " << id.toStdString() << " " << r.ErrValue().toStdString();
                if (!done)
                    break;
                if (expected && remove) {
                    ASSERT_FALSE(expected.parentNode()) << where;
                } else if (expected) {
                    ASSERT_EQ(expected.getAttribute("M").asString(), "D") << where;
                }
                break;
            }
            case 9:  // deletions the rows by place see
                if (pick(2) == 0)
                    r.DelRecord(pick(2) == 0, QString::number(pick(40)), lxdom::QEBBookMark);
                else
                    r.DelRecord(pick(3) != 0);
                break;
            case 10:  // the class changes identifiers and marks
                switch (pick(4)) {
                case 0:
                    r.EditRecordProperty(lxdom::vID, someStoredId());
                    break;
                case 1:
                    r.EditFieldValue("I", someStoredId(), pick(2) == 0);
                    break;
                case 2:
                    if (current && current.nodeType() == msxml::NodeType::Element) {
                        // I by its position among the attributes
                        const msxml::NamedNodeMap attributes = current.attributes();
                        for (int32_t i = 0; i < attributes.length(); ++i)
                            if (attributes.item(i).nodeName() == "I")
                                r.EditFieldValue(QString::number(i), someStoredId(), true);
                    }
                    break;
                default:
                    r.EditFieldValue("M", pick(2) ? "D" : "U", true);
                }
                break;
            case 11:
                if (pick(2) == 0) {
                    // From a current row a host took out, MoveFirst has no
                    // layer to start from and raises, as it always did.
                    if (!current || current.parentNode())
                        r.MoveFirst();
                } else {
                    r.MoveNext();
                }
                break;
            default: {  // a host through the DOM
                if (hostEdits == 0)
                    break;
                Node parent = isRecord && pick(3) == 0 ? current : root;
                Node some = someChild(parent);
                const bool element = some && some.nodeType() == msxml::NodeType::Element;
                // Some seeds read what the rows by id read rarely enough
                // that they are made between such edits.
                if (pick(60) >= hostEdits * hostEdits) {  // what the rows by id do not read
                    // (A row without a B fails a move to it, as it always did.)
                    static const char *const names[] = {"qty", "a", "N"};
                    const QString name = QString::fromLatin1(names[pick(3)]);
                    if (pick(3) == 0 && current && current.nodeType() == msxml::NodeType::Element)
                        Node(current).setAttribute(name, QString::number(op));
                    else if (element && pick(4) == 0)
                        some.removeAttribute(name);
                    else if (element)
                        some.setAttribute(name, QString::number(op));
                    break;
                }
                switch (pick(9)) {
                case 0:
                    if (element)
                        some.setAttribute("I", someStoredId());
                    break;
                case 1:
                    if (element)
                        some.setAttribute("M", pick(2) ? "D" : "U");
                    break;
                case 2:
                    if (element)
                        some.removeAttribute(pick(2) ? "I" : "M");
                    break;
                case 3:
                    if (some)
                        parent.removeChild(some);
                    break;
                case 4:  // moved to the front
                    if (some && some != parent.firstChild())
                        parent.insertBefore(some, parent.firstChild());
                    break;
                case 5:  // copied to the end: its identifier twice
                    if (element)
                        parent.appendChild(some.cloneNode(true));
                    break;
                case 6: {  // moved under another row, or from under one to the top
                    const Node other = someChild(root);
                    if (element && other && other != some && other.nodeType() == msxml::NodeType::Element)
                        Node(parent == root ? other : root).appendChild(some);
                    break;
                }
                case 7: {
                    Node e = doc.createElement(pick(2) ? "z:other" : "row");
                    e.setAttribute("I", someStoredId());
                    e.setAttribute("M", "U");
                    parent.insertBefore(e, some);
                    break;
                }
                default:
                    parent.insertBefore(doc.createComment("c"), some);
                }
            }
            }
        }
    }
}

// --- growth ---

void requireById(bool ok)
{
    if (!ok)
        std::_Exit(3);
}

// Each of n places once, scattered over the rows: 7919 is a prime none of
// the sizes measured is a multiple of.
long long scattered(long long i, long long n) { return (i * 7919) % n; }

// A record set of n rows whose field a holds "v" and the row's number, every
// seventh row marked deleted.
std::shared_ptr<TXmlRecords> recordsWithValues(long long n)
{
    auto r = std::make_shared<TXmlRecords>();
    r->Initialize();
    r->setSchemaString("a,b,c,d,e/g");
    int32_t count = int32_t(n);
    r->CreatRecords(count);
    for (long long k = 0; k < n; ++k) {
        r->SetRecord(QString::number(k), lxdom::QEBBookMark);
        r->EditFieldValue("a", "v" + QString::number(k), true);
    }
    for (long long k = 0; k < n; k += 7)
        r->DelRecord(false, QString::number(k), lxdom::QEBBookMark);
    return r;
}

// The work on `copies` record sets of n rows, one after the other.
qebtest::GrowthMeasure onRecords(std::function<void(TXmlRecords &, long long)> work, int copies)
{
    return modeltest::growthOverCopies<TXmlRecords>(recordsWithValues, std::move(work), copies);
}

// Every record found by id, and every record deleted by id, costs what the
// first did: each pattern passed every row before.
TEST(RecordsByIdGrowth, EachRecordByIdCostsTheSame)
{
    struct Shape {
        const char *name;
        qebtest::GrowthMeasure measure;
    };
    const Shape shapes[] = {
        {"records: SetRecord by id over each of n records, scattered, a seventh marked deleted",
         onRecords(
             [](TXmlRecords &r, long long n) {
                 for (int pass = 0; pass < 2; ++pass)
                     for (long long i = 0; i < n; ++i) {
                         const long long k = scattered(i, n);
                         const QString id = QString::number(k);
                         requireById(r.SetRecord(id, lxdom::QEBID) == (k % 7 != 0));
                         requireById(k % 7 == 0 || r.RecordID() == id);
                     }
             },
             4)},
        {"records: DelRecord by id of each of n records, scattered, marked and removed in turns",
         onRecords(
             [](TXmlRecords &r, long long n) {
                 for (long long i = 0; i < n; ++i)
                     requireById(r.DelRecord(i % 2 == 0, QString::number(scattered(i, n)), lxdom::QEBID));
                 requireById(r.RecordCount() == n / 2);
             },
             4)},
        // A host's loops: an edit between lookups that the rows by id do not
        // read, or that the class makes itself, leaves them.
        {"records: SetRecord by id, then an attribute set through RecordNode, on each of n records",
         onRecords(
             [](TXmlRecords &r, long long n) {
                 for (long long i = 0; i < n; ++i) {
                     const long long k = scattered(i, n);
                     requireById(r.SetRecord(QString::number(k), lxdom::QEBID) == (k % 7 != 0));
                     r.RecordNode().setAttribute(QStringLiteral("qty"), QString::number(i));
                 }
             },
             4)},
        {"records: an attribute of some row set through the DOM, then SetRecord by id, on each of n records",
         onRecords(
             [](TXmlRecords &r, long long n) {
                 std::vector<Node> rows = r.XmlDataDom().documentElement().childNodes().toVector();
                 for (long long i = 0; i < n; ++i) {
                     rows[size_t(scattered(3 * i + 1, n))].setAttribute(QStringLiteral("b"), QString::number(i));
                     const long long k = scattered(i, n);
                     requireById(r.SetRecord(QString::number(k), lxdom::QEBID) == (k % 7 != 0));
                 }
             },
             4)},
        {"records: SetRecord by id, then EditFieldValue of its I, on each of n records",
         onRecords(
             [](TXmlRecords &r, long long n) {
                 for (long long i = 0; i < n; ++i) {
                     const long long k = scattered(i, n);
                     const QString id = QString::number(k);
                     if (r.SetRecord(id, lxdom::QEBID))
                         requireById(r.EditFieldValue(QStringLiteral("I"), id));
                 }
                 // Each row found again under its I, those the loop edited included.
                 for (long long k = 1; k < n; k += 7)
                     requireById(r.SetRecord(QString::number(k), lxdom::QEBID) && r.RecordID() == QString::number(k));
             },
             4)},
    };
    qebtest::GrowthOptions options;
    options.maxN = 2000;
    options.minMillis = 60;
    options.runs = 5;
    for (const Shape &s : shapes) {
        qebtest::Growth g = qebtest::measureGrowth(s.name, s.measure, 500, options);
        if (!g.ok)
            g = qebtest::measureGrowth(std::string(s.name) + " (measured again)", s.measure, 500, options);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

// A run of QEBLXDom_lookups (RecordLookups.cpp): a process of its own, as a
// host's, since a query's scratch found room among what earlier tests freed
// in this one and never reached the top of the heap.
qebtest::Measurement lookups(const char *mode, long long rows, long long count, int limit, std::string *output = nullptr)
{
    return qebtest::programRun(QStringLiteral(QEB_LOOKUPS),
                               {QString::fromLatin1(mode), QString::number(rows), QString::number(count)},
                               QDir::temp().filePath(QStringLiteral("qeb_lookups_%1.out").arg(::getpid())), limit, 0,
                               output);
}

// A record found by a field's value is a scan of the rows, and costs that
// alone: the same number of lookups over 1,000 and 4,000 rows grows four
// times. Past about 3,500 rows each lookup's scratch went back to the system
// and was taken again, which cost several times the scan. The sizes stay
// these two (n is not scaled, and no pair is taken again from 4n), as a
// pair both past that point would read linear either way.
TEST(RecordsByIdGrowth, ALookupByAFieldsValueCostsItsScan)
{
    const qebtest::GrowthMeasure measure = [](long long n, int limit) { return lookups("value", n, 2000, limit); };
    qebtest::GrowthOptions options;
    options.maxN = 1000;
    options.maxSize = 4000;
    options.minMillis = 0;
    options.runs = 5;
    qebtest::Growth g =
        qebtest::measureGrowth("records: 2,000 SetRecordByFilter by a field's value over n rows", measure, 1000, options);
    if (!g.ok)
        g = qebtest::measureGrowth("records: 2,000 SetRecordByFilter by a field's value over n rows (measured again)",
                                   measure, 1000, options);
    EXPECT_TRUE(g.ok) << g.report;
}

// --- system time ---

// 4,000 lookups by id and 4,000 by a field's value over 4,000 records spend
// their processor time in the lookups, not in the system: the system time is
// a small share of the user time. Trimming the heap after each query took two
// system calls and a page fault for each page of the query's scratch, more
// system time than user time. What a first lookup makes (the rows by id, the
// query's scratch) is made in a short pass that is not counted; the
// accounting splits the time by ticks, so a few ticks of system time are
// allowed besides the share.
TEST(QueryMemory, LookupsSpendLittleSystemTime)
{
    for (const char *mode : {"id", "value"}) {
        std::string output;
        const qebtest::Measurement m = lookups(mode, 4000, 4000, 120, &output);
        ASSERT_TRUE(m.completed()) << mode << ": " << output;
        long long user = -1, system = -1;
        ASSERT_EQ(std::sscanf(output.c_str(), "user: %lld us system: %lld us", &user, &system), 2) << output;
        std::printf("4,000 lookups by %s over 4,000 records: user %.1f ms, system %.1f ms\n", mode, user / 1000.0,
                    system / 1000.0);
        EXPECT_LE(system, user / 4 + 40000) << mode << ": user " << user / 1000 << " ms, system " << system / 1000 << " ms";
    }
}

}  // namespace
