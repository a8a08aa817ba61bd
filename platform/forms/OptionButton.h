#pragma once
// An option button: a radio button whose Caption is its text. Option buttons
// with the same parent form one group, so choosing one clears the others.
// Click is raised whenever the button becomes chosen, by the user or by
// setValue(true); DblClick when the user double-clicks it.
//
// A button whose code keeps the pair in line itself is made with
// setAutoExclusive(false): choosing it clears no other, and, as with any
// option button, a click on a chosen button leaves it chosen.
#include "platform/forms/Control.h"
#include <QMouseEvent>
#include <QRadioButton>

namespace forms {

class OptionButton : public Control<QRadioButton> {
    Q_OBJECT
public:
    explicit OptionButton(const QString &name, QWidget *parent = nullptr, int16_t index = -1)
        : Control<QRadioButton>(name, parent, index)
    {
        connect(this, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                emit Click();
        });
    }

    QString Caption() const { return text(); }
    void setCaption(const QString &v) { setText(v); }
    bool Value() const { return isChecked(); }
    void setValue(bool v) { setChecked(v); }

signals:
    void Click();
    void DblClick();

protected:
    void nextCheckState() override
    {
        if (!isChecked())
            QRadioButton::nextCheckState();
    }

    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        QRadioButton::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton)
            emit DblClick();
    }
};

}  // namespace forms
