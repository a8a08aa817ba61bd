/*
 * Lays out the print document: paragraphs and grid bands flow down the columns of the body and on
 * to new pages, while free texts, lines and pictures go where they are asked and leave the flow
 * where it is. A page is finished when the next one opens or at endDoc: the two hooks run, and the
 * header and the footer are laid out after them. A generation counter, raised by each clear, lets
 * finishPage tell whether a hook dropped the document, and the page is then left unfinished.
 * Positions given from outside are checked against the 32-bit range before use.
 */
#include "platform/printdoc/Composer.h"
#include "platform/printdoc/GridSlicer.h"
#include "platform/printdoc/HeaderFooter.h"
#include "platform/grid/GridModel.h"
#include "platform/vb/Error.h"
#include <cmath>

namespace printdoc {

namespace {

// Twips between columns: with two columns on a body 10,000 wide, each is (10,000 - 144) / 2 =
// 4,928 wide, and the second starts 5,072 right of the left margin.
constexpr double kColumnGap = 144;
constexpr double kBorderGap = 40;  // between a header or footer and its frame line
// A HiMetric unit is a hundredth of a millimetre, so 2540 of them make an inch of 1440 twips: a
// picture 2540 wide is placed 1440 twips wide.
constexpr double kTwipsPerHiMetric = 1440.0 / 2540.0;

void checkPosition(double v)
{
    // NaN, infinities and magnitudes beyond a signed 32-bit integer raise Overflow before the
    // value reaches the position or an item.
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0)
        throw vb::Error(vb::err::Overflow);
}

}  // namespace

Composer::Composer() : measure_(grid::defaultTextMeasurer())
{
    // The header font starts as the text font, and the position sits at the top of the first
    // column even before any document is open.
    hdrFont = font;
    x_ = columnLeft(0);
    y_ = bodyTop();
}

void Composer::setMeasurer(grid::TextMeasurerRef m) { measure_ = m ? std::move(m) : grid::defaultTextMeasurer(); }

void Composer::setColumns(int n)
{
    // Out-of-range counts throw and leave the columns as they were.
    if (n < 1 || n > 4)
        throw vb::Error(380);
    columns_ = n;
    // Fewer columns pull the current column back into range (column 3 becomes 1 when n is 2); x_
    // is not moved here.
    column_ = std::min(column_, n - 1);
}

double Composer::bodyTop() const { return setup_.margin(Margin::Top); }

double Composer::bodyBottom() const { return setup_.PageHeight() - setup_.margin(Margin::Bottom); }

double Composer::columnWidth() const
{
    const double body = setup_.PageWidth() - setup_.margin(Margin::Left) - setup_.margin(Margin::Right);
    // The clamp at zero keeps margins wider than the sheet from giving negative column widths.
    return std::max(0.0, (body - kColumnGap * (columns_ - 1)) / columns_);
}

double Composer::columnLeft(int column) const
{
    return setup_.margin(Margin::Left) + column * (columnWidth() + kColumnGap);
}

void Composer::clear()
{
    // runHook compares this counter before and after a hook to learn that the document was
    // dropped.
    ++generation_;
    pages_.clear();
    open_ = false;
    column_ = 0;
    x_ = columnLeft(0);
    y_ = bodyTop();
}

void Composer::startDoc()
{
    clear();
    open_ = true;
    newPage();
}

void Composer::endDoc()
{
    // A hook that calls endDoc while its page is being finished gets nothing.
    if (!open_ || finishing_)
        return;
    if (!finishPage())
        return;  // a hook dropped or restarted the document: it stays as the hook left it
    open_ = false;
}

std::vector<PageRef> Composer::snapshot() const
{
    std::vector<PageRef> out;
    out.reserve(pages_.size());
    for (size_t i = 0; i < pages_.size(); ++i) {
        // Only the last page of an open document can still change, so it alone is copied.
        const bool openPage = open_ && i + 1 == pages_.size();
        out.push_back(openPage ? std::make_shared<const Page>(*pages_[i]) : PageRef(pages_[i]));
    }
    return out;
}

void Composer::ensureOpen()
{
    // Drawing without a document starts one, which drops the pages left by an earlier endDoc.
    if (!open_)
        startDoc();
}

Page &Composer::currentPage()
{
    ensureOpen();
    return *pages_.back();
}

void Composer::newPage()
{
    if (!pages_.empty() && !finishPage())
        return;  // a hook dropped or restarted the document: the flow goes on there
    // The sheet size is read when the page opens, so setup changes apply from the next page.
    auto p = std::make_shared<Page>();
    p->width = setup_.PageWidth();
    p->height = setup_.PageHeight();
    pages_.push_back(std::move(p));
    column_ = 0;
    x_ = columnLeft(0);
    y_ = bodyTop();
}

bool Composer::runHook(const std::function<void(int)> &hook, int page)
{
    if (!hook)
        return true;
    // The angle is always restored; the position only while the document is the same one.
    const double x = x_, y = y_;
    const int a = angle;
    const uint64_t generation = generation_;
    try {
        hook(page);
    } catch (const std::exception &) {
        // A window's handler that fails costs its own drawing, not the page.
    }
    angle = a;
    if (generation != generation_)
        return false;  // the document was dropped: its position stands
    x_ = x;
    y_ = y;
    return true;
}

