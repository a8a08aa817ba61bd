/*
 * Sleeps by running nested event loops, each ended by a precise single-shot timer, until a
 * monotonic clock shows the total has passed; without an application object it sleeps the thread
 * instead.
 */
#include "platform/forms/Delay.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

namespace forms {

void Delay(double seconds)
{
    // NaN fails the comparison and returns here, as do zero, negative values and infinity.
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
        // Rounds up to whole milliseconds (1.2 ms waits 2) and caps each wait at a day; a wake
        // that comes early simply loops again.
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

}  // namespace forms
