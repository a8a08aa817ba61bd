#include "platform/forms/DatePicker.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include <QCalendarWidget>
#include <QEvent>
#include <cmath>

namespace forms {

namespace {

// The day without its time of day. Before 1899-12-30 the whole part still
// names the day and the fraction counts forward within it (-1.25 is
// 1899-12-29 06:00), so the time is cut off toward zero, not rounded down.
vb::DateValue dayOf(vb::DateValue d) { return vb::DateValue{std::trunc(d.serial)}; }

// Watches the drop-down calendar's window and reports it closing, after the
// calendar has handed the focus back.
class CloseUpWatch : public QObject {
public:
    CloseUpWatch(DatePicker *picker, QWidget *popup) : QObject(picker), picker_(picker)
    {
        popup->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            QMetaObject::invokeMethod(picker_, &DatePicker::CloseUp, Qt::QueuedConnection);
        return false;
    }

private:
    DatePicker *picker_;
};

}  // namespace

DatePicker::DatePicker(const QString &name, QWidget *parent, int16_t index) : Control<QDateEdit>(name, parent, index)
{
    minDate_ = vb::DateSerial(1601, 1, 1);
    maxDate_ = vb::DateSerial(9999, 12, 31);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    {
        const QSignalBlocker block(this);
        setDateRange(vb::toQDate(minDate_), vb::toQDate(maxDate_));
    }
    show(vb::Date());
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::userEdited);
    if (QCalendarWidget *calendar = calendarWidget())
        new CloseUpWatch(this, calendar->window());
}

void DatePicker::show(vb::DateValue v)
{
    value_ = v;
    setting_ = true;
    setDate(vb::toQDate(dayOf(v)));
    setting_ = false;
}

void DatePicker::userEdited(const QDate &d)
{
    if (setting_)
        return;
    // The user picks a day; the time of day held before is kept.
    const double time = std::fabs(value_.serial - std::trunc(value_.serial));
    const double day = vb::fromQDate(d).serial;
    value_ = vb::DateValue{day >= 0 ? day + time : day - time};
    emit Change();
}

void DatePicker::setValue(vb::DateValue v)
{
    if (dayOf(v) < dayOf(minDate_) || dayOf(v) > maxDate_)
        throw vb::Error(kInvalidPropertyValue);
    show(v);
}

void DatePicker::setMinDate(vb::DateValue v)
{
    minDate_ = v;
    setting_ = true;
    setMinimumDate(vb::toQDate(dayOf(v)));
    setting_ = false;
    if (dayOf(value_) < dayOf(v))
        show(dayOf(v));
}

void DatePicker::setMaxDate(vb::DateValue v)
{
    maxDate_ = v;
    setting_ = true;
    setMaximumDate(vb::toQDate(dayOf(v)));
    setting_ = false;
    if (dayOf(value_) > dayOf(v))
        show(dayOf(v));
}

}  // namespace forms
