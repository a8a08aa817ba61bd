// A sales report narrowed to the page prints every figure whole: the report
// goes through the preview window to a printer that prints into a PDF file,
// and the words poppler finds on each page must lie inside the cells they
// were drawn in. (pdftotext reads the whole text under a clip, so only the
// words' boxes show a figure cut at its cell's edge.) The last page is kept
// as PNGs to look at: drawn by the page renderer and by pdftoppm.
#include "PreviewFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/vb/Format.h"
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using greport::RS;
using namespace previewtest;

namespace {

// A word as pdftotext -bbox gives it, in points from the page's top-left.
struct Word {
    QString text;
    QRectF box;
};

std::vector<Word> pdfWords(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF tl(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF br(m.captured(3).toDouble(), m.captured(4).toDouble());
        out.push_back({m.captured(5), QRectF(tl, br)});
    }
    return out;
}

// A drawn cell of a grid band, in points, with the text it shows.
struct DrawnCell {
    QRectF box;
    QString text;
};

std::vector<DrawnCell> cellsOf(const printdoc::Page &page)
{
    std::vector<DrawnCell> out;
    for (const printdoc::PageItem *it : page.itemsOf(printdoc::ItemKind::Grid)) {
        const grid::GridModel &g = *it->grid;
        for (const printdoc::BandRows &b : it->blocks)
            for (int r = b.row1; r <= b.row2; ++r)
                for (int c = it->col1; c <= it->col2; ++c) {
                    const double x = it->rect.left() + g.colLeft(c) - g.colLeft(it->col1);
                    const double y = b.top + g.rowTop(r) - g.rowTop(b.row1);
                    if (g.colExtent(c) > 0 && g.rowExtent(r) > 0)
                        out.push_back({QRectF(x / 20, y / 20, g.colExtent(c) / 20.0, g.rowExtent(r) / 20.0),
                                       g.cellRender(r, c).text});
                }
    }
    return out;
}

class FigureFit : public PreviewTest {
protected:
    // A sales list the host's own widths make wider than the page: Chinese
    // names, amounts up to tens of millions with grouping commas, and a total
    // line.
    void loadSales(int rows)
    {
        static const char *const heads[] = {"日期", "单号", "商品名称", "规格", "数量", "单价", "金额", "备注"};
        static const char *const names[] = {"特级碧螺春绿茶礼盒装", "不锈钢保温杯", "无线蓝牙耳机（降噪版）", "办公椅"};
        static const char *const prices[] = {"1,099.00", "65,000.00", "12.50", "388.00"};
        static const double priceOf[] = {1099, 65000, 12.5, 388};
        grid::GridModel head, main, foot;
        head.setRows(1);
        head.setCols(1);
        head.setFixedRows(0);
        head.setFixedCols(0);
        head.setTextMatrix(0, 0, QStringLiteral("客户：华东公司"));
        main.setCols(8);
        main.setRows(rows + 2);
        main.setFixedRows(1);
        main.setFixedCols(0);
        for (int c = 0; c < 8; ++c) {
            main.setColWidth(c, 1500);
            main.setTextMatrix(0, c, QString::fromUtf8(heads[c]));
            main.setColAlignment(c, c >= 4 && c <= 6 ? grid::RightCenter : grid::LeftCenter);
        }
        for (int r = 1; r <= rows; ++r) {
            const int k = r % 4, qty = (r * 37) % 500 + 1;
            const QStringList line = {QStringLiteral("2024-05-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("XS%1").arg(20240000 + r),
                                      QString::fromUtf8(names[k]),
                                      QStringLiteral("件"),
                                      QString::number(qty),
                                      QString::fromUtf8(prices[k]),
                                      vb::Format(vb::Variant(qty * priceOf[k]), QStringLiteral("#,##0.00")),
                                      r % 5 == 0 ? QStringLiteral("月底前送达华东二号仓库") : QString()};
            for (int c = 0; c < 8; ++c)
                main.setTextMatrix(r, c, line[c]);
        }
        const int total = rows + 1;
        main.setTextMatrix(total, 0, QStringLiteral("合计"));
        main.setTextMatrix(total, 4, QStringLiteral("397350"));
        main.setTextMatrix(total, 6, QStringLiteral("54,945,571.60"));
        loadWithSignature(*rpt, head, main, foot);
    }

    // Prints the report through its preview window and checks every page:
    // each word poppler finds in a grid cell lies inside that cell, and the
    // figures of the total line are there whole. Keeps the last page as PNGs.
    void printAndCheck(const QString &name)
    {
        F_RptPrev *w = F_RptPrev::instance();
        w->Load();
        ASSERT_TRUE(w->documentBuilt());
        ASSERT_TRUE(w->Reprint(false));
        ASSERT_EQ(printers->files().size(), 1);
        const QString pdf = printers->files().front();
        const int pages = w->VP->PageCount();
        ASSERT_EQ(pdfPages(pdf), pages);

        int checked = 0;
        QStringList outside;
        for (int n = 1; n <= pages; ++n) {
            const std::vector<DrawnCell> cells = cellsOf(w->VP->page(n));
            for (const Word &word : pdfWords(pdf, n)) {
                // The cell the word's right end is drawn in: a right-aligned
                // figure cut at its left shows its head in the cell before.
                const QPointF probe(word.box.right() - 0.5, word.box.center().y());
                const auto cell = std::find_if(cells.begin(), cells.end(),
                                               [&](const DrawnCell &c) { return c.box.contains(probe); });
                if (cell == cells.end())
                    continue;
                ++checked;
                if (word.box.left() < cell->box.left() - 0.25 || word.box.right() > cell->box.right() + 0.25)
                    outside << QStringLiteral("page %1: \"%2\" in the cell of \"%3\"").arg(n).arg(word.text, cell->text);
            }
        }
        EXPECT_GT(checked, 1000);
        EXPECT_TRUE(outside.isEmpty()) << outside.mid(0, 12).join(QLatin1Char('\n')).toStdString();

        // The total line on the last page: its figures whole, each within its cell.
        const printdoc::Page &last = w->VP->page(pages);
        const std::vector<DrawnCell> cells = cellsOf(last);
        const std::vector<Word> words = pdfWords(pdf, pages);
        QRectF totalLine;
        for (const char *figure : {"397350", "54,945,571.60"}) {
            const auto cell = std::find_if(cells.begin(), cells.end(), [&](const DrawnCell &c) {
                return c.text == QLatin1String(figure);
            });
            ASSERT_NE(cell, cells.end()) << figure;
            totalLine |= cell->box;
            const bool whole = std::any_of(words.begin(), words.end(), [&](const Word &wd) {
                return wd.text == QLatin1String(figure) && cell->box.adjusted(-0.25, -2, 0.25, 2).contains(wd.box);
            });
            EXPECT_TRUE(whole) << figure;
        }

        // The last page to look at: as the renderer draws it, and as poppler
        // does, with the total line cut out large.
        QImage img(int(last.width / 12), int(last.height / 12), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.scale(1 / 12.0, 1 / 12.0);
            printdoc::PageRenderer::paint(p, last);
        }
        img.save(dir + QLatin1Char('/') + name + QStringLiteral("-last-page.png"));
        QProcess ppm;
        const QString prefix = dir + QLatin1Char('/') + name + QStringLiteral("-pdftoppm");
        ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                               QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"),
                                               QString::number(pages), QStringLiteral("-singlefile"), pdf, prefix});
        ASSERT_TRUE(ppm.waitForFinished(30000) && ppm.exitCode() == 0);
        const QImage page(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        QRectF grids;
        for (const DrawnCell &c : cells)
            grids |= c.box;
        const double k = 200.0 / 72;
        const QRect band(int((grids.left() - 10) * k), int((totalLine.top() - 20) * k),
                         int((grids.width() + 20) * k), int((totalLine.height() + 40) * k));
        page.copy(band).save(dir + QLatin1Char('/') + name + QStringLiteral("-total-line.png"));
    }
};

TEST_F(FigureFit, ANarrowedReportPrintsEveryFigureWhole)
{
    loadSales(300);
    printAndCheck(QStringLiteral("portrait"));
}

TEST_F(FigureFit, TwoColumnsLandscapePrintEveryFigureWhole)
{
    writeSettings(settingsFile, QStringLiteral("销售日报"),
                  {{QStringLiteral("报表分栏"), QStringLiteral("2")}, {QStringLiteral("纸张方向"), QStringLiteral("1")}});
    loadSales(300);
    printAndCheck(QStringLiteral("landscape"));
}

}  // namespace
