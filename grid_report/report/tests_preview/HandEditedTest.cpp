// Settings files as real installations have them, edited by hand: values no
// writer stores still give a printed report with its main table, its head
// and foot and every figure whole.
#include "PreviewFixture.h"
#include "grid_report/report_core/ReportState.h"
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using greport::RS;
using namespace previewtest;

namespace {

using HandEdited = PreviewTest;

TEST_F(HandEdited, ValuesNoWriterStoresStillPrintTheWholeReport)
{
    const QString design = QStringLiteral("主体顺序");
    const QString widths = QStringLiteral("表列宽度");
    struct Case {
        const char *name;
        QList<QPair<QString, QString>> keys;
        QString caption;  // the main table's first caption as printed
    } cases[] = {
        // Widths the grid cannot take leave the column's own width.
        {"width 99999999", {{design, "a,b,n"}, {widths, "99999999,1200,1200"}}, "栏a"},
        {"negative width", {{design, "a,b,n"}, {widths, "-5,1200,-1e12"}}, "栏a"},
        // Width percents and font sizes the dialogs never store read as the defaults.
        {"width percent 99999999", {{"表宽比例", "99999999"}}, "栏a"},
        {"table font size 0", {{design, "a,b,n"}, {widths, "1200,1200,1200"}, {"表格字体大小", "0"}}, "栏a"},
        {"title font size -3", {{"用户标题", "True"}, {"标题字体大小", "-3"}}, "栏a"},
        {"table font size 99999", {{"表格字体大小", "99999"}}, "栏a"},
        // Margins that leave no page between them: the second is refused.
        {"top and bottom past the page", {{"上边距", "9000"}, {"下边距", "9000"}}, "栏a"},
        {"left and right past the page", {{"左边距", "9000"}, {"右边距", "9000"}}, "栏a"},
        {"captions with quotes", {{design, "a,b,n"}, {widths, "1500,1500,1500"}, {"表列名称", "单价\"元\",“品名”,数量"}},
         "单价\"元\""},
    };
    QSet<QString> figures;
    for (int r = 1; r <= 30; ++r)
        figures << QString::number((r * 37) % 101);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &rs = RS();
        rs.ErrorText.clear();
        // Each case starts from the built-in fonts, as a new installation does.
        rs.TableFont()->setSize(9);
        rs.TitleFont()->setSize(20);
        writeSettings(settingsFile, QStringLiteral("销售日报"), c.keys);
        loadReport(30);
        const qsizetype before = printers->files().size();
        rpt->QEBPrint(false);
        ASSERT_EQ(printers->files().size(), before + 1);
        const QString text = pdfText(printers->files().back());
        EXPECT_TRUE(rs.ErrorText.isEmpty()) << rs.ErrorText.toStdString();
        EXPECT_TRUE(text.contains(c.caption)) << text.toStdString();
        for (const char16_t *piece : {u"a30", u"b30", u"制表人：王五", u"第1页"})
            EXPECT_TRUE(text.contains(QString::fromUtf16(piece))) << QString::fromUtf16(piece).toStdString();
        // Every figure of the number column whole, never cut or dropped.
        QSet<QString> printed;
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+"))))
            printed << word;
        for (const QString &f : figures)
            EXPECT_TRUE(printed.contains(f)) << f.toStdString();
        EXPECT_TRUE(messages.prompts().isEmpty()) << messages.prompts().join('|').toStdString();
    }
}

}  // namespace
