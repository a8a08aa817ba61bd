#pragma once
// What the repair stages need of the window that shows them: the two
// progress lines, the four stage captions, the waits that let the window
// repaint, the message boxes, and the "下一步" button that a failure hides.
// The window implements it; the benchmark runs the stages on a view without
// waits and without a window.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace repair {

class StageView {
public:
    virtual ~StageView();

    // The progress lines: 0 the previous step, 1 the current one.
    virtual QString note(int line) const = 0;
    virtual void setNote(int line, const QString &text) = 0;
    // The caption of stage `index` (0 to 3) on the progress panel.
    virtual void setStageCaption(int index, const QString &caption) = 0;
    // Waits so many seconds while the window processes its messages.
    virtual void wait(double seconds) = 0;
    // A message box (style: buttons + icon + default button, the language's
    // constants); returns the button pressed.
    virtual int32_t showMessage(const QString &prompt, int32_t style, const QString &title) = 0;
    // Hides the button that starts a run.
    virtual void hideNextButton() = 0;
};

// A view without a window: notes and captions are kept, waits return at once,
// messages are recorded and answered with their first button.
class SilentStageView : public StageView {
public:
    QString note(int line) const override;
    void setNote(int line, const QString &text) override;
    void setStageCaption(int index, const QString &caption) override;
    void wait(double seconds) override;
    int32_t showMessage(const QString &prompt, int32_t style, const QString &title) override;
    void hideNextButton() override;

    QString notes[2];
    QString captions[4];
    QStringList messages;
    double waited = 0;  // total seconds the stages asked to wait
};

}  // namespace repair
