// What a class holds does not grow with what a host replaced: a definition,
// a set or a row made again under its key and the old one deleted, n times
// and 4n times, peaks at 4n where it peaked at n (platform/testing/
// MemoryGrowth.h). Each lookup table the replacement goes through is kept up
// over it, so a deleted child the table still held would stay alive.
#include "platform/testing/MemoryGrowth.h"
#include "platform/testing/Sanitizer.h"
#include "xml_model/TFilters.h"
#include "xml_model/TFormatCols.h"
#include "xml_model/Tproperty.h"
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using lxdom::TFilters;
using lxdom::TFormatCols;
using lxdom::Tproperty;

namespace {

// Ends the measured child with a failure when the work went wrong, so the
// row reports that instead of a figure of other work.
void need(bool ok)
{
    if (!ok)
        throw std::runtime_error("the work did not do what it should");
}

// The key of repeat i among `keys` keys taken in turn.
QString key(long long i, int keys) { return QStringLiteral("键") + QString::number(i % keys); }

// Definitions, each made again under its key before the old one is deleted
// (the old one is the first of its key, so it is the one deleted).
qebtest::RepeatedWork filters(int keys)
{
    return [keys](long long repeats) {
        TFilters f;
        need(f.Initialize());
        for (int k = 0; k < keys; ++k)
            f.Creat(QStringLiteral("L/a,b,c/x,y,z/甲,乙,丙"), key(k, keys), QStringLiteral("G"), QStringLiteral("查"));
        for (long long i = 0; i < repeats; ++i) {
            const QString form = key(i, keys);
            f.Creat(QStringLiteral("L/a,b,c/x,y,z/甲,乙,丙"), form, QStringLiteral("G"), QStringLiteral("查"));
            need(f.DelFilter(form, QStringLiteral("G"), QStringLiteral("查")));
            need(f.SetFilter(form, QStringLiteral("G"), vb::Variant(QStringLiteral("查"))));
            need(f.GetFieldValue(QStringLiteral("b")) == QStringLiteral("乙"));
        }
        need(f.Dom().documentElement().childNodes().length() == keys);
    };
}

qebtest::RepeatedWork propertySets(int keys)
{
    return [keys](long long repeats) {
        Tproperty p;
        need(p.Initialize());
        for (int k = 0; k < keys; ++k)
            need(p.Creat(QStringLiteral("L/a,b,c"), key(k, keys), QStringLiteral("O"), QStringLiteral("A")));
        for (long long i = 0; i < repeats; ++i) {
            const QString form = key(i, keys);
            need(p.Creat(QStringLiteral("L/a,b,c"), form, QStringLiteral("O"), QStringLiteral("A")));
            need(p.DelProperty(form, QStringLiteral("O"), QStringLiteral("A")));
            need(p.SetProperty(form, QStringLiteral("O"), QStringLiteral("A")));
        }
        need(p.Dom().documentElement().childNodes().length() == keys);
    };
}

// Code-table sets of one column and row each.
qebtest::RepeatedWork formatSets(int keys)
{
    return [keys](long long repeats) {
        TFormatCols t;
        need(t.Initialize());
        auto make = [&](const QString &name) {
            t.CreateFormatCol(name, QStringLiteral("表"), QStringLiteral("查"));
            need(t.AddCol(QStringLiteral("c"), QStringLiteral("列")));
            need(t.AddRow(QStringLiteral("1"), QStringLiteral("一")));
        };
        for (int k = 0; k < keys; ++k)
            make(key(k, keys));
        for (long long i = 0; i < repeats; ++i) {
            const QString name = key(i, keys);
            make(name);
            need(t.DelFormatCol(name, QStringLiteral("查")));
            need(t.SetFormatCol(name, QStringLiteral("查")));
            need(t.GetCol(name).length() == 1);
        }
        need(t.Dom().documentElement().childNodes().length() == keys);
    };
}

// Rows of one column replaced by their identifier, all of one name: the
// tables by name lose each old row from behind the first row of that name.
qebtest::RepeatedWork rows(int keys)
{
    return [keys](long long repeats) {
        TFormatCols t;
        need(t.Initialize());
        t.CreateFormatCol(QStringLiteral("S"), QStringLiteral("表"), QStringLiteral("查"));
        need(t.AddCol(QStringLiteral("c"), QStringLiteral("列")));
        need(t.AddRow(QStringLiteral("首"), QStringLiteral("名")));
        for (int k = 0; k < keys; ++k)
            need(t.AddRow(key(k, keys), QStringLiteral("名")));
        for (long long i = 0; i < repeats; ++i) {
            const QString id = key(i, keys);
            need(t.AddRow(id, QStringLiteral("名")));
            need(t.DelRow(id, lxdom::vRowID));
            need(t.SetRow(id, lxdom::vRowID));
            need(t.SetRow(QStringLiteral("名"), lxdom::vRowName) && t.RowID() == QStringLiteral("首"));
            need(t.GetRowName(id) == QStringLiteral("名"));
            need(t.GetRowID(QStringLiteral("名")) == QStringLiteral("首"));
        }
        need(t.RowCount() == keys + 1);
    };
}

TEST(Memory, ReplacingUnderOneKeyOrSeveralKeepsNoDeletedChild)
{
    if (qebtest::kAddressSanitizer)
        GTEST_SKIP() << "freed memory stays in the sanitizer's quarantine";
    // n such that what the tables kept of the deleted children before they
    // erased them (0.7 KiB a row, 25 KiB a property set) reads three times
    // the bound at 4n.
    struct Row {
        const char *name;
        long long n;
        qebtest::RepeatedWork work;
    };
    const Row table[] = {
        {"filters: one key", 2000, filters(1)},
        {"filters: 7 keys in turn", 2000, filters(7)},
        {"property sets: one key", 300, propertySets(1)},
        {"property sets: 7 keys in turn", 300, propertySets(7)},
        {"format sets: one key", 4000, formatSets(1)},
        {"format sets: 7 keys in turn", 4000, formatSets(7)},
        {"rows: one key", 8000, rows(1)},
        {"rows: 7 keys in turn, one name", 8000, rows(7)},
    };
    for (const Row &row : table) {
        const qebtest::MemoryGrowth g = qebtest::measureMemoryGrowth(row.name, row.work, row.n);
        EXPECT_TRUE(g.ok) << g.report;
    }
}

}  // namespace
