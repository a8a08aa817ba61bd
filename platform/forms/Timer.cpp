#include "platform/forms/Timer.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/vb/Error.h"

namespace forms {

Timer::Timer(const QString &name, QObject *parent, int32_t interval, bool enabled)
    : QObject(parent), enabled_(enabled)
{
    registerControl(this, name);
    // Short intervals (the hover button polls every millisecond) need the
    // precise kind; the coarse kind may stretch them by 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::timer);
    setInterval(interval);
}

void Timer::setInterval(int32_t ms)
{
    if (ms < 0 || ms > 65535)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    interval_ = ms;
    apply();
}

void Timer::setEnabled(bool v)
{
    // Enabling a running timer leaves its count alone.
    if (v && enabled_ && timer_.isActive())
        return;
    enabled_ = v;
    apply();
}

void Timer::apply()
{
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);  // (re)starts the count, as a new interval or enabling does
    else
        timer_.stop();
}

}  // namespace forms
