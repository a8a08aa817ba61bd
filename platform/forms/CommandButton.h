#pragma once
// A command button: a QPushButton whose text is its Caption; its Click is
// QPushButton::clicked.
#include "platform/automation/Font.h"
#include "platform/forms/Control.h"
#include <QPushButton>

namespace forms {

class CommandButton : public Control<QPushButton> {
    Q_OBJECT
public:
    explicit CommandButton(const QString &name, QWidget *parent = nullptr, int16_t index = -1)
        : Control<QPushButton>(name, parent, index)
    {
        setAutoDefault(false);
    }

    QString Caption() const { return text(); }
    void setCaption(const QString &v) { setText(v); }
    automation::FontRef Font() const { return font_; }
    void setFont(automation::FontRef f)
    {
        font_ = std::move(f);
        QPushButton::setFont(font_ ? font_->toQFont() : QFont());
    }
    using QPushButton::setFont;

private:
    automation::FontRef font_;
};

}  // namespace forms
