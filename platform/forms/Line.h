#pragma once
// A line from (X1, Y1) to (X2, Y2), in twips of its container, drawn in its
// border colour and width (pixels).
#include "platform/automation/OleColor.h"
#include "platform/forms/Control.h"
#include <QWidget>

namespace forms {

class Line : public Control<QWidget> {
    Q_OBJECT
public:
    explicit Line(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    int32_t X1() const { return x1_; }
    int32_t Y1() const { return y1_; }
    int32_t X2() const { return x2_; }
    int32_t Y2() const { return y2_; }
    void setX1(int32_t v) { x1_ = v; place(); }
    void setY1(int32_t v) { y1_ = v; place(); }
    void setX2(int32_t v) { x2_ = v; place(); }
    void setY2(int32_t v) { y2_ = v; place(); }
    void setPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    automation::OleColor BorderColor() const { return borderColor_; }
    void setBorderColor(automation::OleColor c) { borderColor_ = c; update(); }
    int16_t BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int16_t v);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void place();

    int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    automation::OleColor borderColor_;
    int16_t borderWidth_ = 1;
};

}  // namespace forms