bool Composer::finishPage()
{
    // A nested finish, from a hook, reports success without running any hook.
    if (pages_.empty() || finishing_)
        return true;
    finishing_ = true;
    // The page is held here: a handler may drop the document (Clear,
    // KillDoc, StartDoc). The page then goes with it, unfinished, and no
    // further handler runs for it.
    const std::shared_ptr<Page> page = pages_.back();
    const int number = int(pages_.size());
    // Order: beforeHeader, header, beforeFooter, footer; each step runs only while the document
    // stands.
    bool kept = runHook(beforeHeader, number);
    if (kept) {
        layoutHeaderFooter(*page, number, false);
        kept = runHook(beforeFooter, number);
    }
    if (kept)
        layoutHeaderFooter(*page, number, true);
    finishing_ = false;
    return kept;
}

void Composer::layoutHeaderFooter(Page &page, int pageNumber, bool isFooter)
{
    // The page records its parts even when they are empty, before the early return.
    const HeaderFooterParts parts = HeaderFooter::parse(isFooter ? footer : header, pageNumber);
    (isFooter ? page.footer : page.header) = parts.parts;
    if (parts.isEmpty())
        return;
    const double lh = measure_->lineHeight(hdrFont);
    const double block = parts.lineCount() * lh;
    const double left = setup_.margin(Margin::Left);
    const double right = page.width - setup_.margin(Margin::Right);
    double top;
    if (!isFooter) {
        const int mh = setup_.margin(Margin::Header);
        // Without a header margin the block is centred in the top margin: margin 1440 and block
        // 240 put it at 600; a taller block starts at 0.
        top = mh > 0 ? mh : std::max(0.0, (setup_.margin(Margin::Top) - block) / 2);
    } else {
        const int mf = setup_.margin(Margin::Footer);
        const int mb = setup_.margin(Margin::Bottom);
        // Without a footer margin the block is centred in the bottom margin: height 15840, margin
        // 1440, block 240 gives 14400 + 600 = 15000.
        top = mf > 0 ? page.height - mf - block : page.height - mb + std::max(0.0, (mb - block) / 2);
    }
    for (int p = 0; p < 3; ++p) {
        const QStringList &lines = parts.parts[size_t(p)];
        for (int j = 0; j < lines.size(); ++j) {
            // An empty line draws nothing but keeps its row, since j still counts it.
            if (lines[j].isEmpty())
                continue;
            const double w = measure_->lineWidth(lines[j], hdrFont);
            // Parts 0, 1 and 2 sit at the left margin, centred between the margins, and against
            // the right margin.
            const double x = p == 0 ? left : p == 1 ? (left + right - w) / 2 : right - w;
            PageItem it;
            it.kind = isFooter ? ItemKind::Footer : ItemKind::Header;
            it.text = lines[j];
            it.font = hdrFont;
            it.rect = QRectF(x, top + j * lh, w, lh);
            it.align = p;
            it.part = p;
            page.items.push_back(std::move(it));
        }
    }
    if (pageBorder == 3) {
        // The line lies kBorderGap below a header block or above a footer block, from margin to
        // margin.
        const double y = isFooter ? top - kBorderGap : top + block + kBorderGap;
        PageItem it;
        it.kind = ItemKind::Border;
        it.line = QLineF(left, y, right, y);
        it.rect = QRectF(it.line.p1(), it.line.p2());
        page.items.push_back(std::move(it));
    }
}

void Composer::nextColumn()
{
    // After the last column the flow goes on to a new page.
    if (column_ + 1 < columns_) {
        ++column_;
        x_ = columnLeft(column_);
        y_ = bodyTop();
    } else {
        newPage();
    }
}

void Composer::ensureRoom(double height)
{
    // A hook's output stays on the page being finished.
    if (finishing_)
        return;
    // The flow moves on only if the item overflows by more than half a twip and is not already at
    // the top, so an item taller than a column is placed there instead of passing every column.
    if (y_ + height > bodyBottom() + 0.5 && y_ > bodyTop() + 0.5)
        nextColumn();
}

void Composer::setCurrentX(double v)
{
    checkPosition(v);
    x_ = v;
}

void Composer::setCurrentY(double v)
{
    checkPosition(v);
    y_ = v;
}

void Composer::paragraph(const QString &text)
{
    ensureOpen();
    const double lh = measure_->lineHeight(font);
    const double width = columnWidth();
    // An empty or single-space paragraph reserves one line of its font as a Space item.
    if (text.isEmpty() || text == QLatin1String(" ")) {
        ensureRoom(lh);
        PageItem it;
        it.kind = ItemKind::Space;
        it.font = font;
        it.rect = QRectF(columnLeft(column_), y_, width, lh);
        currentPage().items.push_back(std::move(it));
        y_ += lh;
        x_ = columnLeft(column_);
        return;
    }
    // The floor of 1 keeps the width handed to the line breaker positive when columns collapse to
    // zero.
    for (const QString &line : measure_->lines(text, font, std::max(1, int(width)))) {
        ensureRoom(lh);
        const double w = measure_->lineWidth(line, font);
        const double left = columnLeft(column_);
        PageItem it;
        // Empty lines from the breaker become Space items.
        it.kind = line.isEmpty() ? ItemKind::Space : ItemKind::Text;
        it.text = line;
        it.font = font;
        it.color = color;
        it.align = align;
        it.rect = QRectF(align == 1 ? left + (width - w) / 2 : align == 2 ? left + width - w : left, y_, w, lh);
        currentPage().items.push_back(std::move(it));
        y_ += lh;
    }
    x_ = columnLeft(column_);
}

