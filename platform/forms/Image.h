#pragma once
// An image: shows a picture, stretched to the control when Stretch is set;
// otherwise the control takes the picture's size.
#include "platform/automation/Picture.h"
#include "platform/forms/Control.h"
#include <QLabel>

namespace forms {

class Image : public Control<QLabel, Image> {
    Q_OBJECT
public:
    explicit Image(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    automation::PictureRef Picture() const { return picture_; }
    void setPicture(automation::PictureRef p);
    bool Stretch() const { return hasScaledContents(); }
    void setStretch(bool v);
    // 0 none, 1 fixed single.
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t v);

signals:
    void Click();
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);

protected:
    // Draws the picture as it is, also while disabled: an image never greys
    // its picture, as a label would.
    void paintEvent(QPaintEvent *e) override;

private:
    void showPicture();

    automation::PictureRef picture_;
    int16_t borderStyle_ = 0;
};

}  // namespace forms
