#pragma once
// A timer control: fires timer() every Interval milliseconds while Enabled.
// An interval of 0 never fires. The tick runs on the thread's event loop, so
// it also fires during Delay and DoEvents.
#include <QObject>
#include <QTimer>
#include <cstdint>

namespace forms {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(const QString &name, QObject *parent = nullptr, int32_t interval = 0, bool enabled = true);

    QString Name() const { return objectName(); }
    int32_t Interval() const { return interval_; }
    // 0 to 65535 milliseconds; other values raise 380.
    void setInterval(int32_t ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);

signals:
    void timer();

private:
    void apply();

    QTimer timer_;
    int32_t interval_ = 0;
    bool enabled_ = true;
};

}  // namespace forms
