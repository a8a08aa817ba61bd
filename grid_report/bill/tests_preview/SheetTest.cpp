// The sheet build without a window: the data block over the partial last
// sheet, serial numbers, heading paths, captions, equal neighbours, the
// subtotal, the four line styles and the no-top-edge rule; SetCellText's
// number and range rules; the head fields; the width fit; the template
// loading and its failures.
#include "grid_report/bill/BillSheet.h"
#include "grid_report/bill/SheetTemplate.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/grid/GridObject.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/testing/TestSupport.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/CodePage.h"
#include "platform/testing/TestHome.h"
#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>
#include <limits>

using greport::BillSheet;
using greport::RS;

namespace {

const QString B = QStringLiteral("　");  // the blank field

// A template: row 1 start, row 2 head, row 3 data, row 4 subtotal (when
// asked), the last row end; columns 2..(2 + body - 1) the body.
void makeTemplate(grid::GridModel &t, const QStringList &dataCells, const QStringList &sumCells = {},
                  const QStringList &headCells = {})
{
    const int body = int(dataCells.size());
    const bool sum = !sumCells.isEmpty();
    t.setCols(body + 3);
    t.setRows(sum ? 6 : 5);
    t.setFixedRows(1);
    t.setFixedCols(1);
    sheet::setMarker(t, 1, 1, sheet::kStartMarker);
    sheet::setMarker(t, 3, 1, sheet::kDataMarker);
    if (sum)
        sheet::setMarker(t, 4, 1, sheet::kSumMarker);
    sheet::setMarker(t, t.Rows() - 1, t.Cols() - 1, sheet::kEndMarker);
    for (int i = 0; i < body; ++i) {
        t.setTextMatrix(3, 2 + i, dataCells.at(i));
        if (sum)
            t.setTextMatrix(4, 2 + i, sumCells.value(i));
        t.setTextMatrix(2, 2 + i, headCells.value(i, QStringLiteral("头%1").arg(i)));
        t.setColWidth(2 + i, 1000);
    }
}

// A host grid of `rows` data lines under one heading row "A", "B", "C":
// column A "a<n>", column B the number n, column C "c".
void makeHost(grid::GridModel &h, int rows)
{
    h.setCols(3);
    h.setRows(rows + 1);
    h.setFixedRows(1);
    h.setFixedCols(0);
    h.setTextMatrix(0, 0, QStringLiteral("A"));
    h.setTextMatrix(0, 1, QStringLiteral("B"));
    h.setTextMatrix(0, 2, QStringLiteral("C"));
    for (int r = 1; r <= rows; ++r) {
        h.setTextMatrix(r, 0, QStringLiteral("a%1").arg(r));
        h.setTextMatrix(r, 1, QString::number(r));
        h.setTextMatrix(r, 2, QStringLiteral("c"));
    }
}

QStringList rowTexts(const grid::GridModel &g, int r)
{
    QStringList out;
    for (int c = 2; c <= g.Cols() - 2; ++c)
        out << g.TextMatrix(r, c);
    return out;
}

class Sheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        RS().billControlCreated();
        RS().PageTotal = 3;
    }
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService scope{&messages};
    grid::GridModel tpl, host;
    BillSheet sheet{tpl};
};

}  // namespace

TEST_F(Sheet, LastSheetShowsItsRowsAndBlankLinesOnlyWhenAsked)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        makeTemplate(tpl, {QStringLiteral("<A>"), QStringLiteral("<单页序号>"), QStringLiteral("<多页序号>")});
        makeHost(host, 10);
        sheet.FillGridData(&host, 4, 1 + 8, keep, 2);
        // Rows: 0, 1, head 2, the lines from 3, end.
        const int lines = tpl.Rows() - 4;
        ASSERT_EQ(lines, keep ? 4 : 2);
        EXPECT_EQ(rowTexts(tpl, 3), (QStringList{"a9", "1", "9"}));
        EXPECT_EQ(rowTexts(tpl, 4), (QStringList{"a10", "2", "10"}));
        if (keep) {
            // Blank in every column, serials included; each kept apart from
            // an equal blank on its left or above.
            EXPECT_EQ(rowTexts(tpl, 5), (QStringList{B, B + " ", B}));
            EXPECT_EQ(rowTexts(tpl, 6), (QStringList{B + " ", B, B + " "}));
        }
        // The pattern row is gone; the lines carry its marker as data.
        EXPECT_EQ(sheet::dataRow(tpl), 3);
    }
}

TEST_F(Sheet, SerialsOnTheSecondSheetAndWithOneSheet)
{
    makeTemplate(tpl, {QStringLiteral("<B>"), QStringLiteral("<单页序号>"), QStringLiteral("<多页序号>")});
    makeHost(host, 10);
    sheet.FillGridData(&host, 4, 5, false, 2);
    EXPECT_EQ(rowTexts(tpl, 4), (QStringList{"6", "2", "6"}));

    RS().PageTotal = 1;
    makeTemplate(tpl, {QStringLiteral("<多页序号>")});
    sheet.FillGridData(&host, 4, 5, false, 2);
    EXPECT_EQ(tpl.TextMatrix(4, 2), "2");
}

