/*
 * Implements the picture box. The border style drives the Qt frame, the picture is drawn at the
 * inside's top left after the frame, and the inside size is reported in twips.
 */
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/vb/Error.h"
#include <QPainter>

namespace forms {

PictureBox::PictureBox(const QString &name, QWidget *parent, int16_t index) : Control(name, parent, index)
{
    // Runs the setter so that the default border also gets its sunken frame.
    setBorderStyle(1);
}

void PictureBox::setBorderStyle(int16_t v)
{
    if (v != 0 && v != 1)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    borderStyle_ = v;
    setFrameStyle(v == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(v == 1 ? 2 : 0);
}

void PictureBox::setPicture(automation::PictureRef p)
{
    picture_ = std::move(p);
    update();
}

int32_t PictureBox::ScaleWidth() const { return Screen::twipsX(contentsRect().width()); }
int32_t PictureBox::ScaleHeight() const { return Screen::twipsY(contentsRect().height()); }

void PictureBox::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    // A null or empty picture leaves only the frame.
    if (picture_ && !picture_->isNone()) {
        QPainter p(this);
        p.drawImage(contentsRect().topLeft(), picture_->image());
    }
}

}  // namespace forms
