/*
 * Builds the check-box variant of the field editor: a borderless picture box over the value
 * rectangle, holding one check box. The hidden TextValue holds the stored "True" or "False", and
 * the display box TextMask holds the true or false text. A user click goes through ChkBoolClick to
 * CommitValue, which rewrites the display text and raises QEBAfterDataEdited. setDataValue runs
 * that same reaction when a new value changes the box's state, while finishLoading only sets the
 * box. paintParts takes its colours from the mask fields and the caption.
 */
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Conversions.h"
#include <algorithm>

QEBXmlTextBoolBox::QEBXmlTextBoolBox(QWidget *parent) : FieldEditor(QEBBoolBox, QStringLiteral("T_BoolBox"), parent)
{
    PicBlBox = part<forms::PictureBox>(QStringLiteral("PicBlBox"), this);
    PicBlBox->setBorderStyle(0);
    ChkBool = part<forms::Control<QCheckBox>>(QStringLiteral("ChkBool"), PicBlBox);
    ChkBool->setText(QStringLiteral("可用"));
    ChkBool->setAutoFillBackground(true);
    // Paints with the colours the base constructor left in maskBack_ and boxText_; finishLoading
    // paints again once the stored colours are read.
    paintParts();
    // Only the user's clicks: a state set by code runs the reaction itself.
    connect(ChkBool, &QCheckBox::clicked, this, forms::guarded([this] { ChkBoolClick(); }));
    auto *keys = new forms::KeyAdapter(ChkBool);
    keys->KeyPress = [this](int16_t &ascii) {
        // Enter is reported as QEBKeyDown with code 13, and zeroing ascii swallows the key press
        // so the check box does not act on it.
        if (ascii == 13) {
            int16_t code = 13;
            raiseQEBKeyDown(code);
            ascii = 0;
        }
    };
    ApplyShowStyle();
}

void QEBXmlTextBoolBox::paintParts()
{
    paintBoxColors(PicBlBox, maskBack_, boxText_);
    PicBlBox->setBackColor(maskBack_);
    // The check box takes the caption's colours, not the mask's, so it blends with the caption
    // side.
    paintLockablePart(ChkBool, LabelCaption->BackColor(), LabelCaption->ForeColor());
}

void QEBXmlTextBoolBox::setAppearance(int16_t v)
{
    // Out-of-range values are pulled in, for example 2 becomes 1 and -1 becomes 0.
    chkAppearance_ = std::clamp<int16_t>(v, 0, 1);
    notify("Appearance");
}

void QEBXmlTextBoolBox::setBackColor(automation::OleColor v)
{
    // The caption is coloured before paintParts, which reads the caption's colours for the check
    // box.
    LabelCaption->setBackColor(v);
    paintParts();
    FieldEditor::setBackColor(v);
}

void QEBXmlTextBoolBox::setLockColor(automation::OleColor v)
{
    // paintParts reads maskBack_, so it is stored first.
    maskBack_ = v;
    paintMask();
    paintParts();
    notify("LockColor");
}

void QEBXmlTextBoolBox::setLocked(bool v)
{
    // BeginEdit tests TextValue's read-only flag, and setLockStyle re-applies the current lock
    // look after the change.
    TextValue->setReadOnly(v);
    ChkBool->setEnabled(!v);
    notify("Locked");
    setLockStyle(lockStyle_);
}

void QEBXmlTextBoolBox::setDataValue(const QString &v)
{
    // Example: "1" converts to true; if the box was unchecked it is checked and ChkBoolClick
    // commits and raises QEBAfterDataEdited, but if it was already checked nothing is raised.
    // TextValue then holds CStr(on), that is "True".
    if (kind_ == QEBBoolBox) {
        const bool on = vb::CBool(vb::Variant(v));
        if (ChkBool->isChecked() != on) {
            ChkBool->setChecked(on);
            ChkBoolClick();
        }
        TextValue->setText(vb::CStr(on));
    } else if (kind_ == QEBBoolSelect) {
        TextValue->setText(vb::CStr(vb::CBool(vb::Variant(v))));
    } else {
        FieldEditor::setDataValue(v);
    }
}

void QEBXmlTextBoolBox::setBoolLmtString(const QString &v)
{
    // ApplyShowStyle relabels the check box with trueText(), so the string is stored first.
    boolLmtString_ = v;
    ApplyShowStyle();
    notify("BoolLmtString");
}

void QEBXmlTextBoolBox::ChkBoolClick()
{
    if (kind_ != QEBBoolBox)
        return;
    TextValue->setText(ChkBool->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    CommitValue();
}

void QEBXmlTextBoolBox::ApplyShowStyle()
{
    if (kind_ != QEBBoolBox)
        return;
    TextValue->setVisible(false);
    TextMask->setVisible(false);
    PicBlBox->setVisible(true);
    ChkBool->setText(trueText());
}

void QEBXmlTextBoolBox::BeginEdit()
{
    if (!TextValue->isReadOnly())
        TextMask->setVisible(false);
}

void QEBXmlTextBoolBox::CommitValue()
{
    if (kind_ == QEBBoolBox) {
        const bool on = vb::CBool(vb::Variant(TextValue->text()));
        // The display box follows the stored text, so every commit rewrites it and raises
        // QEBAfterDataEdited, even for an unchanged value.
        TextMask->setText(on ? trueText() : falseText());
        TextMask->setToolTip(TextMask->text());
        raiseQEBAfterDataEdited();
    }
    // Runs for every kind, not only the check-box one.
    alignMask();
}

void QEBXmlTextBoolBox::LayoutParts()
{
    FieldEditor::LayoutParts();
    const auto &v = places_.value;
    forms::setTwipsGeometry(PicBlBox, v.left, v.top, v.width, v.height);
    // The check box sits at the frame's top-left, as wide as the value and 300 twips high.
    forms::setTwipsGeometry(ChkBool, 0, 0, v.width, 300);
}

void QEBXmlTextBoolBox::afterReadStep(int step, automation::PropertyBag &bag)
{
    if (step == 1)
        chkAppearance_ = std::clamp<int16_t>(maskAppearance_, 0, 1);
    else if (step == 11)
        ChkBool->setEnabled(!vb::CBool(bag.ReadProperty(QStringLiteral("Locked"), vb::Variant(false))));
}

void QEBXmlTextBoolBox::finishLoading()
{
    // Painted before the base loading step, with the stored colours now in place.
    paintParts();
    FieldEditor::finishLoading();
    // The check box shows the saved value when it reads as one; loading
    // raises nothing and commits nothing.
    if (kind_ == QEBBoolBox) {
        const vb::Variant saved(TextValue->text());
        bool on = false;
        // setChecked emits no clicked signal, so ChkBoolClick does not run; when the conversion
        // fails, the box keeps its state.
        if (vb::step([&] { on = vb::CBool(saved); }))
            ChkBool->setChecked(on);
    }
}

QList<QWidget *> QEBXmlTextBoolBox::focusOrder() const { return {ChkBool, TextMask, TextValue}; }
