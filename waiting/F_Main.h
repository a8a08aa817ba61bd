#pragma once
// The waiting window: a small frameless window, above all others and not in
// the task bar, that shows a short message with a moving picture while
// another program of the system copies, repairs or compacts an accounts
// file. It stays hidden for its first 0.8 seconds, so a short task ends
// before any window shows; then the picture turns every 0.3 seconds and
// points run after the message. A mouse press on the window unloads it,
// which ends the program.
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"
#include "waiting/WaitingState.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace waiting {

class F_Main : public forms::Form {
    Q_OBJECT
public:
    // `commandLine` is the argument text (the message); `prevInstance` tells
    // whether another instance of the program runs.
    explicit F_Main(const QString &commandLine, std::function<bool()> prevInstance, QWidget *parent = nullptr);

    // The resource path of an animation frame (101 to 104).
    static QString frameResource(int id);

    forms::Image *ImgLeft;
    forms::Image *Image1;
    forms::Label *LBBott;
    forms::Timer *Timer1;
    forms::Timer *Timer2;

    const WaitingState &state() const { return state_; }

public slots:
    void Timer1_Timer();
    void Timer2_Timer();
    void ImgLeft_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void Image1_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void LBBott_MouseDown(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void Form_Load() override;

private:
    QString commandLine_;
    std::function<bool()> prevInstance_;
    WaitingState state_;
    automation::PictureRef frames_[kLastFrame - kFirstFrame + 1];
};

}  // namespace waiting
