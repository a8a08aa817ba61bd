#pragma once
// The text-with-button editor: a display box, an entry box the user types
// into and a small button at the right end of the value. It decides no value
// itself: it reports each character typed (DoKeySelect) and the user's
// choices (DoCmdSelect: the button, Enter after a change, a double click, the
// Alt key), and the host answers by setting DataValue and MaskValue.
#include "field_editors/editors/FieldEditor.h"

namespace forms {
class CommandButton;
}

class QEBXmlTextCmd : public FieldEditor {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlTextCmd";
    explicit QEBXmlTextCmd(QWidget *parent = nullptr);

    QString ListValue() const override;
    void setListValue(const QString &v) override;
    void setLocked(bool v) override;
    void setOnGridStyle(bool v) override;

    QString TextOnEntry() const { return textOnEntry_; }

    forms::TextBox *Textlist = nullptr;
    forms::CommandButton *CmdBut = nullptr;

protected:
    void ApplyShowStyle() override;
    void BeginEdit() override;
    void CommitValue() override { alignMask(); }
    void LayoutParts() override;
    void afterReadStep(int step, automation::PropertyBag &bag) override;
    void maskGotFocus() override;
    void maskKeyUp(int16_t &code) override;
    bool valuePassesEnterOnKeyDown() const override { return true; }
    void valueEnterPressed(int16_t &ascii) override;
    QList<QWidget *> focusOrder() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TextlistKeyPress(int16_t &ascii);
    QString textOnEntry_;
};