void Composer::text(const QString &text)
{
    // Free text opens a document if needed but never moves the position.
    Page &page = currentPage();
    const QSizeF size(measure_->lineWidth(text, font), measure_->lineHeight(font));
    PageItem it;
    it.kind = ItemKind::Text;
    it.text = text;
    it.font = font;
    it.color = color;
    it.align = align;
    it.anchor = QPointF(x_, y_);
    // The angle is brought into 0 to 3599: -10 gives 3590, 3610 gives 10.
    it.angle = ((angle % 3600) + 3600) % 3600;
    // Only the box shifts for alignment; the anchor stays at the current position.
    const double dx = align == 1 ? -size.width() / 2 : align == 2 ? -size.width() : 0;
    it.rect = QRectF(x_ + dx, y_, size.width(), size.height());
    page.items.push_back(std::move(it));
}

void Composer::drawLine(double x1, double y1, double x2, double y2)
{
    // All four coordinates are checked first, so an overflow adds no item.
    for (double v : {x1, y1, x2, y2})
        checkPosition(v);
    PageItem it;
    it.kind = ItemKind::Line;
    it.line = QLineF(x1, y1, x2, y2);
    // Normalised so a line drawn leftward or upward still gets a box of positive size.
    it.rect = QRectF(it.line.p1(), it.line.p2()).normalized();
    currentPage().items.push_back(std::move(it));
}

void Composer::drawPicture(const automation::PictureRef &picture, double x, double y, std::optional<double> width,
                           std::optional<double> height)
{
    if (!picture || picture->isNone())
        throw vb::Error(automation::kInvalidPicture);
    checkPosition(x);
    checkPosition(y);
    // A missing, zero or negative size falls back to the picture's own size turned into twips.
    const double w = width && *width > 0 ? *width : picture->Width() * kTwipsPerHiMetric;
    const double h = height && *height > 0 ? *height : picture->Height() * kTwipsPerHiMetric;
    PageItem it;
    it.kind = ItemKind::Picture;
    it.picture = picture;
    it.rect = QRectF(x, y, w, h);
    currentPage().items.push_back(std::move(it));
}

void Composer::renderGrid(grid::GridModel &source)
{
    ensureOpen();
    // The grid measures its text as the paper does from now on.
    source.setTextMeasurer(measure_);
    // The page keeps a copy: the window goes on changing its grid, while the
    // preview and a print run must show the grid as it was rendered.
    auto copy = std::make_shared<grid::GridModel>();
    copy->copyContentFrom(source);
    copy->setTextMeasurer(measure_);
    // An empty grid adds nothing, though the source has already taken the measurer.
    if (copy->Rows() == 0 || copy->Cols() == 0)
        return;

    SliceInput in;
    in.rowHeights.reserve(size_t(copy->Rows()));
    for (int r = 0; r < copy->Rows(); ++r)
        in.rowHeights.push_back(copy->rowExtent(r));
    in.headingRows = copy->FixedRows();
    // The first band gets the room left below the position; firstAtTop says whether the flow is,
    // within half a twip, at the column top.
    in.firstSpace = bodyBottom() - y_;
    in.firstAtTop = y_ <= bodyTop() + 0.5;
    in.columnHeight = bodyBottom() - bodyTop();
    double headHeight = 0;
    // The heading height offsets the body rows of bands that repeat the headings.
    for (int r = 0; r < in.headingRows; ++r)
        headHeight += in.rowHeights[size_t(r)];

    std::shared_ptr<const grid::GridModel> shared = copy;
    for (const Band &b : GridSlicer::slice(in)) {
        // Each step may open a new page, with that page's header, footer and hooks.
        for (int k = 0; k < b.advance; ++k)
            nextColumn();
        const double top = y_;
        PageItem it;
        it.kind = ItemKind::Grid;
        it.grid = shared;
        it.col1 = 0;
        it.col2 = copy->Cols() - 1;
        it.rect = QRectF(columnLeft(column_), top, columnWidth(), b.height);
        if (b.headings)
            it.blocks.push_back({0, in.headingRows - 1, top});
        // A band adds a body block only when it holds at least one body row.
        if (b.body2 >= b.body1)
            it.blocks.push_back({b.body1, b.body2, top + (b.headings ? headHeight : 0)});
        currentPage().items.push_back(std::move(it));
        // The flow continues below the band.
        y_ = top + b.height;
    }
    x_ = columnLeft(column_);
}

}  // namespace printdoc