TEST_F(Sheet, PlaceholdersFindColumnsByHeadingPathWithoutCase)
{
    makeHost(host, 2);
    host.setRows(4);
    host.setFixedRows(2);
    host.setTextMatrix(1, 0, QStringLiteral("X"));
    host.setTextMatrix(1, 1, QStringLiteral("Y"));
    host.setTextMatrix(2, 0, QStringLiteral("v1"));
    host.setTextMatrix(2, 1, QStringLiteral("w1"));
    makeTemplate(tpl, {QStringLiteral("<a|x>"), QStringLiteral("<B|Y>"), QStringLiteral("<A>"), QStringLiteral("单价")});
    sheet.FillGridData(&host, 4, 2, false, 2);
    EXPECT_EQ(rowTexts(tpl, 3), (QStringList{"v1", "w1", " ", "  "}));
}

TEST_F(Sheet, FirstLineGivesTheHostColumnFormat)
{
    makeHost(host, 3);
    host.setColFormat(1, QStringLiteral("#0.00"));
    makeTemplate(tpl, {QStringLiteral("<B>"), QStringLiteral("<单页序号>")});
    tpl.setColFormat(3, QStringLiteral("#0.0"));
    sheet.FillGridData(&host, 4, 1, false, 2);
    EXPECT_EQ(tpl.ColFormat(2), "#0.00");
    EXPECT_EQ(tpl.ColFormat(3), "#0.0");
    EXPECT_EQ(tpl.cellRender(3, 2).text, "1.00");
}

TEST_F(Sheet, EqualNeighbouringGroupsAreKeptApart)
{
    makeHost(host, 2);
    // Two groups showing the same column: the second gets a blank, after a
    // text and before a number.
    makeTemplate(tpl, {QStringLiteral("<A>"), QStringLiteral("<a>"), QStringLiteral("<B>"), QStringLiteral("<b>")});
    tpl.setMergeCells(1);
    sheet.FillGridData(&host, 4, 1, false, 2);
    EXPECT_EQ(rowTexts(tpl, 3), (QStringList{"a1", "a1 ", "1", " 1"}));
}

TEST_F(Sheet, MergedGroupIsWrittenWhole)
{
    makeHost(host, 2);
    makeTemplate(tpl, {QStringLiteral("<A>"), QStringLiteral("<A>"), QStringLiteral("<C>")});
    tpl.setMergeCells(1);
    tpl.setMergeRow(3, true);
    sheet.FillGridData(&host, 4, 1, false, 2);
    EXPECT_EQ(rowTexts(tpl, 3), (QStringList{"a1", "a1", "c"}));
    EXPECT_EQ(rowTexts(tpl, 4), (QStringList{"a2", "a2", "c "}));
    int r1, c1, r2, c2;
    tpl.GetMergedRange(3, 2, r1, c1, r2, c2);
    EXPECT_EQ(c2, 3);
}

TEST_F(Sheet, SubtotalSumsTheHostLinesOnly)
{
    host.setCols(1);
    host.setRows(4);
    host.setFixedRows(1);
    host.setTextMatrix(0, 0, QStringLiteral("金额"));
    host.setTextMatrix(1, 0, QStringLiteral("1.5"));
    host.setTextMatrix(2, 0, QStringLiteral(" 2"));
    host.setTextMatrix(3, 0, B);
    makeTemplate(tpl, {QStringLiteral("<金额>"), QStringLiteral("x")}, {QStringLiteral("1/#0.00"), QString()});
    sheet.FillGridData(&host, 5, 1, true, 2);
    // Three host lines and two blank ones, then the subtotal row.
    EXPECT_EQ(tpl.TextMatrix(8, 2), B + "3.50");
    EXPECT_EQ(tpl.TextMatrix(8, 3), "");
}

// A host grid of one amount column "金额" holding the texts given.
void amountHost(grid::GridModel &h, const QStringList &texts)
{
    h.setCols(1);
    h.setRows(int(texts.size()) + 1);
    h.setFixedRows(1);
    h.setFixedCols(0);
    h.setTextMatrix(0, 0, QStringLiteral("金额"));
    for (int i = 0; i < texts.size(); ++i)
        h.setTextMatrix(i + 1, 0, texts.at(i));
}

