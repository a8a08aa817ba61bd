// The template exchange at n and 4n in a child process: writing a template
// into a workbook grows with the template, never with a pair of its counts.
#include "grid_report/bill/TemplateWorkbook.h"
#include "platform/grid/GridModel.h"
#include "platform/testing/Growth.h"
#include "platform/workbook/Workbook.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// A template of n rows of ten cells, every row merged into blocks of two
// equal captions, as a designer merges a wide sheet.
std::shared_ptr<grid::GridModel> mergedTemplate(long long n)
{
    auto g = std::make_shared<grid::GridModel>();
    g->setRows(int(n));
    g->setCols(10);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setMergeCells(grid::MergeFree);
    for (int r = 0; r < int(n); ++r) {
        g->setMergeRow(r, true);
        for (int c = 0; c < 10; ++c)
            g->setTextMatrix(r, c, QStringLiteral("栏%1").arg(c / 2));
    }
    return g;
}

}  // namespace

TEST(TemplateGrowth, ExportsGrowWithTheTemplate)
{
    using Input = std::shared_ptr<grid::GridModel>;
    struct Shape {
        const char *name;
        std::function<void(const grid::GridModel &, workbook::Worksheet &)> write;
    } shapes[] = {
        // Each merged block was compared with every block merged before it.
        {"designer's form, merged blocks",
         [](const grid::GridModel &g, workbook::Worksheet &ws) { sheet::writeDesignedTemplate(g, ws); }},
        {"workbook form, merged blocks",
         [](const grid::GridModel &g, workbook::Worksheet &ws) { sheet::writeImportedTemplate(g, ws); }},
    };
    for (const Shape &s : shapes) {
        auto write = s.write;
        const qebtest::Growth g = qebtest::measureGrowth(
            s.name, qebtest::forkedGrowth<Input>(mergedTemplate, [write](const Input &t) {
                workbook::Workbook book;
                write(*t, book.firstWorksheet());
                if (book.firstWorksheet().mergedAreas().empty())
                    std::abort();
            }),
            8000);
        EXPECT_TRUE(g.ok) << g.report;
    }
}
