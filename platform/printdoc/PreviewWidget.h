#pragma once
// The preview: the composed pages on a grey desk, scrolled, at a zoom or in
// a zoom mode (ZoomModel). It only paints the pages in view; it never lays
// anything out. A left double click zooms in by 50, a right one out by 50.
// zoomChanged() follows every change of the zoom; userAction() follows what
// the user did in it (scrolling, a double click), after previewPage() has
// caught up with the page in view.
#include "platform/printdoc/Document.h"
#include "platform/printdoc/ZoomModel.h"
#include <QAbstractScrollArea>
#include <vector>

namespace printdoc {

class PreviewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    void setPages(std::vector<PageRef> pages);
    int pageCount() const { return int(pages_.size()); }

    double zoom() const { return zoom_; }
    void setZoom(double zoom);   // zoom mode 0
    int zoomMode() const { return mode_; }
    void setZoomMode(int mode);  // 0, 1, 3, 4
    // The page in view, from 1 (0 without pages).
    int previewPage() const { return page_; }
    void setPreviewPage(int page);  // clamped into the pages; scrolls to it

    const PreviewLayout &currentLayout() const { return layout_; }
    // Pages (from 1) the last paint drew.
    const std::vector<int> &lastPainted() const { return painted_; }

signals:
    void zoomChanged();
    void userAction();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void relayout();
    void scrollToPage(int page);
    int pageInView() const;

    std::vector<PageRef> pages_;
    PreviewLayout layout_;
    double zoom_ = 100;
    int mode_ = 0;
    int page_ = 0;
    int programmatic_ = 0;
    std::vector<int> painted_;
};

}  // namespace printdoc
