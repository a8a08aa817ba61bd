// Paging without a window: header and footer texts, the paper table and page
// settings, the flow down columns and pages, the grid slicer and the zoom.
// Text is measured by the grid layer's estimate: a full-width character is
// as wide as the font is high (20 twips a point), a half-width one half of
// that, and a line is 1.25 times the font's size (250 twips at 10 points).
#include "platform/grid/GridModel.h"
#include "platform/printdoc/Composer.h"
#include "platform/printdoc/GridSlicer.h"
#include "platform/printdoc/HeaderFooter.h"
#include "platform/printdoc/PageSetup.h"
#include "platform/printdoc/PaperTable.h"
#include "platform/printdoc/ZoomModel.h"
#include "platform/vb/Error.h"
#include "platform/vb/testing/TestSupport.h"
#include <gtest/gtest.h>

using namespace printdoc;

namespace {

const QString CR = QStringLiteral("\r");

// The report's footer for a sheet-number position (0 left, 1 middle, 2 right, 3 none).
QString reportFooter(int position)
{
    const QString left = QStringLiteral("地址：A") + CR + QStringLiteral("邮编：Z") + CR;
    const QString centre = CR + QStringLiteral("网址：W");
    const QString right = QStringLiteral("电话：T") + CR + QStringLiteral("电子邮件：E");
    const QString number = CR + CR + QStringLiteral("第%d页");
    switch (position) {
    case 0: return left + CR + QStringLiteral("第%d页") + "|" + centre + "|" + right;
    case 1: return left + "|" + centre + number + "|" + right;
    case 2: return left + "|" + centre + "|" + right + number;
    default: return left + "|" + centre + "|" + right;
    }
}

std::shared_ptr<grid::EstimateTextMeasurer> estimate() { return std::make_shared<grid::EstimateTextMeasurer>(); }

}  // namespace

