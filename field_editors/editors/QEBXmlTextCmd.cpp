/*
 * Builds the text-with-button variant: an entry box Textlist lies under the display box TextMask,
 * and a button sits at the value's right end. An edit hides the display box and focuses Textlist.
 * Characters typed there are reported through raiseDoKeySelect, and choices through
 * raiseDoCmdSelect, for the host to answer by setting the values. textOnEntry_ is taken when the
 * display box gets focus, so Enter reports a selection only when the entry text has changed since
 * then. CommitValue only realigns the display box.
 */
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Conversions.h"
#include <QFocusEvent>
#include <algorithm>

QEBXmlTextCmd::QEBXmlTextCmd(QWidget *parent) : FieldEditor(QEBCmdButton, QStringLiteral("T_Cmd"), parent)
{
    Textlist = part<forms::TextBox>(QStringLiteral("Textlist"), this);
    CmdBut = part<forms::CommandButton>(QStringLiteral("CmdBut"), this);
    CmdBut->setCaption(QStringLiteral("…"));
    // The button never takes focus, so tabbing moves from TextMask to Textlist to TextValue, and
    // Textlist lies below the display box until an edit starts.
    CmdBut->setFocusPolicy(Qt::NoFocus);
    Textlist->lower();
    TextMask->raise();
    setTabOrder(TextMask, Textlist);
    setTabOrder(Textlist, TextValue);
    Textlist->installEventFilter(this);
    connect(CmdBut, &QPushButton::clicked, this, forms::guarded([this] { raiseDoCmdSelect(); }));

    auto *keys = new forms::KeyAdapter(Textlist);
    keys->KeyDown = [this](int16_t &code, int16_t) {
        // Codes 38 and 40 are forwarded as QEBKeyDown only for the button kind.
        if (kind_ == QEBCmdButton && (code == 38 || code == 40))
            raiseQEBKeyDown(code);
    };
    keys->KeyPress = [this](int16_t &ascii) { TextlistKeyPress(ascii); };
    keys->KeyUp = [this](int16_t &code, int16_t) {
        // Releasing the Alt key (code 18) reports a selection and zeroes the code, so nothing else
        // handles that release.
        if (code == 18) {
            raiseDoCmdSelect();
            code = 0;
        }
    };
    ApplyShowStyle();
}

void QEBXmlTextCmd::TextlistKeyPress(int16_t &ascii)
{
    // For any other kind every character is dropped, so Textlist cannot be typed into.
    if (kind_ != QEBCmdButton) {
        ascii = 0;
        return;
    }
    // Backspace (8) edits the entry as usual and is not reported to the host.
    if (ascii == 8)
        return;
    if (ascii == 13) {
        // Example: entering the field on "abc" and editing it to "abd" reports a selection. An
        // unchanged entry does not, and QEBKeyDown 13 is raised either way.
        if (Textlist->text() != textOnEntry_)
            raiseDoCmdSelect();
        int16_t code = 13;
        raiseQEBKeyDown(code);
        ascii = 0;
        return;
    }
    const QString before = Textlist->text();
    raiseDoKeySelect(ascii);
    // A host that answered by changing the entry drops the character.
    if (Textlist->text() != before)
        ascii = 0;
}

QString QEBXmlTextCmd::ListValue() const { return Textlist->text(); }
void QEBXmlTextCmd::setListValue(const QString &v) { Textlist->setText(v); }

void QEBXmlTextCmd::setLocked(bool v)
{
    TextValue->setReadOnly(v);
    CmdBut->setEnabled(!v);
    Textlist->setReadOnly(v);
    notify("Locked");
    setLockStyle(lockStyle_);
}

void QEBXmlTextCmd::setOnGridStyle(bool v)
{
    // The caption width is kept across the caption reset and recolouring, so relayout uses the
    // same width.
    const int32_t keep = captionWidth_;
    onGrid_ = v;
    LabelCaption->setCaption(QString());
    // On a grid the caption gap is 0, otherwise 60 twips, and applyColors gets !v as its last
    // argument.
    captionGap_ = v ? 0 : 60;
    forms::applyColors(this, LabelCaption->BackColor(), LabelCaption->ForeColor(), !v);
    captionWidth_ = keep;
    relayout();
    notify("OnGridStyle");
}

void QEBXmlTextCmd::ApplyShowStyle()
{
    if (kind_ != QEBCmdButton)
        return;
    TextValue->setVisible(false);
    Textlist->setVisible(true);
    TextMask->setVisible(true);
    CmdBut->setVisible(true);
    // Only a field on a shown form can take the focus; one being loaded skips it.
    if (Textlist->isVisible())
        Textlist->setFocus();
}

void QEBXmlTextCmd::BeginEdit()
{
    if (TextValue->isReadOnly())
        return;
    // The edit opens on Textlist, not on TextValue.
    hideMaskFocusing(Textlist);
}

void QEBXmlTextCmd::maskGotFocus() { textOnEntry_ = Textlist->text(); }

void QEBXmlTextCmd::maskKeyUp(int16_t &code)
{
    if (code == 18) {
        raiseDoCmdSelect();
        code = 0;
    }
}

// Enter in the value box first runs the focus-loss handling, then reports QEBKeyDown 13 and drops
// the character.
void QEBXmlTextCmd::valueEnterPressed(int16_t &ascii)
{
    valueFocusLoss();
    int16_t code = 13;
    raiseQEBKeyDown(code);
    ascii = 0;
}

void QEBXmlTextCmd::LayoutParts()
{
    FieldEditor::LayoutParts();
    const auto &v = places_.value;
    // Example: a value width of 2000 gives Textlist 1745 twips from v.left and the 300-twip button
    // from v.left + 1700, so the button overlaps the entry's last 45 twips. Widths under 255 leave
    // Textlist zero wide.
    forms::setTwipsGeometry(Textlist, v.left, v.top, std::max(v.width - 255, 0), 300);
    forms::setTwipsGeometry(CmdBut, v.left + v.width - 300, v.top, 300, 300);
}

void QEBXmlTextCmd::afterReadStep(int step, automation::PropertyBag &bag)
{
    // The button starts disabled when the stored Locked is true.
    if (step == 11)
        CmdBut->setEnabled(!vb::CBool(bag.ReadProperty(QStringLiteral("Locked"), vb::Variant(false))));
}

QList<QWidget *> QEBXmlTextCmd::focusOrder() const { return {TextMask, Textlist, TextValue}; }

bool QEBXmlTextCmd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Textlist) {
        const auto t = event->type();
        if (t == QEvent::MouseButtonDblClick && kind_ == QEBCmdButton) {
            // A double click on the entry reports a selection, but only for the button kind.
            forms::guard([this] { raiseDoCmdSelect(); });
        } else if (t == QEvent::FocusOut) {
            // Only focus leaving the whole field realigns the display box and brings it back in
            // front of the hidden value box.
            if (leavesField(event))
                forms::guard([this] {
                    CommitValue();
                    TextMask->setVisible(true);
                    TextValue->setVisible(false);
                });
        }
        // Returning false lets Textlist still handle every event it receives.
        return false;
    }
    return FieldEditor::eventFilter(watched, event);
}
