/*
 * Draws a straight line as a child widget whose geometry is the line's bounding box. Each change
 * of an end point or the pen width calls place, which converts the twip coordinates to pixels and
 * moves and resizes the widget. paintEvent then draws the line in the widget's own coordinates.
 * The end points stay stored in twips and are converted again on each use.
 */
#include "platform/forms/Line.h"
#include "platform/forms/Screen.h"
#include "platform/vb/Error.h"
#include <QPainter>
#include <algorithm>

namespace forms {

Line::Line(const QString &name, QWidget *parent, int16_t index)
    : Control<QWidget>(name, parent, index), borderColor_(automation::systemColorRef(automation::syscolor::WindowText))
{
    // A line never takes the mouse from what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placing at construction gives the widget a geometry before any point is set. For a
    // zero-length line at the origin with width 1, it covers 3 by 3 pixels from (-1, -1).
    place();
}

void Line::setPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    place();
}

void Line::setBorderWidth(int16_t v)
{
    if (v < 1)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    // Widths below 1 are refused. The widget is placed again because its padding depends on the
    // width.
    borderWidth_ = v;
    place();
}

// The widget covers the line's bounding box, widened by the pen.
void Line::place()
{
    // The pad is the full pen width on every side, and the +1 makes the box include both end
    // pixels. For example, ends at x 10 and 50 with width 2 give left 8 and width 45.
    const int pad = borderWidth_;
    const int left = Screen::pixelsX(std::min(x1_, x2_)) - pad;
    const int top = Screen::pixelsY(std::min(y1_, y2_)) - pad;
    const int right = Screen::pixelsX(std::max(x1_, x2_)) + pad;
    const int bottom = Screen::pixelsY(std::max(y1_, y2_)) + pad;
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    update();
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPen pen(automation::toQColor(borderColor_));
    pen.setWidth(borderWidth_);
    p.setPen(pen);
    // The geometry is relative to the parent, the same frame the end points were converted in, so
    // subtracting its top left turns them into painter coordinates.
    const QPoint origin = geometry().topLeft();
    p.drawLine(QPoint(Screen::pixelsX(x1_), Screen::pixelsY(y1_)) - origin,
               QPoint(Screen::pixelsX(x2_), Screen::pixelsY(y2_)) - origin);
}

}  // namespace forms