TEST_F(Sheet, SubtotalReadsFormattedAmountsWhole)
{
    struct Case {
        QStringList cells;
        const char *subtotal;
    } cases[] = {
        {{"1,419.50"}, "1,419.50"}, {{"¥2,496.00"}, "2,496.00"}, {{" 65,000.00 "}, "65,000.00"},
        {{"(12.50)"}, "-12.50"}, {{"-3"}, "-3.00"}, {{B}, "0.00"}, {{"abc"}, "0.00"},
        // Only what a number format writes is a number: no part of a text.
        {{"1,2"}, "0.00"}, {{"12abc"}, "0.00"},
        {{"1,419.50", "¥2,496.00", " 65,000.00 ", "(12.50)", "-3", B, "abc"}, "68,900.00"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.cells.join(u'|').toStdString());
        amountHost(host, k.cells);
        makeTemplate(tpl, {QStringLiteral("<金额>")}, {QStringLiteral("1/###,0.00")});
        sheet.FillGridData(&host, int(k.cells.size()), 1, false, 2);
        const int sr = sheet::subtotalRow(tpl);
        ASSERT_GT(sr, 0);
        EXPECT_EQ(tpl.TextMatrix(sr, 2), B + QString::fromUtf8(k.subtotal));
    }
}

TEST_F(Sheet, SubtotalFormatsOfTheDesignerRoundTrip)
{
    const int64_t raws[] = {0, 10000, -10000, 14195000, 123456789012, -98765432109, 5};
    for (const QString &f : sheet::sumListItems()) {
        if (f.trimmed().isEmpty())
            continue;  // a blank format writes no number
        const int places = f.contains(u'.') ? int(f.size() - f.indexOf(u'.') - 1) : 0;
        int64_t step = 1;
        for (int k = places; k < 4; ++k)
            step *= 10;
        for (int64_t raw : raws) {
            SCOPED_TRACE((f + QStringLiteral(" ") + QString::number(raw)).toStdString());
            const vb::Currency x = vb::Currency::fromRaw(raw / step * step);
            const QString shown = vb::Format(vb::Variant(x), f);
            EXPECT_EQ(vb::ParseFormatted(shown), x) << shown.toStdString();
            // Three lines showing it add up to three times it.
            amountHost(host, {shown, shown, shown});
            makeTemplate(tpl, {QStringLiteral("<金额>")}, {QStringLiteral("1/") + f});
            sheet.FillGridData(&host, 3, 1, false, 2);
            EXPECT_EQ(tpl.TextMatrix(sheet::subtotalRow(tpl), 2), B + vb::Format(vb::Variant(x + x + x), f));
        }
    }
}

// Lines a host formats with text around the number (a unit, a percent, a
// currency sign) add exactly: each is read back with the literal text its
// column's format, or the subtotal's own, puts around it.
TEST_F(Sheet, SubtotalsOfLinesWithTheirFormatsLiteralsAddExactly)
{
    struct Case {
        const char *column, *sum;
    } cases[] = {
        {"#,##0.00元", "#,##0.00元"}, {"0.00%", "0.00%"}, {"￥#,##0.00", "￥#,##0.00"},
        {"#,##0.00元", "###,0.00"}, {"0.00%", "#0.0000"}, {"#,##0.00;(#,##0.00)", "###,0.00"},
        {"", "#0.00元"},  // texts with a unit and no column format: the subtotal's literal
    };
    std::vector<std::pair<QString, QString>> all;
    for (const Case &c : cases)
        all.emplace_back(QString::fromUtf8(c.column), QString::fromUtf8(c.sum));
    for (const QString &f : sheet::sumListItems())
        if (!f.trimmed().isEmpty())
            all.emplace_back(f, f);
    const int64_t raws[] = {14195000, 24960000, -30000, 1250, 0, 987654321000};
    for (const auto &[column, sum] : all) {
        SCOPED_TRACE((column + QStringLiteral(" -> ") + sum).toStdString());
        // Values the column shows whole.
        const QString shownFormat = column.isEmpty() ? QStringLiteral("#0.00元") : column;
        int places = 0;
        if (const qsizetype dot = shownFormat.indexOf(u'.'); dot >= 0)
            for (qsizetype k = dot + 1; k < shownFormat.size() && (shownFormat[k] == u'0' || shownFormat[k] == u'#'); ++k)
                ++places;
        if (shownFormat.contains(u'%'))
            places += 2;
        int64_t step = 1;
        for (int k = std::min(places, 4); k < 4; ++k)
            step *= 10;
        QStringList cells;
        vb::Currency total;
        for (int64_t raw : raws) {
            const vb::Currency x = vb::Currency::fromRaw(raw / step * step);
            cells << vb::Format(vb::Variant(x), shownFormat);
            total += x;
        }
        amountHost(host, cells);
        host.setColFormat(0, column);
        makeTemplate(tpl, {QStringLiteral("<金额>")}, {QStringLiteral("1/") + sum});
        sheet.FillGridData(&host, int(cells.size()), 1, false, 2);
        EXPECT_EQ(tpl.TextMatrix(sheet::subtotalRow(tpl), 2), B + vb::Format(vb::Variant(total), sum))
            << cells.join(u'|').toStdString();
    }
}

