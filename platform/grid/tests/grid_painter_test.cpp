// The one cell renderer: the window and paper draw the same pixels, a PDF
// keeps the texts as text in reading order, a block cut through a merged
// range shows the range's text, and colours are what the cells say.
#include "platform/grid/GridPainter.h"
#include "platform/grid/GridView.h"
#include "platform/grid/TextMeasurer.h"
#include "platform/automation/Font.h"
#include <QFontMetricsF>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace grid;

QString testHome() { return QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).absolutePath(); }

// A grid with every kind of thing the painter draws: merges across and down,
// borders of 1 and 2 pixels, two fonts, a check column, wrapped text, a
// hidden row and a hidden column.
void styledGrid(GridModel &m)
{
    m.setRows(8);
    m.setCols(6);
    m.setFixedCols(0);
    m.setHighLight(0);
    const QStringList heads = {"商品", "数量", "隐藏", "单价", "金额", "已审"};
    for (int c = 0; c < 6; ++c) m.setTextMatrix(0, c, heads.at(c));
    m.setColWidth(0, 1800);
    m.setColFormat(4, QStringLiteral("￥###,0.00"));
    m.setColDataType(5, DTBoolean);
    m.setColHidden(2, true);
    const char *rows[][6] = {{"螺丝 M6", "120", "x", "0.35", "42", "True"},
                             {"螺丝 M6", "80", "x", "0.35", "28", "False"},
                             {"藏起的行", "1", "x", "1", "1", "True"},
                             {"垫圈（大号，镀锌处理，长名称换行）", "1000", "x", "0.05", "50", "-1"},
                             {"合计", "合计", "合计", "合计", "120", "0"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) m.setTextMatrix(r + 1, c, QString::fromUtf8(rows[r][c]));
    m.setRowHidden(3, true);
    m.setMergeCells(MergeFree);
    m.setMergeCol(0, true);
    m.setMergeRow(5, true);
    m.setWordWrap(true);
    m.setAutoSizeMode(AutoSizeRowHeight);
    m.AutoSize(0, 5);
    m.setFillStyle(1);
    m.Select(5, 0, 5, 5);
    m.setCellFontBold(true);
    m.setCellBackColor(automation::RGB(255, 255, 200));
    m.Select(1, 1, 5, 4);
    m.CellBorder(automation::RGB(0, 0, 192), 2, 2, 2, 2, 1, 1);
    m.Select(2, 1);
    m.setCellFontName(QStringLiteral("黑体"));
    m.setCellFontSize(12);
    m.setCellForeColor(automation::RGB(200, 0, 0));
    m.Select(7, 0);
}

QImage paintedByPainter(const GridModel &m, QSize size, const GridBlock &block, QPointF at = {})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(automation::toQColor(m.BackColorBkg()));
    QPainter p(&img);
    GridPainter::scaleToTwips(p);
    GridPainter(m).paint(p, block, at);
    return img;
}

// The texts of a PDF as pdftotext reads them (in reading order).
QString pdfText(const QString &pdf)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(run.readAllStandardOutput());
}

void writePdf(const GridModel &m, const QString &path, const GridBlock &block)
{
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    QPainter p(&pdf);
    GridPainter::scaleToTwips(p);
    GridPainter(m).paint(p, block, QPointF(720, 720));
}

