/*
 * Implements the label control on QLabel, with the caption stored as the QLabel text. Caption,
 * AutoSize and font changes all end in fit, which resizes the widget to its size hint only while
 * AutoSize is on. Alignment and BackStyle check their values and throw kInvalidPropertyValue for
 * any other. placeLabel builds a transparent label on a twip rectangle and then sets its caption.
 */
#include "platform/forms/Label.h"
#include "platform/vb/Error.h"

namespace forms {

namespace {
// Maps the stored alignment to Qt's horizontal flag; any value other than right or centre falls
// back to left.
Qt::Alignment horizontal(int16_t a)
{
    switch (a) {
    case vbRightJustify: return Qt::AlignRight;
    case vbCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}
}  // namespace

Label::Label(const QString &name, QWidget *parent, int16_t index) : Control(name, parent, index)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Calls QLabel's own setAlignment, because Label::setAlignment takes the toolkit's value and
    // hides it. Text starts at the top left.
    QLabel::setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

void Label::setCaption(const QString &v)
{
    setText(v);
    fit();
}

void Label::setAutoSize(bool v)
{
    autoSize_ = v;
    // Wrapping is off while AutoSize is on, so the size hint is the text's unwrapped width rather
    // than one bounded by the current width.
    setWordWrap(!v);
    fit();
}

void Label::fit()
{
    // Without AutoSize the label keeps the size it was given, and the text wraps inside it.
    if (!autoSize_)
        return;
    // The label takes the size of its text; twips then follow the pixels.
    const QSize s = sizeHint();
    resize(s);
}

void Label::setAlignment(int16_t v)
{
    // Only 0 to 2 are accepted; on error the stored value stays unchanged.
    if (v < vbLeftJustify || v > vbCenter)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    alignment_ = v;
    QLabel::setAlignment(Qt::AlignTop | horizontal(v));
}

void Label::setBackStyle(int16_t v)
{
    if (v != 0 && v != 1)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    // Anything but 0 or 1 was rejected above, so 0 makes the label transparent.
    setOpaque(v == 1);
}

void Label::setFont(automation::FontRef f)
{
    font_ = std::move(f);
    // An empty font reference restores the default QFont. A new font can change the size hint,
    // hence the fit.
    QLabel::setFont(font_ ? font_->toQFont() : QFont());
    fit();
}

Label *placeLabel(const QString &name, QWidget *parent, int32_t left, int32_t top, int32_t width, int32_t height,
                  const QString &caption, int16_t index)
{
    auto *l = new Label(name, parent, index);
    l->Move(left, top, width, height);
    // Move fixes the rectangle first. With AutoSize off by default, setting the caption afterwards
    // does not resize the label.
    l->setBackStyle(0);
    l->setCaption(caption);
    return l;
}

}  // namespace forms
