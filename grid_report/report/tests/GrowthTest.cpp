// The report's readers of what a host or a settings file hands over, each at
// n and 4n in a child process: their work grows with their input, never with
// a pair of its counts.
#include "grid_report/report/MainGridDesign.h"
#include "grid_report/report_core/GridCopy.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridObject.h"
#include "platform/grid/HostGridAdapters.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/testing/Growth.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// A table of `fields` fields and `records` records, in a database file of
// its own; the data grid shows every field, the last first. The values are
// ones, which a record stores in its header alone, so a wide record stays
// on its page.
struct DataGridInput {
    QString file;
    int fields = 0;
};

DataGridInput makeTable(long long fields, int records)
{
    const QString dir = qebtest::testHome() + QStringLiteral("/growth");
    QDir().mkpath(dir);
    DataGridInput in{dir + QStringLiteral("/r%1x%2.kvb").arg(fields).arg(records), int(fields)};
    if (QFile::exists(in.file))
        return in;
    auto db = jet::Database::open(in.file, jet::Database::Mode::CreateNew);
    QStringList columns, values;
    for (int f = 0; f < in.fields; ++f) {
        columns << QStringLiteral("F%1").arg(f);
        values << QStringLiteral("1");
    }
    QString script = QStringLiteral("CREATE TABLE t (%1);BEGIN;").arg(columns.join(u','));
    for (int r = 0; r < records; ++r)
        script += QStringLiteral("INSERT INTO t VALUES (%1);").arg(values.join(u','));
    script += QStringLiteral("COMMIT;");
    db->executeScript(script);
    return in;
}

void copyDataGrid(const DataGridInput &in)
{
    auto db = jet::Database::open(in.file, jet::Database::Mode::ReadOnly);
    auto rs = std::make_shared<jet::Recordset>();
    rs->open(QStringLiteral("SELECT * FROM t"), db);
    std::vector<grid::DataGridColumn> columns;
    for (int f = in.fields - 1; f >= 0; --f)
        columns.push_back({QStringLiteral("F%1").arg(f), 900, QStringLiteral("栏%1").arg(f), true, 1});
    grid::DataGridAdapter dataGrid(std::make_shared<grid::DataSource>(rs), std::move(columns));
    grid::GridObject staging;
    greport::DataGridToFlex(dataGrid, staging);
    if (staging.model().Cols() != in.fields)
        std::abort();
}

// A main table of n columns and two column designs that list them all, one
// the last first, the other as they stand, as a settings file stores them.
struct DesignInput {
    std::shared_ptr<grid::GridModel> grid;
    QString reversed, forward, widths, names;
};

DesignInput makeDesign(long long n)
{
    DesignInput in{std::make_shared<grid::GridModel>(), {}, {}, {}, {}};
    grid::GridModel &g = *in.grid;
    g.setCols(int(n));
    g.setRows(2);
    g.setFixedRows(1);
    g.setFixedCols(0);
    QStringList reversed, forward, widths, names;
    for (int c = 0; c < int(n); ++c) {
        const QString key = QStringLiteral("k%1").arg(c);
        g.setColData(c, vb::Variant(key));
        g.setTextMatrix(0, c, key);
        reversed.prepend(key);
        forward << key;
        widths << QStringLiteral("800");
        names << QStringLiteral("名%1").arg(c);
    }
    in.reversed = reversed.join(u',');
    in.forward = forward.join(u',');
    in.widths = widths.join(u',');
    in.names = names.join(u',');
    return in;
}

// Each piece of work is done a few times in its child, so that copying the
// parent's pages and first touching new ones is not most of what is timed.
constexpr int kRepeats = 4;

struct Shape {
    const char *name;
    qebtest::GrowthMeasure measure;
    long long n;
    qebtest::GrowthOptions options;
};

}  // namespace

TEST(ReportGrowth, ReadersGrowWithTheirInput)
{
    qebtest::GrowthOptions options;
    options.runs = 5;
    qebtest::GrowthOptions fieldBound = options;
    // A result set holds at most 2,000 columns.
    fieldBound.maxN = 500;
    fieldBound.maxSize = 2000;
    const Shape shapes[] = {
        // Each matched column was looked for among all fields and then moved
        // alone across every record: records x fields x fields.
        {"data grid copy, fields shown in reverse (250 records)",
         qebtest::forkedGrowth<DataGridInput>([](long long n) { return makeTable(n, 250); },
                                              [](const DataGridInput &in) {
                                                  for (int k = 0; k < kRepeats; ++k)
                                                      copyDataGrid(in);
                                              }),
         480, fieldBound},
        // Each designed position searched the remaining columns for its key.
        {"column design, every column listed, reversed each time",
         qebtest::forkedGrowth<DesignInput>(makeDesign,
                                            [](const DesignInput &in) {
                                                greport::ReportState &rs = greport::RS();
                                                rs.MainColWidths = in.widths;
                                                rs.MainColNames = in.names;
                                                for (int k = 0; k < kRepeats; ++k) {
                                                    rs.MainColOrder = k % 2 ? in.forward : in.reversed;
                                                    greport::applyColumnDesign(*in.grid, rs);
                                                }
                                            }),
         // From a size whose columns already leave the processor's caches.
         32000, options},
    };
    for (const Shape &s : shapes) {
        const qebtest::Growth g = qebtest::measureGrowth(s.name, s.measure, s.n, s.options);
        EXPECT_TRUE(g.ok) << g.report;
    }
}