TEST(GridPainter, TheWindowAndThePainterDrawTheSamePixels)
{
    GridView view;
    GridModel &m = view.model();
    styledGrid(m);
    m.setBorderStyle(0);  // no window frame: the viewport starts at the grid's corner
    view.resize(620, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.clearFocus();
    QApplication::processEvents();

    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize cells(m.totalWidth() / 15, m.totalHeight() / 15);
    ASSERT_LE(cells.width(), shot.width());
    ASSERT_LE(cells.height(), shot.height());
    const QImage painted = paintedByPainter(m, shot.size(), GridBlock::all(m));
    shot.save(testHome() + "/view.png");
    painted.save(testHome() + "/painter.png");
    int differing = 0;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x)
            if (shot.pixel(x, y) != painted.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "see view.png and painter.png in " << testHome().toStdString();
}

TEST(GridPainter, APdfKeepsTheTextsInReadingOrder)
{
    GridModel m;
    styledGrid(m);
    const QString path = testHome() + "/grid.pdf";
    writePdf(m, path, GridBlock::all(m));
    const QString text = pdfText(path);
    // Row by row, left to right; the hidden row and column print nothing.
    // (The merged name, centred between its two rows, stands where the
    // reader's line finding puts it, so it is only looked for.)
    qsizetype at = 0;
    for (const char *expected : {"商品", "数量", "单价", "金额", "已审", "120", "0.35", "￥42.00", "80", "0.35",
                                 "28.00", "1000", "0.05", "￥50.00", "合计", "￥120.00"}) {
        const qsizetype found = text.indexOf(QString::fromUtf8(expected), at);
        EXPECT_GE(found, 0) << expected << " after offset " << at << " in:\n" << text.toStdString();
        if (found >= 0) at = found;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝 M6")));
    EXPECT_TRUE(text.contains(QStringLiteral("垫圈（大号，镀锌处")));
    EXPECT_FALSE(text.contains(QStringLiteral("藏起的行")));
    EXPECT_FALSE(text.contains(QStringLiteral("隐藏")));
}

TEST(GridPainter, ABlockCutThroughAMergedRangeShowsTheRangesText)
{
    GridModel m;
    m.setRows(6);
    m.setCols(3);
    m.setMergeCells(MergeFree);
    m.setMergeCol(1, true);
    for (int r = 1; r <= 4; ++r) m.setTextMatrix(r, 1, QStringLiteral("跨页合并"));
    m.setTextMatrix(5, 1, QStringLiteral("尾行"));
    // A page that starts in the middle of the range.
    const QString path = testHome() + "/cut.pdf";
    writePdf(m, path, GridBlock{3, 0, 5, 2});
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("跨页合并"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("尾行"))) << text.toStdString();
    // Drawn once in the block, not once per row.
    EXPECT_EQ(text.count(QStringLiteral("跨页合并")), 1);
}

// A block is drawn layer by layer (all backs, all lines, all texts, all
// frames), a cell that reaches past its edge on its own; each cell drawn as a
// block of its own is the plain cell-by-cell order. Both must give the same
// pixels, at a zoom where cells are not whole twips, and leave the caller's
// pen, brush and font as they were.
TEST(GridPainter, ABlockDrawnWholeLooksAsItsCellsDrawnOneByOne)
{
    GridModel m;
    m.setRows(9);
    m.setCols(5);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setBorderStyle(0);
    m.setGridLinesFixed(GridInset);
    m.setColWidth(0, 700);  // the names do not fit: clipped, as the window draws them
    m.setColDataType(4, DTBoolean);
    for (int r = 1; r < 9; ++r) {
        m.setTextMatrix(r, 0, QStringLiteral("很长的商品名称%1").arg(r));
        for (int c = 1; c < 4; ++c) m.setTextMatrix(r, c, QString::number(r * 37 + c));
        m.setTextMatrix(r, 4, r % 2 ? QStringLiteral("True") : QStringLiteral("False"));
    }
    for (int c = 0; c < 5; ++c) m.setTextMatrix(0, c, QStringLiteral("栏%1").arg(c));
    m.setFillStyle(1);
    m.Select(3, 1, 5, 3);
    m.setCellBackColor(automation::RGB(220, 230, 255));
    m.setCellForeColor(automation::RGB(200, 0, 0));
    m.setCellFontBold(true);
    // Frames on the right and bottom edges only: a left or top edge is left
    // to the neighbour within a block, which a one-cell block has not.
    for (int r = 1; r < 9; ++r)
        for (int c = 0; c < 5; ++c) {
            m.Select(r, c);
            const bool green = r >= 2 && r <= 6 && c >= 2 && c <= 3;
            m.CellBorder(green ? automation::RGB(0, 128, 0) : automation::RGB(0, 0, 0), 0, 0, green ? 2 : 1,
                         green ? 2 : 1, 0, 0);
        }
    m.Select(0, 0);

    const double zoom = 1.37;
    const QSize size(int(m.totalWidth() / 15 * zoom) + 2, int(m.totalHeight() / 15 * zoom) + 2);
    const QPen pen(Qt::magenta, 3);
    const QBrush brush(Qt::cyan);
    const QFont font(QStringLiteral("Sans"), 17);
    auto paint = [&](bool byCell) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(zoom, zoom);
        GridPainter::scaleToTwips(p);
        p.setPen(pen);
        p.setBrush(brush);
        p.setFont(font);
        const GridPainter painter(m);
        GridPaintOptions clipping;
        clipping.fitText = false;
        if (byCell) {
            for (int r = 0; r < m.Rows(); ++r)
                for (int c = 0; c < m.Cols(); ++c)
                    painter.paint(p, GridBlock{r, c, r, c}, QPointF(m.colLeft(c), m.rowTop(r)), clipping);
        } else {
            painter.paint(p, GridBlock::all(m), QPointF(), clipping);
        }
        EXPECT_EQ(p.pen(), pen);
        EXPECT_EQ(p.brush(), brush);
        EXPECT_EQ(p.font(), font);
        return img;
    };
    const QImage whole = paint(false), byCell = paint(true);
    whole.save(testHome() + "/whole.png");
    byCell.save(testHome() + "/by_cell.png");
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (whole.pixel(x, y) != byCell.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "see whole.png and by_cell.png in " << testHome().toStdString();
}

TEST(GridPainter, ALineOfOneOrTwoPixelsIsFifteenOrThirtyTwipsAtAnyResolution)
{
    GridModel m;
    m.setRows(3);
    m.setCols(3);
    m.setGridLines(GridNone);
    m.setGridLinesFixed(GridNone);
    m.setBackColor(automation::RGB(255, 255, 255));
    m.setColWidth(1, 1500);
    m.setRowHeight(1, 1500);
    m.Select(1, 1);
    m.CellBorder(automation::RGB(255, 0, 0), 1, 2, 0, 0, 0, 0);
    // At 1440 dpi a pixel of the screen is 15 device pixels.
    QImage img(m.totalWidth(), m.totalHeight(), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(int(1440 / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(1440 / 0.0254 + 0.5));
    img.fill(Qt::white);
    {
        QPainter p(&img);
        GridPainter::scaleToTwips(p);
        GridPainter(m).paint(p);
    }
    const int left = m.colLeft(1), top = m.rowTop(1);
    auto redRun = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (img.pixelColor(x + n * dx, y + n * dy) == QColor(255, 0, 0)) ++n;
        return n;
    };
    EXPECT_EQ(redRun(left, top + 700, 1, 0), 15);  // left edge, 1 pixel
    EXPECT_EQ(redRun(left + 700, top, 0, 1), 30);  // top edge, 2 pixels
}

TEST(GridPainter, LinesBreakAsTheMeasurerBreaksThemAndRowsSizedForThemFit)
{
    GridModel m;
    m.setRows(2);
    m.setCols(1);
    m.setFixedRows(0);
    m.setFixedCols(0);
    m.setWordWrap(true);
    m.setColWidth(0, 1500);
    const QString text = QStringLiteral("一二三四五六七八九十一二三四五六七八九十 abc def");
    m.setTextMatrix(0, 0, text);
    m.setAutoSizeMode(AutoSizeRowHeight);
    m.AutoSize(0);
    const TextMeasurerRef meas = m.textMeasurer();
    const QStringList lines = meas->lines(text, m.Font(), 1500 - 120);
    ASSERT_GT(lines.size(), 2);
    EXPECT_GE(m.RowHeight(0), int(lines.size() * meas->lineHeight(m.Font())));
    for (const QString &l : lines) EXPECT_LE(meas->lineWidth(l, m.Font()), 1500 - 120) << l.toStdString();
    // On paper every line shows, none cut off at the row's bottom.
    const QString path = testHome() + "/wrapped.pdf";
    writePdf(m, path, GridBlock{0, 0, 0, 0});
    QString flat = pdfText(path);
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    QString all = lines.join(QString());
    all.remove(QLatin1Char(' '));
    EXPECT_EQ(flat, all);
}

// A paint device that keeps each text drawn on it with its font size and its
// box (from the base line: ascent up, descent down, advance across). Its
// resolution is 1440 dots per inch unless given, so its units are twips; at
// a screen's 96 its fonts are hinted to whole pixels.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        double points = 0;
        QRectF box;
    };
    std::vector<Drawn> drawn;

    explicit TextRecorder(int dpi = 1440) : dpi_(dpi), engine_(this) {}
    ~TextRecorder() override = default;
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine_); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 100000;
        case PdmWidthMM:
        case PdmHeightMM: return 100000 * 254 / (10 * dpi_);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDepth: return 32;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *owner) : owner_(owner) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &ti) override
        {
            const QRectF box(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent());
            owner_->drawn.push_back({ti.text(), ti.font().pointSizeF(), painter()->transform().mapRect(box)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *owner_;
    };
    int dpi_;
    Engine engine_;
};

// Paper draws a text too long for its cell in a smaller size that fits: a
// figure whole at any size, any other text down to half its size and then
// cut with "…"; wrapped cells wrap; the window clips.
TEST(GridPainter, PaperFitsEachTextToItsCellAndTheWindowClips)
{
    enum Expect {
        Natural,    // its own size, whole
        Smaller,    // smaller, at least half its size, whole
        BelowHalf,  // below half its size, whole
        HalfCut,    // half its size, its head and "…"
        Wrapped,    // its own size, in the lines the measurer breaks
        Clipped,    // its own size, whole, reaching past the cell (the window)
    };
    struct Case {
        const char *text;
        int width, height;
        bool wrap, window;
        Expect expect;
        const char *format = "";  // the column's
    } cases[] = {
        {"1,099.00", 2000, 300, false, false, Natural},
        {"54,945,571.60", 1000, 300, false, false, Smaller},
        {"54,945,571.60", 400, 300, false, false, BelowHalf},
        {"397350", 250, 300, false, false, BelowHalf},
        {"-￥65,000.00", 500, 300, false, false, BelowHalf},
        {"(1,234.50)", 700, 300, false, false, Smaller},
        {"12.5%", 400, 300, false, false, Smaller},
        {"1.23E+05", 600, 300, false, false, Smaller},
        {"2024-05-06 13:45:00", 1200, 300, false, false, Smaller},
        {"2024/5/6", 300, 300, false, false, BelowHalf},
        {"2024年5月6日", 500, 300, false, false, BelowHalf},
        {"　98,886,584,392.06", 600, 300, false, false, BelowHalf},  // a bill's subtotal after its blank
        {"1,099.00", 2000, 200, false, false, Smaller},  // a row too low: smaller to fit its height
        {"无线蓝牙耳机", 1100, 300, false, false, Smaller},
        {"特级碧螺春绿茶礼盒装（二十四罐）", 900, 300, false, false, HalfCut},
        {"合计 54,945,571.60", 600, 300, false, false, HalfCut},  // words make it a text
        {"XS20240001", 400, 300, false, false, HalfCut},
        // The literal text the column's format writes around a number is
        // part of the figure; the same text elsewhere, or other words, are not.
        {"1,234,567.50元", 500, 300, false, false, BelowHalf, "#,##0.00元"},
        {"-1,234,567.50元", 500, 300, false, false, BelowHalf, "#,##0.00元"},
        {"　1,234,567.50元", 500, 300, false, false, BelowHalf, "#,##0.00元"},  // a subtotal
        {"12.50%含税", 300, 300, false, false, BelowHalf, "0.00%\"含税\""},
        {"共1,234,567件", 400, 300, false, false, BelowHalf, "\"共\"#,##0\"件\""},
        {"1,234,567.50元", 500, 300, false, false, HalfCut},
        {"约1,234,567.50元", 500, 300, false, false, HalfCut, "#,##0.00元"},
        {"1,234,567.50件", 500, 300, false, false, HalfCut, "#,##0.00元"},
        {"无线蓝牙耳机（降噪版）", 900, 900, true, false, Wrapped},
        {"54,945,571.60", 900, 300, false, true, Clipped},
        {"特级碧螺春绿茶礼盒装", 900, 300, false, true, Clipped},
    };
    const QString ellipsis(QChar(0x2026));
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        GridModel m;
        m.setRows(1);
        m.setCols(1);
        m.setFixedRows(0);
        m.setFixedCols(0);
        m.setColWidth(0, c.width);
        m.setRowHeight(0, c.height);
        m.setWordWrap(c.wrap);
        m.setColAlignment(0, RightCenter);
        m.setColFormat(0, QString::fromUtf8(c.format));
        m.setTextMatrix(0, 0, text);
        TextRecorder dev;
        {
            QPainter p(&dev);
            GridPainter::scaleToTwips(p);
            GridPaintOptions o;
            o.fitText = !c.window;
            GridPainter(m).paint(p, GridBlock::all(m), QPointF(1000, 1000), o);
        }
        ASSERT_FALSE(dev.drawn.empty());
        QString drawn;
        QRectF box;
        double points = dev.drawn.front().points;
        for (const auto &d : dev.drawn) {
            drawn += d.text;
            box |= d.box;
            EXPECT_DOUBLE_EQ(d.points, points) << "one size for the whole text";
        }
        // The cell inside its grid line.
        const QRectF cell(1000, 1000, c.width - 15, c.height - 15);
        const bool inside = cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
        switch (c.expect) {
        case Natural:
        case Smaller:
        case BelowHalf:
            EXPECT_EQ(drawn, text);
            EXPECT_TRUE(inside);
            if (c.expect == Natural) {
                EXPECT_EQ(points, 9);
            } else if (c.expect == Smaller) {
                EXPECT_TRUE(points < 9 && points >= 4.5) << points;
            } else {
                EXPECT_LT(points, 4.5);
            }
            break;
        case HalfCut:
            EXPECT_EQ(points, 4.5);
            EXPECT_TRUE(drawn.endsWith(ellipsis)) << drawn.toStdString();
            EXPECT_TRUE(text.startsWith(drawn.chopped(1))) << drawn.toStdString();
            EXPECT_GT(drawn.size(), 1);
            EXPECT_TRUE(inside);
            break;
        case Wrapped: {
            EXPECT_EQ(points, 9);
            const QStringList lines = m.textMeasurer()->lines(text, m.Font(), c.width - 15 - 60);
            ASSERT_GT(lines.size(), 1);
            EXPECT_EQ(drawn, lines.join(QString()));
            break;
        }
        case Clipped:
            EXPECT_EQ(points, 9);
            EXPECT_EQ(drawn, text);
            EXPECT_FALSE(inside);
            break;
        }
    }
}

