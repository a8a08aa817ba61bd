#pragma once
// A vertical scroll bar as the forms toolkit has it: Min, Max, Value,
// SmallChange and LargeChange in the caller's units (a scroll bar that moves
// a panel uses twips), and Change whenever Value changes, by the user or by
// code. Setting Value to the value it has raises nothing, as on the platform;
// a caller that needs the change handling then runs it itself.
#include "platform/forms/Control.h"
#include <QScrollBar>
#include <cstdint>

namespace forms {

class ScrollBar : public Control<QScrollBar> {
    Q_OBJECT
public:
    explicit ScrollBar(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    int32_t Min() const { return minimum(); }
    void setMin(int32_t v);
    int32_t Max() const { return maximum(); }
    void setMax(int32_t v);
    int32_t Value() const { return value(); }
    // A value outside Min .. Max raises 380.
    void setValue(int32_t v);
    int32_t SmallChange() const { return singleStep(); }
    void setSmallChange(int32_t v);
    int32_t LargeChange() const { return pageStep(); }
    void setLargeChange(int32_t v);

signals:
    void Change();
};

}  // namespace forms
