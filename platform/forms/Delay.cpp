#include "platform/forms/Delay.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Line.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

namespace forms {

void Delay(double seconds)
{
    if (!(seconds > 0) || std::isinf(seconds))
        return;
    const qint64 total = qint64(seconds * 1e9);
    QElapsedTimer clock;
    clock.start();
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(total));
        return;
    }
    for (;;) {
        const qint64 left = total - clock.nsecsElapsed();
        if (left <= 0)
            break;
        // Sleep in a nested event loop until the time is up; events that
        // arrive meanwhile are handled as they come.
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        wake.start(int(std::min<qint64>((left + 999999) / 1000000, 24 * 3600 * 1000)));
        loop.exec();
    }
}

void Delay(float &seconds) { Delay(double(seconds)); }

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

bool takesHelpContext(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    if (!w || w->isWindow())
        return false;
    return !qobject_cast<const QLabel *>(w) && !qobject_cast<const Line *>(w);
}

}  // namespace

void SetHelpContext(QWidget *frm, int32_t ContextID)
{
    if (!frm)
        return;
    std::vector<QObject *> order;
    if (auto *f = qobject_cast<Form *>(frm)) {
        order = f->controls();
    } else {
        for (QWidget *w : frm->findChildren<QWidget *>())
            order.push_back(w);
    }
    for (QObject *o : order)
        if (takesHelpContext(o))
            setHelpContextId(o, ContextID);
}

}  // namespace forms
