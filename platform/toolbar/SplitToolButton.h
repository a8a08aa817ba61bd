#pragma once
// The button of a drop-down tool: a click on its face is an ordinary click,
// a press on its arrow asks for the tool's band to open (arrowPressed). The
// band opens as a popup of its own, so nothing waits in a menu loop.
#include <QToolButton>

namespace toolbar {

class SplitToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit SplitToolButton(QWidget *parent = nullptr);
    // Where the arrow is, in the button's pixels.
    QRect arrowRect() const;

signals:
    void arrowPressed();

protected:
    void initStyleOption(QStyleOptionToolButton *option) const override;
    void mousePressEvent(QMouseEvent *e) override;
};

}  // namespace toolbar
