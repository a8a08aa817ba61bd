#pragma once
// The code list editor: a value chosen from a list of items, each a code and
// a text, given by DownString: an optional leading "@" for free entry, items
// separated by "/", code and text joined by ":". The stored value is the
// chosen item's code, the display box shows its text. Rows of a two-column
// list are the code padded to the longest code (in the code page's bytes),
// "|" and the text; a list whose first item has no ":" shows codes only.
//
// A row is found by its whole code, ignoring case, in one-column lists too.
// A DataValue that is no code of the list stays the value: the list text box
// is emptied and the display box shows the value as given.
#include "field_editors/editors/FieldEditor.h"
#include <QStringList>

namespace forms {
class ComboBox;
}

// The code followed by blanks up to `width` bytes of the code page.
QString PadCode(const QString &code, int width);

class QEBXmlTextList : public FieldEditor {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlTextList";
    explicit QEBXmlTextList(QWidget *parent = nullptr);

    void setDataValue(const QString &v) override;
    QString MaskValue() const override;
    QString ListValue() const override;
    void setListValue(const QString &v) override;
    void setLocked(bool v) override;
    void setDownString(const QString &v) override;

    bool FreeEntry() const { return freeEntry_; }
    bool OneColumn() const { return oneColumn_; }
    int16_t CodeWidth() const { return codeWidth_; }
    bool KeyboardPick() const { return keyboardPick_; }
    const QStringList &ItemCodes() const { return itemCodes_; }
    const QStringList &ItemTexts() const { return itemTexts_; }
    bool comboLocked() const { return comboLocked_; }

    forms::TextBox *Textlist = nullptr;
    forms::ComboBox *Comblist = nullptr;

protected:
    void ApplyShowStyle() override;
    void BeginEdit() override;
    void CommitValue() override { CommitListValue(); }
    void LayoutParts() override;
    void afterReadStep(int step, automation::PropertyBag &bag) override;
    bool appearanceIs16Bit() const override { return true; }
    QList<QWidget *> focusOrder() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildDownList();
    void CommitListValue();
    QString rowOf(int item) const;
    // Selects the row of DataValue; from a DataValue let, a value that is no
    // code empties the list text box and shows the value.
    void TextlistGotFocus(bool fromLet);
    void TextlistLostFocus();
    void ComblistClick();
    void ComblistEnter();

    bool freeEntry_ = false;
    bool oneColumn_ = false;
    QStringList itemCodes_;
    QStringList itemTexts_;
    int16_t codeWidth_ = 0;
    bool keyboardPick_ = false;
    bool comboLocked_ = false;
    bool building_ = false;
    bool takingRow_ = false;
};
