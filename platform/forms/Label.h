#pragma once
// A label: a QLabel whose Qt property `text` is its Caption. Text stands at
// the top and wraps inside the label's width unless AutoSize makes the label
// follow its text.
#include "platform/automation/Font.h"
#include "platform/forms/Control.h"
#include <QLabel>

namespace forms {

// Alignment values of labels and text boxes.
constexpr int16_t vbLeftJustify = 0;
constexpr int16_t vbRightJustify = 1;
constexpr int16_t vbCenter = 2;

class Label : public Control<Colored<QLabel>, Label> {
    Q_OBJECT
public:
    explicit Label(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    QString Caption() const { return text(); }
    void setCaption(const QString &v);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    int16_t Alignment() const { return alignment_; }
    void setAlignment(int16_t v);
    // 0 transparent, 1 opaque.
    int16_t BackStyle() const { return opaque() ? 1 : 0; }
    void setBackStyle(int16_t v);
    automation::FontRef Font() const { return font_; }
    void setFont(automation::FontRef f);
    using QLabel::setFont;

signals:
    void Click();
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);

private:
    void fit();

    bool autoSize_ = false;
    int16_t alignment_ = vbLeftJustify;
    automation::FontRef font_;
};

// A transparent label placed on a window at its size in twips, with its
// caption: how the windows lay out their fixed texts.
Label *placeLabel(const QString &name, QWidget *parent, int32_t left, int32_t top, int32_t width, int32_t height,
                  const QString &caption = QString(), int16_t index = -1);

}  // namespace forms