// Each line counts what its column's format could have written of it, no
// sign read twice and no percent scaled as thousands; the format's own
// negative of a column without a negative section counts; a subtotal's
// format is everything after the first "/", a unit with "/" included.
TEST_F(Sheet, SubtotalsCountWhatTheLinesFormatWrites)
{
    struct Case {
        const char *column;
        QStringList cells;
        const char *subtotal, *shown;
    } cases[] = {
        {"#,##0.00;(#,##0.00)", {"10.00", "(-5)"}, "1/#,##0.00", "10.00"},
        {"#,##0.00;(#,##0.00)", {"10.00", "((5))"}, "1/#,##0.00", "10.00"},
        {"#,##0.00;-#,##0.00;\"-\"", {"10.00", "--5"}, "1/#,##0.00", "10.00"},
        {"#,##0.00;(#,##0.00)", {"10.00", "(5.00)"}, "1/#,##0.00", "5.00"},
        // 1234567 shows as "1,235"; "100%" and "12%" are no number the column formats.
        {"#,##0,", {"1234567", "100%", "100%", "100%", "100%", "100%"}, "1/#,##0,", "1,235"},
        {"#,##0,", {"1234567", "12%"}, "1/#,##0.00", "1,235,000.12"},
        {" #,##0.00 ", {"10", "-5"}, "1/#0.00", "5.00"},
        {"# ##0", {"1235", "-1", "2 000"}, "1/# ##0", "3 234"},
        {"", {"3", "4"}, "1/#,##0.00\"元/件\"", "7.00元/件"},
        {"#,##0.00\"元/件\"", {"3", "4.5"}, "1/#,##0.00\"元/件\"", "7.50元/件"},
        // Digits of the format's own beside its places: the lines show
        // "50" and "70", 5 and 7, and "02" and "32", 0 and 3.
        {"0\\0", {"5", "7"}, "1/0\\0", "120"},
        {"0\"2\"", {"0", "3"}, "1/0\"2\"", "32"},
        {"0\"2\"", {"0", "3"}, "1/#,##0.00", "3.00"},
        {"#,##0\"00\"", {"1234", "5"}, "1/#,##0\"00\"", "1,23900"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE((QString::fromUtf8(k.column) + QStringLiteral(" ") + k.cells.join(u'|')).toStdString());
        amountHost(host, k.cells);
        host.setColFormat(0, QString::fromUtf8(k.column));
        makeTemplate(tpl, {QStringLiteral("<金额>")}, {QString::fromUtf8(k.subtotal)});
        sheet.FillGridData(&host, int(k.cells.size()), 1, false, 2);
        EXPECT_EQ(tpl.TextMatrix(sheet::subtotalRow(tpl), 2), B + QString::fromUtf8(k.shown));
    }
}

// A total past the range of money amounts shows a mark, not the template's
// subtotal text.
TEST_F(Sheet, ASubtotalPastTheAmountRangeShowsItsMark)
{
    const QStringList cases[] = {
        {QStringLiteral("900,000,000,000,000.00"), QStringLiteral("900,000,000,000,000.00")},
        {QStringLiteral("1"), QStringLiteral("999,999,999,999,999.00")},
        {QStringLiteral("9E+20")},
    };
    for (const QStringList &cells : cases) {
        SCOPED_TRACE(cells.join(u'|').toStdString());
        amountHost(host, cells);
        makeTemplate(tpl, {QStringLiteral("<金额>")}, {QStringLiteral("1/###,0.00")});
        sheet.FillGridData(&host, int(cells.size()), 1, false, 2);
        EXPECT_EQ(tpl.TextMatrix(sheet::subtotalRow(tpl), 2), sheet::kSubtotalOverflow);
    }
}

TEST_F(Sheet, SheetTotalsOfManyFormattedLinesAreExact)
{
    // 3,000 lines up to tens of millions, shown grouped, some with the
    // currency sign, some negative in parentheses; 1,000 lines a sheet.
    const int count = 3000, perSheet = 1000;
    QStringList cells;
    std::vector<int64_t> cents;
    for (int k = 1; k <= count; ++k) {
        int64_t c = (int64_t(k) * 7919 * 104729) % 5000000000;  // below 50,000,000.00
        const bool negative = k % 17 == 0;
        QString text = vb::Format(vb::Variant(vb::Currency::fromRaw(c * 100)),
                                  k % 3 ? QStringLiteral("###,0.00") : QStringLiteral("￥###,0.00"));
        if (negative) {
            c = -c;
            text = QStringLiteral("(") + text + QStringLiteral(")");
        }
        cents.push_back(c);
        cells << text;
    }
    int64_t whole = 0;
    for (int n = 1; n <= count / perSheet; ++n) {
        SCOPED_TRACE(n);
        amountHost(host, cells);
        makeTemplate(tpl, {QStringLiteral("<金额>")}, {QStringLiteral("1/###,0.00")});
        sheet.FillGridData(&host, perSheet, 1 + (n - 1) * perSheet, false, 2);
        int64_t want = 0;
        for (int i = (n - 1) * perSheet; i < n * perSheet; ++i)
            want += cents[size_t(i)];
        const QString shown = tpl.TextMatrix(sheet::subtotalRow(tpl), 2);
        ASSERT_TRUE(shown.startsWith(B));
        const auto got = vb::ParseFormatted(shown);
        ASSERT_TRUE(got) << shown.toStdString();
        EXPECT_EQ(got->raw(), want * 100) << shown.toStdString();
        whole += got->raw();
    }
    int64_t all = 0;
    for (int64_t c : cents)
        all += c;
    EXPECT_EQ(whole, all * 100);
}

// The whole block on small fixtures, each step at once: texts, the group's
// font, the frame and the subtotal of every body cell, row by row.
TEST_F(Sheet, WholeBlockOnSmallFixtures)
{
    auto dump = [](const grid::GridModel &g) {
        QStringList rows;
        for (int r = 2; r <= g.Rows() - 2; ++r) {
            QStringList cells;
            for (int c = 2; c <= g.Cols() - 2; ++c) {
                const auto b = g.cellRender(r, c).borders;
                cells << g.TextMatrix(r, c) + (g.cellFont(r, c).bold ? QStringLiteral("*") : QString()) +
                             QStringLiteral("[%1%2%3%4]")
                                 .arg(b.left.width).arg(b.top.width).arg(b.right.width).arg(b.bottom.width);
            }
            rows << cells.join(u'|');
        }
        return rows;
    };
    struct Case {
        const char *name;
        QStringList data, sums;
        bool merged;
        int hostRows, limit, bof;
        bool keep;
        int style;
        QStringList want;
    } cases[] = {
        // Equal texts side by side: a blank once, judged on the left and
        // above only.
        {"constant column", {"<C>", "<C>", "<C>"}, {}, false, 2, 3, 1, true, 2,
         {"头0[0000]|头1[0000]|头2[0000]", "c[0000]|c [0000]|c[0000]", "c [0000]|c[0000]|c [0000]",
          B + "[0000]|" + B + " [0000]|" + B + "[0000]"}},
        // A merged group takes its first cell's font and is framed as one
        // cell; the subtotal adds the host lines of the group's first column.
        {"merged group", {"<B>", "<B>", "<单页序号>"}, {"1/#0", "", ""}, true, 3, 4, 2, false, 3,
         {"头0[0000]|头1[0000]|头2[0000]", "2*[2211]|2*[2211]|1[1221]", "3*[2112]|3*[2112]|2[1122]",
          B + "5[0000]|[0000]|[0000]"}},
        // No line at all: the frame falls on the pattern row, which goes.
        {"no lines", {"<A>", "<B>"}, {"", "1/#0.00"}, false, 2, 0, 1, false, 1,
         {"头0[0000]|头1[0000]", "[0000]|" + B + "0.00[0000]"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        makeHost(host, k.hostRows);
        grid::GridModel t;
        makeTemplate(t, k.data, k.sums);
        if (k.merged) {
            t.setMergeCells(1);
            t.setMergeRow(3, true);
            grid::CellFont bold = t.cellFont(3, 2);
            bold.bold = true;
            t.setCellFont(3, 2, 3, 2, bold);
        }
        BillSheet{t}.FillGridData(&host, k.limit, k.bof, k.keep, k.style);
        EXPECT_EQ(dump(t), k.want);
    }
}

TEST(SheetPlaces, FreeTextsAndSeparatorStayOnThePage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double percent, twips;
    } cases[] = {{10, 1683.8}, {99.99, 16836.3162}, {100, 16838}, {0, 0},      {1e9, 16838},
                 {-1e9, 0},    {-0.01, 0},          {nan, 0},    {inf, 16838}, {-inf, 0}, {3.4e38, 16838}};
    for (const Case &k : cases)
        EXPECT_NEAR(greport::placeOnPage(16838, k.percent), k.twips, 1e-6) << k.percent;
}

TEST_F(Sheet, NoteFileIsReadUpToItsBound)
{
    const QString folder = qebtest::testHome() + QStringLiteral("/note_file");
    QDir().mkpath(folder);
    auto lines = [](int n, const QString &text) {
        QStringList l;
        for (int i = 1; i <= n; ++i)
            l << text.arg(i);
        return l;
    };
    const int maxLines = BillSheet::kNoteFileLines, maxBytes = BillSheet::kNoteFileBytes;
    const QString wide(400, QChar(0x6C49));  // 汉: 800 bytes a line
    struct Case {
        const char *name;
        QStringList written;
        int kept;
        bool told;
    } cases[] = {
        {"within", lines(maxLines, QStringLiteral("第%1行")), maxLines, false},
        {"more lines", lines(maxLines + 50, QStringLiteral("第%1行")), maxLines, true},
        // Cut by the bytes: the whole lines within them (803 or 804 bytes
        // each with the number and CR LF: 40 lines make 32,151).
        {"wide lines", lines(60, wide + QStringLiteral("%1")), 40, true},
        // One line past the bound: cut between two characters.
        {"one long line", {QString(maxBytes, QChar(0x6C49))}, 1, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = folder + QStringLiteral("/") + QString::fromUtf8(k.name) + QStringLiteral(".txt");
        ASSERT_TRUE(qebtest::writeFileBytes(path, text::toGbk(k.written.join(QStringLiteral("\r\n")) +
                                                                  QStringLiteral("\r\n"))));
        BillSheet reader(tpl);
        for (int build = 0; build < 3; ++build) {
            const QStringList got = reader.noteFileLines(path);
            ASSERT_EQ(got.size(), k.kept);
            if (k.written.size() > 1)
                EXPECT_EQ(got, k.written.mid(0, k.kept));
            else
                EXPECT_EQ(got.at(0), QString(maxBytes / 2, QChar(0x6C49)));
        }
        // Told once, however many builds read it.
        EXPECT_EQ(messages.prompts().size(), k.told ? 1 : 0);
        if (k.told) {
            EXPECT_EQ(messages.prompts().at(0),
                      QStringLiteral("注释文件[") + path + QStringLiteral("]过长，票据上只打印其开头部分（最多100行）。"));
            EXPECT_EQ(messages.transcript().at(0).title, QStringLiteral("系统提示"));
        }
        messages.clear();
    }
    EXPECT_EQ(errorOf([&] { sheet.noteFileLines(folder + QStringLiteral("/没有.txt")); }), 75);

    // One line past the bound, cut at a character of code page 936, where
    // 0x80 is a character of one byte, or the trail byte of a pair after a
    // lead byte 0x81..0xFE: nothing split, nothing lost before the cut.
    const QByteArray zhong = text::toGbk(QStringLiteral("中"));  // D6 D0
    const QByteArray trail80 = text::toGbk(QStringLiteral("亐"));  // 81 80
    const QByteArray euro("\x80");
    const QString euroRead = text::fromGbk(euro);
    const struct {
        const char *name;
        QByteArray bytes;
        QString kept;
    } cut[] = {
        // The bound's last byte is 0x80: kept, one character of its own.
        {"0x80 at the bound", "a" + zhong.repeated(maxBytes / 2 - 1) + euro + zhong + "\r\n",
         QStringLiteral("a") + QString(maxBytes / 2 - 1, QChar(0x4E2D)) + euroRead},
        // A 0x80 first: the bound falls inside the last pair, which is left
        // out whole, every pair before it read as written.
        {"bound inside a pair", euro + zhong.repeated(maxBytes / 2) + "\r\n", euroRead + QString(maxBytes / 2 - 1, QChar(0x4E2D))},
        // The bound falls between a lead byte and its trail 0x80: the pair
        // is left out whole, its lead byte never read as a character alone.
        {"bound before a trail 0x80", "a" + zhong.repeated(maxBytes / 2 - 1) + trail80 + "\r\n",
         QStringLiteral("a") + QString(maxBytes / 2 - 1, QChar(0x4E2D))},
    };
    for (const auto &k : cut) {
        SCOPED_TRACE(k.name);
        const QString path = folder + QStringLiteral("/") + QString::fromUtf8(k.name) + QStringLiteral(".txt");
        ASSERT_TRUE(qebtest::writeFileBytes(path, k.bytes));
        BillSheet reader(tpl);
        const QStringList got = reader.noteFileLines(path);
        ASSERT_EQ(got.size(), 1);
        // The end of the line and its length tell; the whole is compared too.
        EXPECT_EQ(got.at(0).right(3), k.kept.right(3));
        EXPECT_EQ(got.at(0).size(), k.kept.size());
        EXPECT_TRUE(got.at(0) == k.kept);
        messages.clear();
    }
}

TEST_F(Sheet, LineStylesFrameTheDataBlock)
{
    struct Case {
        int style;
        int frame, inner;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 2, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.style);
        makeHost(host, 3);
        makeTemplate(tpl, {QStringLiteral("<A>"), QStringLiteral("<B>")}, {QString(), QString()});
        sheet.FillGridData(&host, 3, 1, false, k.style);
        // Lines in rows 3..5, the subtotal row 6.
        const auto tl = tpl.cellRender(3, 2).borders, br = tpl.cellRender(5, 3).borders;
        EXPECT_EQ(tl.left.width, k.frame);
        EXPECT_EQ(tl.top.width, k.frame);
        EXPECT_EQ(br.right.width, k.frame);
        EXPECT_EQ(br.bottom.width, k.frame);
        EXPECT_EQ(tl.right.width, k.inner);
        EXPECT_EQ(tl.bottom.width, k.inner);
    }
}

TEST_F(Sheet, WorkbookCellWithoutTopEdgeKeepsNoHorizontalLines)
{
    makeHost(host, 3);
    makeTemplate(tpl, {QStringLiteral("<A>"), QStringLiteral("<B>")}, {QString(), QString()});
    tpl.setCellData(3, 2, QStringLiteral("R3C1|1|0|=|0|$|1,0,1,1"));
    tpl.setCellData(3, 3, QStringLiteral("R3C2|1|0|=|0|$|1,1,1,1"));
    sheet.FillGridData(&host, 3, 1, false, 2);
    const auto cleared = tpl.cellRender(4, 2).borders, kept = tpl.cellRender(4, 3).borders;
    EXPECT_EQ(cleared.top.width, 0);
    EXPECT_EQ(cleared.bottom.width, 0);
    EXPECT_EQ(cleared.left.width, 1);
    EXPECT_EQ(kept.top.width, 1);
}

TEST_F(Sheet, WithoutSubtotalRowNoStyleButStyleZeroClearsEverything)
{
    makeHost(host, 2);
    makeTemplate(tpl, {QStringLiteral("<A>")});
    tpl.setFillStyle(1);
    tpl.Select(2, 2, 3, 2);
    tpl.CellBorder(0, 1, 1, 1, 1, 1, 1);
    sheet.FillGridData(&host, 2, 1, false, 3);
    EXPECT_EQ(tpl.cellRender(2, 2).borders.top.width, 1);  // the template's own
    makeTemplate(tpl, {QStringLiteral("<A>")});
    tpl.Select(2, 2, 3, 2);
    tpl.CellBorder(0, 1, 1, 1, 1, 1, 1);
    sheet.FillGridData(&host, 2, 1, false, 0);
    EXPECT_EQ(tpl.cellRender(2, 2).borders.top.width, 0);
}

TEST_F(Sheet, NothingFilledWithoutRowsHeadingsOrDataRow)
{
    makeTemplate(tpl, {QStringLiteral("<A>")});
    makeHost(host, 2);
    host.setFixedRows(0);
    sheet.FillGridData(&host, 4, 0, false, 2);
    sheet.FillGridData(&host, 4, 0, false, 2);
    EXPECT_EQ(messages.prompts(), QStringList{QStringLiteral("要打印的表格缺少固定列头，请修改后再进行报表打印设置！")});
    EXPECT_EQ(messages.transcript().at(0).title, greport::libraryMessageTitle());
    EXPECT_EQ(tpl.TextMatrix(3, 2), "<A>");
    makeHost(host, 2);
    sheet.FillGridData(&host, 4, 5, false, 2);  // beyond the last row
    sheet.FillGridData(nullptr, 4, 1, false, 2);
    EXPECT_EQ(tpl.TextMatrix(3, 2), "<A>");
}

TEST_F(Sheet, SetCellTextNumbersAndRanges)
{
    struct Case {
        const char *in, *out;
    } cases[] = {{"1000000001", "　1000000001"}, {"1000000000", "1000000000"}, {"10000000001", "10000000001"},
                 {"999999.999", "999999.999"}, {"  x  ", "x"}, {"", " "}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.in);
        makeTemplate(tpl, {QStringLiteral("a"), QStringLiteral("b")});
        sheet.SetCellText(QString::fromUtf8(k.in), 2, 2);
        EXPECT_EQ(tpl.TextMatrix(2, 2), QString::fromUtf8(k.out));
    }
    // Equal neighbours: above and right.
    makeTemplate(tpl, {QStringLiteral("5"), QStringLiteral("x")}, {}, {QStringLiteral("?"), QStringLiteral("x")});
    tpl.setTextMatrix(1, 2, QStringLiteral("5"));
    sheet.SetCellText(QStringLiteral("5"), 2, 2);
    EXPECT_EQ(tpl.TextMatrix(2, 2), " 5");
    sheet.SetCellText(QStringLiteral("x "), 2, 2);
    EXPECT_EQ(tpl.TextMatrix(2, 2), "x ");
    // Not the top-left cell of its range: nothing written.
    makeTemplate(tpl, {QStringLiteral("m"), QStringLiteral("m")}, {}, {QStringLiteral("m"), QStringLiteral("m")});
    tpl.setMergeCells(1);
    tpl.setMergeRow(2, true);
    sheet.SetCellText(QStringLiteral("q"), 2, 3);
    EXPECT_EQ(tpl.TextMatrix(2, 3), "m");
    sheet.SetCellText(QStringLiteral("q"), 2, 2);
    EXPECT_EQ(rowTexts(tpl, 2), (QStringList{"q", "q"}));
}

TEST_F(Sheet, HeadFields)
{
    vb::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    RS().PageNo = 2;
    RS().PageTotal = 5;
    auto heads = std::make_shared<vb::Collection>();
    for (const char *i : {"客户^甲公司^备注", "客户^乙公司", "无值", "Code^A1", "数字^12", "a^取走"})
        heads->Add(vb::Variant(QString::fromUtf8(i)));
    const QStringList cells{QStringLiteral(" <票据页码> "), QStringLiteral("<客户>"), QStringLiteral("<无值>"),
                            QStringLiteral("<code>"), QStringLiteral("<相关说明>"), QStringLiteral("<相关票号>"),
                            QStringLiteral("<打印日期>"), QStringLiteral("<打印时间>"), QStringLiteral("12"),
                            QStringLiteral("<数字>"), B};
    makeTemplate(tpl, {QStringLiteral("<A>")}, {}, cells);
    tpl.setCols(int(cells.size()) + 3);
    for (int i = 0; i < cells.size(); ++i)
        tpl.setTextMatrix(2, 2 + i, cells.at(i));
    messages.answerInput(QStringLiteral("说明")).answerInput(std::nullopt);
    // Nothing at all with no head items.
    sheet.FillHeadFields(nullptr);
    vb::Collection none;
    sheet.FillHeadFields(&none);
    EXPECT_EQ(tpl.TextMatrix(2, 2), cells.at(0));
    sheet.FillHeadFields(heads.get());
    EXPECT_EQ(rowTexts(tpl, 2).mid(0, 11),
              (QStringList{"第2张/共5张", "甲公司", "<无值>", "A1", "说明" + B, B, "2024-03-05" + B, "14:07:09" + B,
                           "12", " 12", B}));
    ASSERT_EQ(messages.inputTranscript().size(), 2u);
    EXPECT_EQ(messages.inputTranscript().at(0).prompt, "请输入票据的相关说明");
    EXPECT_EQ(messages.inputTranscript().at(1).title, "系统提示");
    // A data-row placeholder equal to a head item's name is taken.
    EXPECT_EQ(tpl.TextMatrix(3, 2), "取走");
    vb::resetClock();
}

TEST_F(Sheet, WidthsFitTheUsableWidthOverShownColumns)
{
    tpl.setCols(5);
    tpl.setRows(3);
    const int widths[] = {0, 10, 1000, 2000, 10};
    for (int c = 0; c < 5; ++c)
        tpl.setColWidth(c, widths[c]);
    sheet.UsableWidth = 9000;
    sheet.scaleWidths(100);
    EXPECT_EQ((std::vector<int>{tpl.ColWidth(0), tpl.ColWidth(1), tpl.ColWidth(2), tpl.ColWidth(3), tpl.ColWidth(4)}),
              (std::vector<int>{0, 30, 2980, 5960, 30}));
    // A hidden column neither counts nor changes.
    for (int c = 0; c < 5; ++c)
        tpl.setColWidth(c, widths[c]);
    tpl.setColHidden(3, true);
    sheet.scaleWidths(50);
    EXPECT_EQ(tpl.ColWidth(3), 2000);
    EXPECT_EQ(tpl.ColWidth(2), 4412);  // 1000 × 4500 / 1020 = 4411.76
}

TEST_F(Sheet, ShowVFgridLoadsFillsAndHidesTheFrame)
{
    const QString folder = qebtest::testHome() + QStringLiteral("/bill_sheet");
    QDir().mkpath(folder);
    makeTemplate(tpl, {QStringLiteral("<A>"), QStringLiteral("<B>")}, {QStringLiteral(" "), QStringLiteral("1/#0")});
    tpl.setTextMatrix(2, 2, QStringLiteral("<票据页码>"));
    tpl.SaveGrid(folder + QStringLiteral("/t.vfg"));
    auto &rs = RS();
    rs.SheetModelFile = folder + QStringLiteral("/t.vfg");
    auto hostObj = std::make_shared<grid::GridObject>();
    makeHost(hostObj->model(), 10);
    rs.MainGridObj = hostObj;
    rs.PageRowCount = 4;
    rs.PageNo = 3;
    rs.PageTotal = 3;
    rs.IsRowFillNull = true;
    rs.GridLineStyle = 2;
    rs.IsFitWidth = false;
    rs.setHeadCollection(nullptr);
    grid::GridModel vf;
    BillSheet built(vf);
    built.wait = [](float) {};
    built.ShowVFgrid();
    EXPECT_TRUE(rs.hasHeadCollection());
    // Rows 0 and 1, the head row, four lines, the subtotal, the end row.
    ASSERT_EQ(vf.Rows(), 9);
    EXPECT_EQ(vf.TextMatrix(2, 2), "<票据页码>");  // no head items: nothing filled
    EXPECT_EQ(rowTexts(vf, 3), (QStringList{"a9", "9"}));
    EXPECT_EQ(vf.TextMatrix(7, 3), B + "19");
    EXPECT_EQ(vf.TextMatrix(1, 1), "");  // the marker text is hidden
    EXPECT_EQ(vf.ColWidth(0), 0);
    EXPECT_EQ(vf.ColWidth(1), 10);
    EXPECT_EQ(vf.RowHeight(1), 0);
    EXPECT_EQ(vf.RowHeight(8), 10);
    EXPECT_EQ(vf.GridLines(), 0);

    rs.SheetModelFile = folder + QStringLiteral("/没有.vfg");
    try {
        built.ShowVFgrid();
        FAIL() << "a missing template builds nothing";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.description(), "系统没有找到所需的[" + rs.SheetModelFile + "]模版文件！");
    }
    EXPECT_TRUE(rs.ErrorText.startsWith("错误过程:ShowVFgrid\r"));
    rs.MainGridObj.reset();
}
