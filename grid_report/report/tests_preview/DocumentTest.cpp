// The print document the preview composes: pieces in order, only when their
// switch is on, header and footers, the usable widths, the logo's switches,
// the title's carried font, and Reload refusing small pages.
#include "PreviewFixture.h"
#include "grid_report/report/F_RptPrev.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridObject.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/printdoc/PrintControl.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include <QFile>
#include <gtest/gtest.h>

using greport::RS;
using namespace previewtest;

namespace {

// Tests drive the preview window F_RptPrev without showing it, then read back the composed
// document, its pages and its toolbar captions, along with the shared report settings.
class Document : public PreviewTest {
protected:
    // Loads the preview hidden (reading the settings and building the document).
    F_RptPrev &open()
    {
        // The window comes from instance(). Each test loads it once, then calls Reload to rebuild
        // after changing settings.
        F_RptPrev *w = F_RptPrev::instance();
        w->Load();
        return *w;
    }
    // Writes the composer's current snapshot to a PDF in the test directory and returns the path
    // for the text and page readers.
    QString pdf(F_RptPrev &w, const QString &name)
    {
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
        printdoc::PageRenderer::writePdf(file, name, w.VP->composer().snapshot());
        return file;
    }
    // Reaches the GridModel behind a report grid reference, so tests can read the widths of the
    // head and foot grids or hide their columns.
    static grid::GridModel &model(const greport::GridRef &r)
    {
        return std::dynamic_pointer_cast<grid::GridObject>(r)->model();
    }
};

TEST_F(Document, PiecesInOrderOnlyWhenSwitchedOn)
{
    loadReport(30);
    auto &rs = RS();
    // Settings are written before open because Load reads them: user title on, user header on, and
    // page number position 1.
    writeSettings(settingsFile, QStringLiteral("销售日报"),
                  {{QStringLiteral("用户标题"), QStringLiteral("True")}, {QStringLiteral("用户页眉"), QStringLiteral("True")},
                   {QStringLiteral("页码位置"), QStringLiteral("1")}});
    rs.ConditionString = QStringLiteral("条件：全部客户");
    rs.NoteString = QStringLiteral("注：单位元");
    rs.ResultString = QStringLiteral("合计：一百元");
    rs.ClientName = QStringLiteral("澄屿商贸");
    rs.ClientAdd = QStringLiteral("海港路1号");
    F_RptPrev &w = open();
    ASSERT_TRUE(w.documentBuilt());
    EXPECT_EQ(w.Caption(), QStringLiteral("销售日报"));
    const QString text = pdfText(pdf(w, QStringLiteral("all")));
    const QStringList order = {QStringLiteral("2024-05-06"), QStringLiteral("销售日报"), QStringLiteral("条件：全部客户"),
                               QStringLiteral("客户：华东公司"), QStringLiteral("注：单位元"), QStringLiteral("栏a"),
                               QStringLiteral("制表人：王五"), QStringLiteral("合计：一百元")};
    // Each piece must be found after the one before it. A missing piece gives -1 and fails, and at
    // starts at -1 so the first piece only needs to be present.
    int at = -1;
    for (const QString &piece : order) {
        const int next = text.indexOf(piece);
        EXPECT_GT(next, at) << piece.toStdString();
        at = next;
    }
    // Client name, page number and address land in the header and footer, so only their presence
    // is checked.
    EXPECT_TRUE(text.contains(QStringLiteral("澄屿商贸")));
    EXPECT_TRUE(text.contains(QStringLiteral("第1页")));
    EXPECT_TRUE(text.contains(QStringLiteral("地址：海港路1号")));

    // Every switch off: the date line and the grids only.
    rs.IsShowTitle = false;
    rs.ConditionString.clear();
    rs.NoteString.clear();
    rs.ResultString.clear();
    ASSERT_TRUE(w.Reload());
    const QString bare = pdfText(pdf(w, QStringLiteral("bare")));
    EXPECT_TRUE(bare.contains(QStringLiteral("2024-05-06")));
    EXPECT_TRUE(bare.contains(QStringLiteral("栏a")));
    for (const char16_t *gone : {u"条件：", u"注：单位元", u"合计："})
        EXPECT_FALSE(bare.contains(QString::fromUtf16(gone))) << QString::fromUtf16(gone).toStdString();
}

TEST_F(Document, FooterFormsAndAKeptFooter)
{
    // PageCount chooses where the page number goes: 0 left, 1 centre, 2 right, 3 nowhere. A value
    // of 4 leaves the footer as it was.
    loadReport(10);
    auto &rs = RS();
    F_RptPrev &w = open();
    // Client settings change after open; each Reload below picks them up.
    rs.IsShowClientInfo = true;
    rs.ClientName = QStringLiteral("澄屿商贸");
    rs.ClientAdd = QStringLiteral("海港路1号");
    rs.ClientZip = QStringLiteral("200001");
    rs.ClientWeb = QStringLiteral("cy.example");
    rs.ClientTel = QStringLiteral("123");
    rs.ClientEmail = QStringLiteral("a@cy.example");
    // Each part line by line, "\r" the carriage return between lines; the
    // page number two lines under the last client line wherever it stands.
    struct Case {
        // Each case gives the footer's left, centre and right parts, joined with '|', and whether
        // page 1 prints 第1页.
        int pageCount;
        const char16_t *left, *centre, *right;
        bool number;
    } cases[] = {
        {0, u"地址：海港路1号\r邮编：200001\r\r第%d页", u"\r网址：cy.example", u"电话：123\r电子邮件：a@cy.example", true},
        {1, u"地址：海港路1号\r邮编：200001\r", u"\r网址：cy.example\r\r第%d页", u"电话：123\r电子邮件：a@cy.example", true},
        {2, u"地址：海港路1号\r邮编：200001\r", u"\r网址：cy.example", u"电话：123\r电子邮件：a@cy.example\r\r第%d页", true},
        {3, u"地址：海港路1号\r邮编：200001\r", u"\r网址：cy.example", u"电话：123\r电子邮件：a@cy.example", false},
    };
    for (const auto &c : cases) {
        rs.PageCount = c.pageCount;
        ASSERT_TRUE(w.Reload());
        // The client name fills the header's left part; the centre and right stay empty.
        EXPECT_EQ(w.VP->Header(), QStringLiteral("澄屿商贸||"));
        EXPECT_EQ(w.VP->Footer(), QString::fromUtf16(c.left) + QLatin1Char('|') + QString::fromUtf16(c.centre) +
                                      QLatin1Char('|') + QString::fromUtf16(c.right))
            << c.pageCount;
        // The rendered page holds each footer part as lines, with %d already replaced by the page
        // number.
        const auto &page = w.VP->page(1);
        const QStringList printed = page.footer[0] + page.footer[1] + page.footer[2];
        EXPECT_EQ(printed.contains(QStringLiteral("第1页")), c.number) << c.pageCount;
    }
    // The number stands on the same line of the footer in every position.
    int line[3] = {-1, -1, -1};
    // Left part: address, zip, blank, number. Centre: blank, web, blank, number. Right: tel,
    // email, blank, number. So the number sits at line index 3 in all three.
    for (int pos = 0; pos < 3; ++pos) {
        rs.PageCount = pos;
        ASSERT_TRUE(w.Reload());
        line[pos] = int(w.VP->page(1).footer[pos].indexOf(QStringLiteral("第1页")));
    }
    EXPECT_EQ(line[0], 3);
    EXPECT_EQ(line[1], 3);
    EXPECT_EQ(line[2], 3);
    // 4 keeps the footer it had (the one of 3); so does a document without
    // the client block.
    const QString before = w.VP->Footer();
    // 4 is not a position, so Reload keeps the footer built for 3.
    rs.PageCount = 4;
    ASSERT_TRUE(w.Reload());
    EXPECT_EQ(w.VP->Footer(), before);
    rs.PageCount = 0;
    // Without the client block, neither header nor footer is rebuilt, so the new client name never
    // reaches the header.
    rs.IsShowClientInfo = false;
    rs.ClientName = QStringLiteral("别家");
    ASSERT_TRUE(w.Reload());
    EXPECT_EQ(w.VP->Header(), QStringLiteral("澄屿商贸||"));
    EXPECT_EQ(w.VP->Footer(), before);
}

TEST_F(Document, UsableWidthsTwoColumnsAndARefusedDevice)
{
    loadReport(200);
    // Two report columns, an unknown printer name, and left and right margins of 1000.
    writeSettings(settingsFile, QStringLiteral("销售日报"),
                  {{QStringLiteral("报表分栏"), QStringLiteral("2")}, {QStringLiteral("打印机"), QStringLiteral("没有这台")},
                   {QStringLiteral("左边距"), QStringLiteral("1000")}, {QStringLiteral("右边距"), QStringLiteral("1000")}});
    F_RptPrev &w = open();
    EXPECT_EQ(w.VP->Device(), QStringLiteral("二楼"));  // the refused name leaves the printer
    EXPECT_EQ(w.VP->Columns(), 2);
    // Two columns give 4703 each, exactly half of the single column's 9406 checked below.
    EXPECT_EQ(w.UsableWidth(), 4703);
    // The head and foot grids' shown columns fill one document column.
    EXPECT_NEAR(model(RS().HeadGridObj).totalWidth(), 4703, 2);
    EXPECT_NEAR(model(RS().FootGridObj).totalWidth(), 4703, 2);
    const QString twoCols = pdf(w, QStringLiteral("two-columns"));
    // 200 rows fill at least two pages even in two columns.
    EXPECT_GE(pdfPages(twoCols), 2);
    RS().ReportCols = 1;
    ASSERT_TRUE(w.Reload());
    EXPECT_EQ(w.UsableWidth(), 9406);
    pdf(w, QStringLiteral("one-column"));
    // The bottom toolbar band shows the printer and paper in use after Reload.
    const auto &bott = w.AB2->Bands(QStringLiteral("BandBott"));
    EXPECT_EQ(bott.Tools(QStringLiteral("ToolPrinter")).Caption(), QStringLiteral("二楼"));
    EXPECT_EQ(bott.Tools(QStringLiteral("ToolPaper")).Caption(), RS().PaperNames[9]);
}

// Reload refuses settings it cannot lay out, keeping the document and the toolbar captions as they
// were.
TEST_F(Document, ReloadRefusesSmallPagesAndNoColumnsKeepingTheDocument)
{
    loadReport(60);
    F_RptPrev &w = open();
    // More than one page is needed so that an unchanged page count shows the document was kept.
    const int pages = w.VP->PageCount();
    ASSERT_GT(pages, 1);
    const QString paper = w.AB2->Bands(QStringLiteral("BandBott")).Tools(QStringLiteral("ToolPaper")).Caption();
    RS().ReportCols = 0;
    // Zero report columns are refused, and the page count stays the same.
    EXPECT_FALSE(w.Reload());
    EXPECT_EQ(w.VP->PageCount(), pages);
    RS().ReportCols = 1;
    w.VP->setMarginLeft(vb::Variant(5700));
    w.VP->setMarginRight(vb::Variant(5706));  // 600 left: too small
    // Margins that leave 600 are refused too, and the paper caption stays.
    EXPECT_FALSE(w.Reload());
    EXPECT_EQ(w.VP->PageCount(), pages);
    EXPECT_EQ(w.AB2->Bands(QStringLiteral("BandBott")).Tools(QStringLiteral("ToolPaper")).Caption(), paper);
    w.VP->setMarginRight(vb::Variant(1000));
    // With the right margin back at 1000, the page is wide enough again.
    EXPECT_TRUE(w.Reload());
    // A user-defined paper reads as a special size.
    w.VP->setPaperSize(vb::Variant(256));
    EXPECT_TRUE(w.Reload());
    EXPECT_EQ(w.AB2->Bands(QStringLiteral("BandBott")).Tools(QStringLiteral("ToolPaper")).Caption(),
              QStringLiteral("特殊定义......"));
}

// Logo pictures appear only when a logo is set, IsShowLogo is on and the client block is shown; in
// that case page 1 holds two.
TEST_F(Document, LogoNeedsAllThreeSwitchesAndTheTitleFontCarriesOn)
{
    loadReport(10);
    auto &rs = RS();
    F_RptPrev &w = open();
    struct Case {
        bool logo, showLogo, client;
        size_t pictures;
    } cases[] = {{true, true, true, 2}, {false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}};
    for (const auto &c : cases) {
        rs.ReportLogo = c.logo ? automation::Picture::fromImage(QImage(40, 20, QImage::Format_RGB32)) : nullptr;
        rs.IsShowLogo = c.showLogo;
        rs.IsShowClientInfo = c.client;
        ASSERT_TRUE(w.Reload());
        // Drawn when the document starts and again before the page's header.
        EXPECT_EQ(w.VP->page(1).itemsOf(printdoc::ItemKind::Picture).size(), c.pictures)
            << c.logo << c.showLogo << c.client;
    }
    // Underline and size set on the title font must reach the title text. The note printed after
    // it keeps the underline, which shows the font carries on from the title with only name and
    // size restored.
    rs.IsShowTitle = true;
    auto title = rs.TitleFont();
    title->setUnderline(true);
    title->setSize(16);
    rs.NoteString = QStringLiteral("注：单位元");
    ASSERT_TRUE(w.Reload());
    bool sawTitle = false, sawNote = false;
    for (const auto *item : w.VP->page(1).itemsOf(printdoc::ItemKind::Text)) {
        if (item->text == QStringLiteral("销售日报")) {
            sawTitle = true;
            EXPECT_TRUE(item->font.underline);
            EXPECT_EQ(item->font.size, 16);
        }
        if (item->text == QStringLiteral("注：单位元")) {
            sawNote = true;
            EXPECT_TRUE(item->font.underline);  // only name and size were set back
            EXPECT_EQ(item->color, 0);
        }
    }
    EXPECT_TRUE(sawTitle && sawNote);
}

// Hiding every head-grid column does not make Reload fail. Instead it records ShowHeadGrid in
// ErrorText, and the head text stays off page 1.
TEST_F(Document, HeadGridWithEveryColumnHiddenIsLeftOutOnRecord)
{
    loadReport(10);
    F_RptPrev &w = open();
    auto &head = model(RS().HeadGridObj);
    for (int c = 0; c < head.Cols(); ++c)
        head.setColHidden(c, true);
    ASSERT_TRUE(w.Reload());
    EXPECT_TRUE(RS().ErrorText.contains(QStringLiteral("ShowHeadGrid"))) << RS().ErrorText.toStdString();
    EXPECT_FALSE(w.VP->page(1).texts().join(QString()).contains(QStringLiteral("客户：华东公司")));
}

}  // namespace
