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

// A main table of n columns and a column design that lists them all, the
// last first, as a settings file stores it.
struct DesignInput {
    std::shared_ptr<grid::GridModel> grid;
    QString order, widths, names;
};

DesignInput makeDesign(long long n)
{
    DesignInput in{std::make_shared<grid::GridModel>(), {}, {}, {}};
    grid::GridModel &g = *in.grid;
    g.setCols(int(n));
    g.setRows(3);
    g.setFixedRows(1);
    g.setFixedCols(0);
    QStringList order, widths, names;
    for (int c = 0; c < int(n); ++c) {
        const QString key = QStringLiteral("k%1").arg(c);
        g.setColData(c, vb::Variant(key));
        g.setTextMatrix(0, c, key);
        order.prepend(key);
        widths << QStringLiteral("800");
        names << QStringLiteral("名%1").arg(c);
    }
    in.order = order.join(u',');
    in.widths = widths.join(u',');
    in.names = names.join(u',');
    return in;
}

struct Shape {
    const char *name;
    qebtest::GrowthMeasure measure;
    long long n;
    qebtest::GrowthOptions options;
};

}  // namespace

TEST(ReportGrowth, ReadersGrowWithTheirInput)
{
    qebtest::GrowthOptions fieldBound;
    // A result set holds at most 2,000 columns.
    fieldBound.maxN = 500;
    const Shape shapes[] = {
        // Each matched column was looked for among all fields and then moved
        // alone across every record: records x fields x fields.
        {"data grid copy, fields shown in reverse (1000 records)",
         qebtest::forkedGrowth<DataGridInput>([](long long n) { return makeTable(n, 1000); }, copyDataGrid), 120,
         fieldBound},
        // Each designed position searched the remaining columns for its key.
        {"column design, every column listed in reverse",
         qebtest::forkedGrowth<DesignInput>(makeDesign,
                                            [](const DesignInput &in) {
                                                greport::ReportState &rs = greport::RS();
                                                rs.MainColOrder = in.order;
                                                rs.MainColWidths = in.widths;
                                                rs.MainColNames = in.names;
                                                greport::applyColumnDesign(*in.grid, rs);
                                            }),
         500, {}},
    };
    for (const Shape &s : shapes) {
        const qebtest::Growth g = qebtest::measureGrowth(s.name, s.measure, s.n, s.options);
        EXPECT_TRUE(g.ok) << g.report;
    }
}
