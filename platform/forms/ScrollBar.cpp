#include "platform/forms/ScrollBar.h"
#include "platform/vb/Error.h"
#include <algorithm>

namespace forms {

namespace {
[[noreturn]] void invalid() { throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值")); }
}  // namespace

ScrollBar::ScrollBar(const QString &name, QWidget *parent, int16_t index) : Control(name, parent, index)
{
    setOrientation(Qt::Vertical);
    setRange(0, 32767);
    setSingleStep(1);
    setPageStep(1);
    setValue(0);
    connect(this, &QAbstractSlider::valueChanged, this, [this] { emit Change(); });
}

// Qt keeps Min <= Max by moving the other bound; the platform allowed a
// reversed range, which nothing here uses.
void ScrollBar::setMin(int32_t v) { setMinimum(v); }
void ScrollBar::setMax(int32_t v) { setMaximum(v); }

void ScrollBar::setValue(int32_t v)
{
    if (v < minimum() || v > maximum())
        invalid();
    QScrollBar::setValue(v);
}

void ScrollBar::setSmallChange(int32_t v)
{
    if (v < 1)
        invalid();
    setSingleStep(v);
}

void ScrollBar::setLargeChange(int32_t v)
{
    if (v < 1)
        invalid();
    setPageStep(v);
}

}  // namespace forms
