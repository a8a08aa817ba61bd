#pragma once
// The text editor: a caption and one free-text value. A click on the display
// box, the focus entering it or a key pressed in it opens the edit box; Enter
// or leaving the edit box copies the text to the display box and raises
// QEBAfterDataEdited, every time.
#include "field_editors/editors/FieldEditor.h"

class QEBXmlTextBox : public FieldEditor {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlTextBox";
    explicit QEBXmlTextBox(QWidget *parent = nullptr);

    void setDataValue(const QString &v) override;

protected:
    void ApplyShowStyle() override;
    void BeginEdit() override;
    void CommitValue() override;
    bool editStartsOnMaskFocus() const override { return true; }
    bool valuePassesEnterOnKeyDown() const override { return true; }
    void maskKeyPress(int16_t &ascii) override;
};
