#pragma once
// A picture box: a container frame that may show a picture at its top left
// and holds other controls placed in twips relative to its inside.
#include "platform/automation/Picture.h"
#include "platform/forms/Control.h"
#include <QFrame>

namespace forms {

class PictureBox : public Control<Colored<QFrame>, PictureBox> {
    Q_OBJECT
public:
    explicit PictureBox(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    // 0 none, 1 fixed single.
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t v);
    automation::PictureRef Picture() const { return picture_; }
    void setPicture(automation::PictureRef p);
    // The inside, in twips.
    int32_t ScaleWidth() const;
    int32_t ScaleHeight() const;

signals:
    void Click();
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int16_t borderStyle_ = 1;
    automation::PictureRef picture_;
};

}  // namespace forms
