#pragma once
// Ends a process's event loop right after its first paint: the start-up
// benchmark times whole processes up to what the user first sees.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>

namespace bench {

class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QCoreApplication &app) { app.installEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Queued: every widget of the window paints in this same pass first.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool painted_ = false;
};

// The line the benchmark's driver reads to know the process got to its paint.
inline int reportPainted(const QuitAfterFirstPaint &q)
{
    if (!q.painted())
        return 1;
    std::printf("painted\n");
    return 0;
}

}  // namespace bench
