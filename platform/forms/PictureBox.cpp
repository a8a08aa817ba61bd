#include "platform/forms/PictureBox.h"
#include "platform/forms/Mouse.h"
#include "platform/forms/Screen.h"
#include "platform/vb/Error.h"
#include <QPainter>

namespace forms {

PictureBox::PictureBox(const QString &name, QWidget *parent, int16_t index)
    : Control<QFrame>(name, parent, index), backColor_(automation::systemColorRef(automation::syscolor::ButtonFace))
{
    setBorderStyle(1);
    setBackColor(backColor_);
}

void PictureBox::setBorderStyle(int16_t v)
{
    if (v != 0 && v != 1)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    borderStyle_ = v;
    setFrameStyle(v == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(v == 1 ? 2 : 0);
}

void PictureBox::setBackColor(automation::OleColor c)
{
    backColor_ = c;
    QPalette p = palette();
    const QColor q = automation::toQColor(c);
    if (q.isValid())
        p.setColor(QPalette::Window, q);
    setPalette(p);
    setAutoFillBackground(true);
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
    if (picture_ && !picture_->isNone()) {
        QPainter p(this);
        p.drawImage(contentsRect().topLeft(), picture_->image());
    }
}

void PictureBox::mousePressEvent(QMouseEvent *e)
{
    const MouseArgs a = mouseArgs(e);
    emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *e)
{
    const MouseArgs a = mouseArgs(e);
    emit MouseUp(a.Button, a.Shift, a.X, a.Y);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}

}  // namespace forms
