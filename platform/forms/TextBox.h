#pragma once
// A single-line text box: a QLineEdit whose Qt property `text` is its Text.
// A paste takes the clipboard's text up to its first line break, as the
// system's single-line boxes always did: a cell copied from a spreadsheet
// ends in a line break, which would otherwise stay in the value unseen.
#include "platform/automation/Font.h"
#include "platform/forms/Control.h"
#include <QLineEdit>

namespace forms {

class TextBox : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit TextBox(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    QString Text() const { return text(); }
    // setText is QLineEdit's.
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool v) { setReadOnly(v); }
    // 0 means no limit.
    int32_t MaxLength() const { return maxLength_; }
    void setMaxLength(int32_t v);
    int16_t Alignment() const { return alignment_; }
    void setAlignment(int16_t v);
    int32_t SelStart() const;
    void setSelStart(int32_t v);
    int32_t SelLength() const;
    void setSelLength(int32_t v);
    automation::FontRef Font() const { return font_; }
    void setFont(automation::FontRef f);
    using QLineEdit::setFont;
    // The paste of Ctrl+V and of the box's menu; nothing on a locked box.
    void pasteFirstLine();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    int32_t maxLength_ = 0;
    int16_t alignment_ = 0;
    automation::FontRef font_;
};

}  // namespace forms
