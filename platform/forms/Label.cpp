#include "platform/forms/Label.h"
#include "platform/forms/Mouse.h"
#include "platform/vb/Error.h"

namespace forms {

namespace {
Qt::Alignment horizontal(int16_t a)
{
    switch (a) {
    case vbRightJustify: return Qt::AlignRight;
    case vbCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}
}  // namespace

Label::Label(const QString &name, QWidget *parent, int16_t index)
    : Control<QLabel>(name, parent, index),
      backColor_(automation::systemColorRef(automation::syscolor::ButtonFace)),
      foreColor_(automation::systemColorRef(automation::syscolor::ButtonText))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QLabel::setAlignment(Qt::AlignTop | Qt::AlignLeft);
    applyColors();
}

void Label::setCaption(const QString &v)
{
    setText(v);
    fit();
}

void Label::setAutoSize(bool v)
{
    autoSize_ = v;
    setWordWrap(!v);
    fit();
}

void Label::fit()
{
    if (!autoSize_)
        return;
    // The label takes the size of its text; twips then follow the pixels.
    const QSize s = sizeHint();
    resize(s);
}

void Label::setAlignment(int16_t v)
{
    if (v < vbLeftJustify || v > vbCenter)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    alignment_ = v;
    QLabel::setAlignment(Qt::AlignTop | horizontal(v));
}

void Label::setBackStyle(int16_t v)
{
    if (v != 0 && v != 1)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    backStyle_ = v;
    applyColors();
}

void Label::setBackColor(automation::OleColor c)
{
    backColor_ = c;
    applyColors();
}

void Label::setForeColor(automation::OleColor c)
{
    foreColor_ = c;
    applyColors();
}

void Label::setFont(automation::FontRef f)
{
    font_ = std::move(f);
    QLabel::setFont(font_ ? font_->toQFont() : QFont());
    fit();
}

void Label::applyColors()
{
    QPalette p = palette();
    const QColor back = automation::toQColor(backColor_);
    const QColor fore = automation::toQColor(foreColor_);
    if (back.isValid())
        p.setColor(QPalette::Window, back);
    if (fore.isValid())
        p.setColor(QPalette::WindowText, fore);
    setPalette(p);
    setAutoFillBackground(backStyle_ == 1);
}

void Label::mousePressEvent(QMouseEvent *e)
{
    const MouseArgs a = mouseArgs(e);
    emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void Label::mouseMoveEvent(QMouseEvent *e)
{
    const MouseArgs a = mouseArgs(e);
    emit MouseMove(a.Button, a.Shift, a.X, a.Y);
}

void Label::mouseReleaseEvent(QMouseEvent *e)
{
    const MouseArgs a = mouseArgs(e);
    emit MouseUp(a.Button, a.Shift, a.X, a.Y);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}

}  // namespace forms
