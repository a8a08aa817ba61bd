/*
 * Shows the composed pages stacked on a grey background at the zoom that ZoomModel works out, and
 * keeps the current page in step with scrolling. Every change of pages, zoom, mode or size passes
 * through relayout. relayout recomputes the zoom and the page rectangles and resets the scroll
 * ranges; scrollToPage then brings the kept page back into view. programmatic_ counts scroll
 * changes made by this code, so scrollContentsBy updates page_ and signals userAction only when
 * the user scrolls. paintEvent draws only the pages that meet the view and records their numbers.
 */
#include "platform/printdoc/PreviewWidget.h"
#include "platform/automation/Picture.h"
#include "platform/printdoc/PageRenderer.h"
#include "platform/vb/Error.h"
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace printdoc {

PreviewWidget::PreviewWidget(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The vertical bar always stands, so fitting the page width never makes
    // it appear and take the width back.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setToolTip(QStringLiteral("双击左键为放大比例,双击右键为缩小比例"));
    // paintEvent fills the whole viewport itself, so no automatic background fill is needed.
    viewport()->setAutoFillBackground(false);
}

void PreviewWidget::setPages(std::vector<PageRef> pages)
{
    pages_ = std::move(pages);
    // The current page is kept when it still exists and otherwise pulled into range: page 5 with
    // three new pages becomes 3, and 0 with new pages becomes 1.
    page_ = pages_.empty() ? 0 : std::clamp(page_, 1, int(pages_.size()));
    relayout();
    scrollToPage(page_);
    viewport()->update();
}

void PreviewWidget::setZoom(double zoom)
{
    mode_ = 0;
    zoom_ = ZoomModel::clampZoom(zoom);
    // The page is read before the layout changes, and the view then scrolls back to it, so zooming
    // keeps the reader's place.
    const int keep = page_;
    relayout();
    scrollToPage(keep);
    emit zoomChanged();
}

void PreviewWidget::setZoomMode(int mode)
{
    if (mode != 0 && mode != 1 && mode != 3 && mode != 4)
        throw vb::Error(380);
    mode_ = mode;
    const double before = zoom_;
    const int keep = page_;
    relayout();
    scrollToPage(keep);
    if (zoom_ != before)
        emit zoomChanged();
}

void PreviewWidget::setPreviewPage(int page)
{
    // Without pages the call is ignored and page_ stays 0.
    if (pages_.empty())
        return;
    page_ = std::clamp(page, 1, int(pages_.size()));
    scrollToPage(page_);
}

void PreviewWidget::relayout()
{
    const double dpi = automation::screenDpiX();
    std::vector<QSizeF> sizes;
    sizes.reserve(pages_.size());
    for (const PageRef &p : pages_)
        sizes.emplace_back(p->width, p->height);
    // Without pages, the zoom is worked out for an upright A4 sheet in twips.
    const QSizeF first = sizes.empty() ? QSizeF(11906, 16838) : sizes.front();
    const QSize vp = viewport()->size();
    // ZoomModel derives the zoom from the mode, the current zoom, the viewport size and the first
    // page's size.
    const double z = ZoomModel::zoomFor(mode_, zoom_, QSizeF(vp), first, dpi);
    const bool changed = z != zoom_;
    zoom_ = z;
    layout_ = ZoomModel::layout(mode_, zoom_, vp.width(), sizes, dpi);
    // Changing a range or step can move the bars. The counter makes scrollContentsBy treat those
    // moves as made by this code.
    ++programmatic_;
    // The range covers the content beyond the viewport, rounded up: content 2000.4 wide in an
    // 800-wide viewport gives 0 to 1201.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(layout_.content.width())) - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(layout_.content.height())) - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(20);
    --programmatic_;
    viewport()->update();
    if (changed && mode_ != 0)
        emit zoomChanged();
}

void PreviewWidget::scrollToPage(int page)
{
    if (page < 1 || page > int(layout_.pages.size()))
        return;
    ++programmatic_;
    // Leaves kGap of desk above the page, and the scroll bar clamps the value for pages near the
    // end.
    verticalScrollBar()->setValue(int(layout_.pages[size_t(page - 1)].top() - ZoomModel::kGap));
    --programmatic_;
}

int PreviewWidget::pageInView() const
{
    if (layout_.pages.empty())
        return 0;
    // The page under the middle of the view; between pages, the one below.
    const double mid = verticalScrollBar()->value() + viewport()->height() / 2.0;
    for (size_t i = 0; i < layout_.pages.size(); ++i)
        if (mid < layout_.pages[i].bottom() + ZoomModel::kGap)
            return int(i) + 1;
    // A midpoint below every page gives the last page.
    return int(layout_.pages.size());
}

void PreviewWidget::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    const int keep = page_;
    // A resize can change a fitted zoom, so the layout is redone and the current page kept.
    relayout();
    scrollToPage(keep);
}

void PreviewWidget::scrollContentsBy(int, int)
{
    viewport()->update();
    // Scrolls made by relayout or scrollToPage repaint the view but leave page_ and the signal
    // alone.
    if (programmatic_ > 0)
        return;
    page_ = pageInView();
    emit userAction();
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        setZoom(zoom_ + 50);
    else if (e->button() == Qt::RightButton)
        setZoom(zoom_ - 50);
    else
        return;
    emit userAction();
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    // Rebuilt on every paint, so lastPainted reports only the latest one.
    painted_.clear();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(128, 128, 128));
    // Page rectangles are in content coordinates; subtracting the scroll values places them on
    // screen.
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF view(offset, QSizeF(viewport()->size()));
    for (size_t i = 0; i < layout_.pages.size() && i < pages_.size(); ++i) {
        const QRectF r = layout_.pages[i];
        if (!r.intersects(view))
            continue;
        painted_.push_back(int(i) + 1);
        const QRectF onScreen = r.translated(-offset);
        // A dark copy drawn first, 3 pixels down and to the right, shows as a shadow beside the
        // white page.
        p.fillRect(onScreen.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(onScreen, Qt::white);
        p.save();
        p.setClipRect(onScreen);
        p.translate(onScreen.topLeft());
        // layout_.scale turns the page's twips into screen pixels at this zoom, and the clip keeps
        // what is drawn inside the sheet.
        p.scale(layout_.scale, layout_.scale);
        PageRenderer::paint(p, *pages_[i]);
        p.restore();
    }
}

}  // namespace printdoc
