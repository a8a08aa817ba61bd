#include "field_editors/editors/QEBXmlTextBox.h"
#include "platform/forms/TextBox.h"
#include "platform/text/CodePage.h"

QEBXmlTextBox::QEBXmlTextBox(QWidget *parent) : FieldEditor(QEBtextbox, QStringLiteral("T_TextBox"), parent)
{
    ApplyShowStyle();
}

void QEBXmlTextBox::setDataValue(const QString &v)
{
    TextValue->setText(v);
    if (kind_ == QEBtextbox)
        TextMask->setText(v);
    notify("DataValue");
}

void QEBXmlTextBox::ApplyShowStyle()
{
    if (kind_ != QEBtextbox)
        return;
    // Both boxes show; the display box lies in front until an edit starts.
    TextValue->setVisible(true);
    TextMask->setVisible(true);
    TextMask->raise();
}

void QEBXmlTextBox::BeginEdit()
{
    if (TextValue->isReadOnly())
        return;
    if (kind_ != QEBtextbox) {
        TextMask->setVisible(false);
        return;
    }
    TextValue->setVisible(true);
    hideMaskFocusing(TextValue);
    if (entryKey_ == 13 || entryKey_ == 8) {
        // The length in the code page's bytes covers the whole text.
        TextValue->setSelStart(0);
        TextValue->setSelLength(text::gbkLength(TextValue->text()));
    }
}

void QEBXmlTextBox::maskKeyPress(int16_t &ascii)
{
    const int16_t typed = ascii;
    FieldEditor::maskKeyPress(ascii);
    // The character that opened the edit is the first one typed.
    if (typed != 8 && typed != 13 && typed != 27 && (typed < 0 || typed >= 32) && !TextMask->isVisibleTo(this) &&
        TextValue->isVisibleTo(this) && !TextValue->isReadOnly())
        TextValue->insert(QString(QChar(char16_t(uint16_t(typed)))));
}

void QEBXmlTextBox::CommitValue()
{
    if (kind_ == QEBtextbox) {
        TextMask->setText(TextValue->text());
        TextValue->setSelStart(0);
        TextValue->setSelLength(0);
        TextMask->setSelStart(0);
        TextMask->setSelLength(0);
        TextMask->setToolTip(TextValue->text());
        raiseQEBAfterDataEdited();
    }
    alignMask();
}