TEST(HeaderFooter, PartsLinesAndPageNumbers)
{
    struct Case {
        const char *name;
        QString text;
        int page;
        std::array<QStringList, 3> parts;
    };
    const QStringList addr{QStringLiteral("地址：A"), QStringLiteral("邮编：Z")};
    auto P = [](QStringList l, QStringList c, QStringList r) { return std::array<QStringList, 3>{l, c, r}; };
    const Case cases[] = {
        {"number left", reportFooter(0), 7,
         P(addr + QStringList{"", QStringLiteral("第7页")}, QStringList{"", QStringLiteral("网址：W")},
          QStringList{QStringLiteral("电话：T"), QStringLiteral("电子邮件：E")})},
        // The left part ends with a line break: an empty last line.
        {"number middle", reportFooter(1), 2,
         P(addr + QStringList{""}, QStringList{"", QStringLiteral("网址：W"), "", QStringLiteral("第2页")},
          QStringList{QStringLiteral("电话：T"), QStringLiteral("电子邮件：E")})},
        {"number right", reportFooter(2), 3,
         P(addr + QStringList{""}, QStringList{"", QStringLiteral("网址：W")},
          QStringList{QStringLiteral("电话：T"), QStringLiteral("电子邮件：E"), "", QStringLiteral("第3页")})},
        {"no number", reportFooter(3), 3,
         P(addr + QStringList{""}, QStringList{"", QStringLiteral("网址：W")},
          QStringList{QStringLiteral("电话：T"), QStringLiteral("电子邮件：E")})},
        {"name||", QStringLiteral("某公司||"), 1, P(QStringList{QStringLiteral("某公司")}, {}, {})},
        {"%d alone", QStringLiteral("%d"), 12, P(QStringList{"12"}, {}, {})},
        {"centre only", QStringLiteral("|第%d页"), 4, P({}, QStringList{QStringLiteral("第4页")}, {})},
        {"right only, CR LF", QStringLiteral("||a\r\nb"), 1, P({}, {}, QStringList{"a", "b"})},
        {"extra bars stay right", QStringLiteral("a|b|c|d"), 1, P(QStringList{"a"}, QStringList{"b"}, QStringList{"c|d"})},
        {"empty", QString(), 1, P({}, {}, {})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderFooterParts p = HeaderFooter::parse(c.text, c.page);
        EXPECT_EQ(p.parts, c.parts);
    }
    EXPECT_TRUE(HeaderFooter::parse(QStringLiteral("||"), 1).isEmpty());
    EXPECT_EQ(HeaderFooter::parse(reportFooter(1), 1).lineCount(), 4);
}

TEST(PageSetup, PaperNumbersOrientationAndRefusedValues)
{
    EXPECT_EQ(PaperTable::sheet(9), QSize(11906, 16838));
    EXPECT_EQ(PaperTable::sheet(1), QSize(12240, 15840));
    EXPECT_EQ(PaperTable::sheet(8), QSize(16838, 23811));
    EXPECT_TRUE(PaperTable::sheet(48).isEmpty());
    EXPECT_EQ(PaperTable::numberFor(QSize(16838, 11906)), 9);  // either way round, the lowest number
    EXPECT_EQ(PaperTable::numberFor(QSize(5669, 11339)), PaperTable::kCustom);

    struct Case {
        const char *name;
        vb::Variant value;
        int error;        // 0: taken
        int paper;        // PaperSize afterwards
        QSize sheet;      // PaperWidth, PaperHeight afterwards
    };
    const QSize a4(11906, 16838), a3(16838, 23811), letter(12240, 15840);
    // Each case starts from A3.
    const Case cases[] = {
        {"A4", 9, 0, 9, a4},
        {"Letter as text", "1", 0, 1, letter},
        {"256 keeps the sheet", 256, 0, 256, a3},
        {"69 is custom, keeps the sheet", 69, 0, 69, a3},
        {"0 refused", 0, 380, 8, a3},
        {"48 refused", 48, 380, 8, a3},
        {"49 refused", 49, 380, 8, a3},
        {"negative refused", -9, 380, 8, a3},
        {"no number", "A4", 13, 8, a3},
        {"empty text", "", 13, 8, a3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageSetup s;
        s.setPaperSize(8);
        EXPECT_EQ(errorOf([&] { s.setPaperSize(c.value); }), c.error);
        EXPECT_EQ(s.PaperSize(), c.paper);
        EXPECT_EQ(QSize(s.PaperWidth(), s.PaperHeight()), c.sheet);
    }

    PageSetup s;
    EXPECT_EQ(s.PageWidth(), 11906);
    s.setOrientation("1");
    EXPECT_EQ(s.PageWidth(), 16838);
    EXPECT_EQ(s.PageHeight(), 11906);
    EXPECT_EQ(s.PaperWidth(), 11906);  // the sheet itself stays upright
    EXPECT_EQ(errorOf([&] { s.setOrientation(2); }), 380);
    EXPECT_EQ(s.Orientation(), 1);

    // Margins from settings text: whole twips, halves to even.
    s.setMargin(Margin::Left, "1440.5");
    EXPECT_EQ(s.margin(Margin::Left), 1440);
    s.setMargin(Margin::Left, "1441.5");
    EXPECT_EQ(s.margin(Margin::Left), 1442);
    s.setMargin(Margin::Footer, 0);
    EXPECT_EQ(errorOf([&] { s.setMargin(Margin::Left, -1); }), 380);
    EXPECT_EQ(errorOf([&] { s.setMargin(Margin::Top, "宽"); }), 13);
    EXPECT_EQ(errorOf([&] { s.setMargin(Margin::Top, 1e12); }), 6);
    EXPECT_EQ(s.margin(Margin::Left), 1442);
    EXPECT_EQ(s.margin(Margin::Top), 1440);
    // A dialog's sheet without a number.
    s.setSheet(QSize(5669, 11339));
    EXPECT_EQ(s.PaperSize(), 256);
    EXPECT_EQ(s.PaperWidth(), 5669);
    // A custom number's own size, as a settings file stores it: the number
    // stays; sizes no page can have are refused; a standard number keeps
    // its sheet.
    s.setPaperSize(300);
    s.setCustomSheet("20000", 30000.4);
    EXPECT_EQ(s.PaperSize(), 300);
    EXPECT_EQ(QSize(s.PaperWidth(), s.PaperHeight()), QSize(20000, 30000));
    for (const vb::Variant &bad : {vb::Variant(0), vb::Variant(-5), vb::Variant(PageSetup::kMaxSheetTwips + 1), vb::Variant("宽")})
        EXPECT_NE(errorOf([&] { s.setCustomSheet(bad, 1000); }), 0);
    EXPECT_EQ(QSize(s.PaperWidth(), s.PaperHeight()), QSize(20000, 30000));
    s.setPaperSize(9);
    s.setCustomSheet(5000, 5000);
    EXPECT_EQ(QSize(s.PaperWidth(), s.PaperHeight()), QSize(11906, 16838));
}

namespace {

// A4 upright, margins 1000 all round: body 9906 wide, 14838 high (59.35 lines of 250).
Composer composer(int columns = 1)
{
    Composer c;
    c.setMeasurer(estimate());
    for (Margin m : {Margin::Left, Margin::Right, Margin::Top, Margin::Bottom})
        c.setup().setMargin(m, 1000);
    c.setColumns(columns);
    c.font = {QStringLiteral("宋体"), 10};
    return c;
}

}  // namespace

TEST(Flow, ParagraphsRunDownColumnsAndPages)
{
    Composer c = composer(2);
    // Two columns 4881 twips wide, 144 apart.
    EXPECT_DOUBLE_EQ(c.columnWidth(), (9906 - 144) / 2.0);
    EXPECT_DOUBLE_EQ(c.columnLeft(1), 1000 + 4881 + 144);
    c.startDoc();
    c.setCurrentY(c.bodyBottom() - 300);  // room for one line of 250
    // 40 full-width characters of 200 twips: 24 fit a column, so two lines.
    c.paragraph(QString(40, QChar(0x4E2D)));
    const Page &p1 = c.page(0);
    ASSERT_EQ(p1.itemsOf(ItemKind::Text).size(), 2u);
    EXPECT_EQ(p1.itemsOf(ItemKind::Text)[0]->rect, QRectF(1000, c.bodyBottom() - 300, 24 * 200, 250));
    EXPECT_EQ(p1.itemsOf(ItemKind::Text)[1]->rect.topLeft(), QPointF(c.columnLeft(1), 1000));
    EXPECT_EQ(c.currentY(), 1250);
    EXPECT_EQ(c.currentX(), c.columnLeft(1));

    // At the foot of the last column the next line goes to a new page.
    c.setCurrentY(c.bodyBottom() - 100);
    c.align = 2;
    c.paragraph(QStringLiteral("ab"));
    ASSERT_EQ(c.pageCount(), 2);
    const PageItem *right = c.page(1).itemsOf(ItemKind::Text).at(0);
    EXPECT_EQ(right->rect, QRectF(1000 + c.columnWidth() - 200, 1000, 200, 250));

    // CurrentY past the body: the next paragraph starts a fresh column.
    c.setCurrentY(c.bodyBottom() + 5000);
    c.paragraph(QStringLiteral("x"));
    EXPECT_EQ(c.currentColumn(), 1);
    EXPECT_EQ(c.currentY(), 1250);
}

TEST(Flow, BlankParagraphsLeaveTheirFontsHeight)
{
    struct Case {
        const char *name;
        QString text;
        double size;
        double height;
    };
    const Case cases[] = {
        {"empty, 9 points", QString(), 9, 225},
        {"one blank, 3 points", QStringLiteral(" "), 3, 75},
        {"one blank, 20 points", QStringLiteral(" "), 20, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Composer k = composer();
        k.startDoc();
        k.font.size = c.size;
        k.paragraph(c.text);
        EXPECT_DOUBLE_EQ(k.currentY(), 1000 + c.height);
        ASSERT_EQ(k.page(0).itemsOf(ItemKind::Space).size(), 1u);
        EXPECT_TRUE(k.page(0).itemsOf(ItemKind::Text).empty());
    }
}

TEST(Flow, HeaderAndFooterAreLaidOutWhenAPageIsFinished)
{
    Composer c = composer();
    c.hdrFont = {QStringLiteral("宋体"), 8};  // lines of 200
    std::vector<QString> calls;
    c.beforeHeader = [&](int page) {
        calls.push_back(QStringLiteral("H%1").arg(page));
        // A logo in the top margin: it lands on this page, and the position
        // and angle the handler leaves do not move the body.
        c.drawPicture(std::make_shared<automation::Picture>(QImage(10, 10, QImage::Format_RGB32)), 1000, 100);
        c.setCurrentX(1000);
        c.setCurrentY(100);
        c.angle = 900;
        c.hdrFont.size = 12;
    };
    c.beforeFooter = [&](int page) {
        calls.push_back(QStringLiteral("F%1").arg(page));
        c.hdrFont.size = 8;
    };
    c.pageBorder = 3;
    c.startDoc();
    // Set after StartDoc: they still head page 1.
    c.header = QStringLiteral("某公司||");
    c.footer = QStringLiteral("||第%d页");
    for (int i = 0; i < 70; ++i)
        c.paragraph(QStringLiteral("行") + QString::number(i));
    EXPECT_EQ(c.pageCount(), 2);
    c.endDoc();
    c.endDoc();  // nothing open: nothing happens
    EXPECT_EQ(calls, (std::vector<QString>{"H1", "F1", "H2", "F2"}));
    const Page &p1 = c.page(0);
    EXPECT_EQ(p1.header[0], QStringList{QStringLiteral("某公司")});
    EXPECT_EQ(p1.footer[2], QStringList{QStringLiteral("第1页")});
    EXPECT_EQ(c.page(1).footer[2], QStringList{QStringLiteral("第2页")});
    // Header at 12 points (set by the handler), centred in the top margin of 1000.
    const PageItem *head = p1.itemsOf(ItemKind::Header).at(0);
    EXPECT_EQ(head->font.size, 12);
    EXPECT_EQ(head->rect, QRectF(1000, (1000 - 300) / 2.0, 3 * 240, 300));
    // Footer at 8 points, right-aligned, centred in the bottom margin.
    const PageItem *foot = p1.itemsOf(ItemKind::Footer).at(0);
    EXPECT_EQ(foot->rect, QRectF(11906 - 1000 - 400, 16838 - 1000 + 400, 400, 200));  // 第, 页 160 each, 1 80
    ASSERT_EQ(p1.itemsOf(ItemKind::Border).size(), 2u);
    EXPECT_EQ(p1.itemsOf(ItemKind::Picture).size(), 1u);
    // Page 2's body starts at the top margin, the angle is back.
    EXPECT_EQ(c.page(1).itemsOf(ItemKind::Text).at(0)->rect.top(), 1000);
    EXPECT_EQ(c.angle, 0);

    // The text state, header and footer outlive Clear and StartDoc.
    c.color = 0xFF;
    c.clear();
    c.startDoc();
    c.paragraph(QStringLiteral("日期"));
    EXPECT_EQ(c.page(0).itemsOf(ItemKind::Text).at(0)->color, 0xFF);
    EXPECT_EQ(c.header, QStringLiteral("某公司||"));
    // Clear drops an unended document without finishing it.
    calls.clear();
    c.clear();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(c.pageCount(), 0);
}

TEST(Flow, FreePlacementDoesNotMoveTheFlow)
{
    Composer c = composer();
    c.startDoc();
    c.setCurrentX(5000);
    c.setCurrentY(8000);
    c.angle = 4500;  // any 16-bit value, modulo 3600
    c.align = 1;
    c.text(QStringLiteral("条码"));
    c.drawLine(0, 6735.2, 11906, 6735.2);
    const PageItem *t = c.page(0).itemsOf(ItemKind::Text).at(0);
    EXPECT_EQ(t->angle, 900);
    EXPECT_EQ(t->anchor, QPointF(5000, 8000));
    EXPECT_EQ(t->rect, QRectF(5000 - 200, 8000, 400, 250));
    EXPECT_EQ(c.page(0).itemsOf(ItemKind::Line).at(0)->line, QLineF(0, 6735.2, 11906, 6735.2));
    EXPECT_EQ(c.currentX(), 5000);
    EXPECT_EQ(c.currentY(), 8000);
    EXPECT_EQ(errorOf([&] { c.setCurrentY(3e9); }), 6);
    EXPECT_EQ(errorOf([&] { c.setColumns(0); }), 380);
    EXPECT_EQ(errorOf([&] { c.setColumns(5); }), 380);
}

TEST(GridSlicer, BreaksBetweenRows)
{
    struct Case {
        const char *name;
        SliceInput in;
        // advance, headings, body1, body2, height, cut
        std::vector<Band> bands;
    };
    const std::vector<int> six(6, 100);
    const Case cases[] = {
        {"fits where it starts", {six, 1, 600, false, 1000}, {{0, true, 1, 5, 600, false}}},
        {"fills the column exactly, then repeats headings",
         {six, 1, 300, false, 400},
         {{0, true, 1, 2, 300, false}, {1, true, 3, 5, 400, false}}},
        {"no room for the headings and a row: next column first",
         {six, 1, 150, false, 400},
         {{1, true, 1, 3, 400, false}, {1, true, 4, 5, 300, false}}},
        {"a row taller than the body starts a fresh column, cut",
         {{100, 100, 900, 100}, 1, 500, false, 400},
         // (the headings leave it no room, so they stay out of its column)
         {{0, true, 1, 1, 200, false}, {1, false, 2, 2, 400, true}, {1, true, 3, 3, 200, false}}},
        {"hidden rows take no room", {{100, 100, 0, 0, 100}, 1, 300, false, 1000}, {{0, true, 1, 4, 300, false}}},
        {"hidden rows after a full column go with it, not on under headings",
         {{100, 100, 100, 0, 0}, 1, 300, false, 300},
         {{0, true, 1, 4, 300, false}}},
        {"hidden rows end the last band",
         {{100, 100, 100, 100, 0, 0}, 1, 300, false, 300},
         {{0, true, 1, 2, 300, false}, {1, true, 3, 5, 200, false}}},
        {"no heading rows", {{100, 100, 100}, 0, 200, true, 200}, {{0, false, 0, 1, 200, false}, {1, false, 2, 2, 100, false}}},
        {"headings alone", {{100, 100}, 2, 1000, true, 1000}, {{0, true, 2, 1, 200, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Band> got = GridSlicer::slice(c.in);
        ASSERT_EQ(got.size(), c.bands.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].advance, c.bands[i].advance);
            EXPECT_EQ(got[i].headings, c.bands[i].headings);
            EXPECT_EQ(got[i].body1, c.bands[i].body1);
            EXPECT_EQ(got[i].body2, c.bands[i].body2);
            EXPECT_DOUBLE_EQ(got[i].height, c.bands[i].height);
            EXPECT_EQ(got[i].cut, c.bands[i].cut);
        }
    }
}

TEST(GridSlicer, AGridRunsDownOneAndThreeColumns)
{
    for (int columns : {1, 3}) {
        SCOPED_TRACE(columns);
        Composer c = composer(columns);
        grid::GridModel g;
        g.setRows(301);
        g.setCols(2);
        g.setFixedRows(1);
        g.setFixedCols(0);
        for (int r = 0; r < g.Rows(); ++r)
            g.setRowHeight(r, 300);
        g.setTextMatrix(0, 0, QStringLiteral("品名"));
        c.startDoc();
        c.paragraph(QStringLiteral("标题"));  // 250 used
        c.renderGrid(g);
        c.endDoc();
        // A column holds 49 rows of 300 (14838 high): the heading and 48 body rows;
        // the first one 250 less: the heading and 47.
        const int bands = 1 + (300 - 47 + 47) / 48;  // 47, then 48 a column: 7 bands
        int found = 0, bodyRows = 0;
        for (int p = 0; p < c.pageCount(); ++p)
            for (const PageItem *it : c.page(p).itemsOf(ItemKind::Grid)) {
                ASSERT_EQ(it->blocks.size(), 2u);
                EXPECT_EQ(it->blocks[0].row1, 0);  // the heading atop every band
                EXPECT_EQ(it->blocks[1].top, it->blocks[0].top + 300);
                bodyRows += it->blocks[1].row2 - it->blocks[1].row1 + 1;
                ++found;
            }
        EXPECT_EQ(found, bands);
        EXPECT_EQ(bodyRows, 300);
        EXPECT_EQ(c.pageCount(), (bands + columns - 1) / columns);
        // The grid keeps the measurer the document lays out with.
        EXPECT_EQ(g.textMeasurer(), c.measurer());
    }
}

TEST(GridSlicer, HiddenTrailingRowsMakeNoPageOfHeadingsAlone)
{
    // A column holds the heading and 48 body rows of 300; the visible rows
    // fill two pages exactly, or run onto a third.
    for (int visible : {96, 100}) {
        SCOPED_TRACE(visible);
        Composer c = composer();
        grid::GridModel g;
        g.setRows(1 + visible + 30);
        g.setCols(2);
        g.setFixedRows(1);
        g.setFixedCols(0);
        for (int r = 0; r < g.Rows(); ++r) {
            g.setRowHeight(r, 300);
            g.setRowHidden(r, r > visible);
        }
        c.startDoc();
        c.renderGrid(g);
        c.endDoc();
        EXPECT_EQ(c.pageCount(), visible == 96 ? 2 : 3);
        int bodyRows = 0;
        for (int p = 0; p < c.pageCount(); ++p) {
            SCOPED_TRACE(p);
            const auto bands = c.page(p).itemsOf(ItemKind::Grid);
            ASSERT_EQ(bands.size(), 1u);
            ASSERT_EQ(bands[0]->blocks.size(), 2u);
            const BandRows &body = bands[0]->blocks[1];
            const int shown = g.rowTop(body.row2) + g.rowExtent(body.row2) - g.rowTop(body.row1);
            EXPECT_GT(shown, 0);
            bodyRows += shown / 300;
        }
        EXPECT_EQ(bodyRows, visible);
    }
}

TEST(Zoom, ModesFitTheView)
{
    const QSizeF a4(11906, 16838);
    const double w100 = 11906 / 15.0, h100 = 16838 / 15.0;  // pixels at 96 dpi
    const QSizeF view(800, 600);
    EXPECT_NEAR(ZoomModel::zoomFor(4, 100, view, a4, 96), 800 / w100 * 100, 1e-9);
    EXPECT_NEAR(ZoomModel::zoomFor(3, 100, view, a4, 96), (600 - 20) / h100 * 100, 1e-9);
    EXPECT_NEAR(ZoomModel::zoomFor(1, 100, QSizeF(2000, 600), a4, 96), (600 - 20) / h100 * 100, 1e-9);
    EXPECT_NEAR(ZoomModel::zoomFor(1, 100, QSizeF(500, 2000), a4, 96), (500 - 30) / (2 * w100) * 100, 1e-9);
    EXPECT_EQ(ZoomModel::zoomFor(0, 2000, view, a4, 96), 1000);
    EXPECT_EQ(ZoomModel::zoomFor(0, 5, view, a4, 96), 10);
    EXPECT_EQ(ZoomModel::zoomFor(0, 137.5, view, a4, 96), 137.5);

    // Mode 4 fills the width, mode 1 sets two pages a row.
    const PreviewLayout four = ZoomModel::layout(4, ZoomModel::zoomFor(4, 0, view, a4, 96), 800, {a4, a4}, 96);
    EXPECT_NEAR(four.pages[0].width(), 800, 1e-9);
    EXPECT_NEAR(four.pages[0].left(), 0, 1e-9);
    EXPECT_GT(four.pages[1].top(), four.pages[0].bottom());
    const PreviewLayout one = ZoomModel::layout(1, 50, 2000, {a4, a4, a4}, 96);
    EXPECT_EQ(one.pages[0].top(), one.pages[1].top());
    EXPECT_GT(one.pages[2].top(), one.pages[0].bottom());
}