// On a device whose fonts are hinted to whole pixels (a screen's 96 dots per
// inch) a size in proportion to the overflow may still be too wide: the
// fitting measures again and goes smaller, so over a sweep of cell widths,
// one pixel apart, every fitted text is drawn whole inside its cell, and
// some widths need those further steps.
TEST(GridPainter, FittedTextsStayInsideTheirCellsOnAHintedDevice)
{
    const int dpi = 96;
    const double sx = dpi / 1440.0;
    int furtherSteps = 0, fitted = 0;
    for (const char *utf8 : {"54,945,571.60", "-￥65,000.00", "2024-05-06 13:45:00", "无线蓝牙耳机", "12.50%"}) {
        const QString text = QString::fromUtf8(utf8);
        const bool figure = text.front().isDigit() || text.front() == u'-';
        for (int width = 255; width <= 2400; width += 15) {
            SCOPED_TRACE(std::string(utf8) + " " + std::to_string(width));
            GridModel m;
            m.setRows(1);
            m.setCols(1);
            m.setFixedRows(0);
            m.setFixedCols(0);
            m.setColWidth(0, width);
            m.setRowHeight(0, 300);
            m.setColAlignment(0, RightCenter);
            m.setTextMatrix(0, 0, text);
            TextRecorder dev(dpi);
            {
                QPainter p(&dev);
                GridPainter::scaleToTwips(p);
                GridPainter(m).paint(p, GridBlock::all(m), QPointF(1500, 1500));
            }
            ASSERT_FALSE(dev.drawn.empty());
            QString drawn;
            QRectF box;
            for (const auto &d : dev.drawn) {
                drawn += d.text;
                box |= d.box;
            }
            const double points = dev.drawn.front().points;
            // The cell in device pixels, inside its grid line.
            const QRectF cell(100, 100, std::lround(width * sx) - 1, std::lround(300 * sx) - 1);
            EXPECT_TRUE(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                << box.left() << ".." << box.right() << " " << points;
            if (points == 9)
                continue;
            ++fitted;
            if (figure || points > 4.5) {
                EXPECT_EQ(drawn, text);
            }
            // The first size tried: in proportion to the overflow of the
            // text at its own size, in quarter points.
            const CellFont f = m.Font();
            automation::Font af(f.name, f.size, f.bold, f.italic);
            QFont q = af.toQFont();
            q.setPointSizeF(f.size);
            const double natural = QFontMetricsF(q, &dev).horizontalAdvance(text);
            const double room = cell.width() - 2 * std::lround(30 * sx);
            const double first = std::floor(f.size * room / natural * 4 + 1e-9) / 4;
            if (points < first)
                ++furtherSteps;
        }
    }
    EXPECT_GT(fitted, 100);
    EXPECT_GT(furtherSteps, 0);
}

TEST(TextMeasurer, BreaksAtBlanksBesideChineseAndInsideOverlongWords)
{
    EstimateTextMeasurer est;  // 9 points: 90 twips a half-width character, 180 a full-width one
    const CellFont f;
    struct Case {
        const char *text;
        int width;
        QStringList lines;
    } cases[] = {
        {"", 0, {""}},
        {"a\r\nb\nc\rd", 0, {"a", "b", "c", "d"}},
        {"abc def", 400, {"abc", "def"}},      // at the blank, which neither line keeps
        {"abcdefgh", 400, {"abcd", "efgh"}},    // no blank: inside the word
        {"中文文字", 400, {"中文", "文字"}},    // beside full-width characters
        {"ab中文", 400, {"ab中", "文"}},
        {"x", 10, {"x"}},                       // a line keeps at least one character
    };
    for (const Case &c : cases)
        EXPECT_EQ(est.lines(QString::fromUtf8(c.text), f, c.width), c.lines) << c.text;
    EXPECT_EQ(est.measure(QStringLiteral("abc def"), f, 400), QSizeF(270, 2 * 225));
}

}  // namespace
