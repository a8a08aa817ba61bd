/*
 * A QLabel-based control that holds a picture reference and shows it either scaled to the control
 * or at its own size, with the control grown to fit. Every setter ends in showPicture, so the
 * label's pixmap and size follow the latest Picture, Stretch and BorderStyle.
 */
#include "platform/forms/Image.h"
#include "platform/vb/Error.h"
#include <QPainter>
#include <QPixmap>

namespace forms {

Image::Image(const QString &name, QWidget *parent, int16_t index) : Control(name, parent, index)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Image::showPicture()
{
    // A missing picture, or one that holds none, clears the label.
    if (!picture_ || picture_->isNone()) {
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(picture_->image()));
    if (!Stretch())
        resize(picture_->pixelSize() + QSize(2 * frameWidth(), 2 * frameWidth()));
}

void Image::setPicture(automation::PictureRef p)
{
    picture_ = std::move(p);
    showPicture();
}

void Image::setStretch(bool v)
{
    setScaledContents(v);
    showPicture();
}

void Image::setBorderStyle(int16_t v)
{
    if (v != 0 && v != 1)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    borderStyle_ = v;
    setFrameStyle(v == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setLineWidth(v == 1 ? 1 : 0);
    showPicture();
}

void Image::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    if (!picture_ || picture_->image().isNull())
        return;
    // Painting is done here rather than by QLabel: stretched, the picture fills the contents rect;
    // otherwise it is drawn unscaled at the rect's top-left.
    const QRect area = contentsRect();
    if (Stretch())
        painter.drawImage(area, picture_->image());
    else
        painter.drawImage(area.topLeft(), picture_->image());
}

}  // namespace forms
