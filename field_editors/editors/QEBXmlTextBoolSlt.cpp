/*
 * Builds the option-pair variant: a picture-box frame holding a true option and a false option,
 * each with a label to its right. Qt's auto-exclusivity is off, so this code keeps the pair
 * opposite. A user click goes through OptTrueClick or OptFalseClick, which write "True" or "False"
 * to the hidden TextValue and call CommitValue. CommitValue shows the chosen label's text in
 * TextMask and raises QEBAfterDataEdited. setDataValue and finishLoading set both options directly
 * and raise nothing. When focus enters the frame, the eventFilter passes it to the checked option.
 */
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Conversions.h"
#include <QFocusEvent>
#include <algorithm>

QEBXmlTextBoolSlt::QEBXmlTextBoolSlt(QWidget *parent) : FieldEditor(QEBBoolSelect, QStringLiteral("T_BoolSlt"), parent)
{
    PicBlSelect = part<forms::PictureBox>(QStringLiteral("PicBlSelect"), this);
    OptTrue = part<forms::OptionButton>(QStringLiteral("OptTrue"), PicBlSelect);
    LabTrue = part<forms::Label>(QStringLiteral("LabTrue"), PicBlSelect);
    OptFalse = part<forms::OptionButton>(QStringLiteral("OptFalse"), PicBlSelect);
    LabFalse = part<forms::Label>(QStringLiteral("LabFalse"), PicBlSelect);
    for (forms::OptionButton *o : {OptTrue, OptFalse}) {
        // The editor keeps the pair opposite itself.
        o->setAutoExclusive(false);
        o->setAutoFillBackground(true);
        // Each option is a 255-twip square at the frame's origin until LayoutParts moves it.
        forms::setTwipsGeometry(o, 0, 0, 255, 255);
        auto *keys = new forms::KeyAdapter(o);
        keys->KeyDown = [this](int16_t &code, int16_t) {
            // Only codes 13, 38 and 40 are forwarded as QEBKeyDown; any other key stays with the
            // option.
            if (code == 13 || code == 38 || code == 40)
                raiseQEBKeyDown(code);
        };
    }
    for (forms::Label *l : {LabTrue, LabFalse}) {
        // Labels are transparent over the frame; they have zero width until LayoutParts gives them
        // labelWidth.
        l->setBackStyle(0);
        forms::setTwipsGeometry(l, 0, 0, 0, 375);
    }
    // Default captions hold until ApplyShowStyle reads BoolLmtString, and the pair starts on the
    // true choice.
    LabTrue->setCaption(QStringLiteral("是"));
    LabFalse->setCaption(QStringLiteral("否"));
    OptTrue->setChecked(true);
    // The frame takes tab focus only so that eventFilter can hand that focus on to the checked
    // option.
    PicBlSelect->setFocusPolicy(Qt::TabFocus);
    PicBlSelect->installEventFilter(this);
    // The user's clicks only; options set by code commit nothing.
    connect(OptTrue, &QAbstractButton::clicked, this, forms::guarded([this] { OptTrueClick(); }));
    connect(OptFalse, &QAbstractButton::clicked, this, forms::guarded([this] { OptFalseClick(); }));
    paintOptions();
    ApplyShowStyle();
}

void QEBXmlTextBoolSlt::paintOptions()
{
    PicBlSelect->setBackColor(maskBack_);
    paintLockablePart(OptTrue, maskBack_, boxText_);
    paintLockablePart(OptFalse, maskBack_, boxText_);
    // The texts of a locked pair are greyed with their options.
    const automation::OleColor text =
        OptTrue->Enabled() ? kButtonText : automation::systemColorRef(automation::syscolor::GrayText);
    LabTrue->setForeColor(text);
    LabFalse->setForeColor(text);
}

int16_t QEBXmlTextBoolSlt::selectBorderStyle() const { return PicBlSelect->BorderStyle(); }

void QEBXmlTextBoolSlt::setAppearance(int16_t v)
{
    // Clamped to 0 or 1, so for example 5 becomes 1.
    picAppearance_ = std::clamp<int16_t>(v, 0, 1);
    notify("Appearance");
}

void QEBXmlTextBoolSlt::setLockColor(automation::OleColor v)
{
    // paintOptions reads maskBack_ for the frame and options, so it is stored before painting.
    maskBack_ = v;
    paintMask();
    paintOptions();
    notify("LockColor");
}

void QEBXmlTextBoolSlt::setLocked(bool v)
{
    // setLockStyle re-applies the current lock look after the change, which reaches applyLockLook
    // below.
    TextValue->setReadOnly(v);
    OptTrue->setEnabled(!v);
    OptFalse->setEnabled(!v);
    notify("Locked");
    setLockStyle(lockStyle_);
}

void QEBXmlTextBoolSlt::applyLockLook()
{
    FieldEditor::applyLockLook();
    // The frame's border follows maskBorder_, and the repaint greys or restores the labels to
    // match the options' enabled state.
    PicBlSelect->setBorderStyle(maskBorder_);
    paintOptions();
}

void QEBXmlTextBoolSlt::setDataValue(const QString &v)
{
    if (kind_ != QEBBoolSelect) {
        FieldEditor::setDataValue(v);
        return;
    }
    const bool on = vb::CBool(vb::Variant(v));
    // Both options are set explicitly because they are not auto-exclusive. Example: "False" checks
    // OptFalse, unchecks OptTrue and stores "False". No click handler runs.
    OptFalse->setChecked(!on);
    OptTrue->setChecked(on);
    TextValue->setText(vb::CStr(on));
}

void QEBXmlTextBoolSlt::setBoolLmtString(const QString &v)
{
    // Stored before ApplyShowStyle, which splits it into the label texts.
    boolLmtString_ = v;
    ApplyShowStyle();
    notify("BoolLmtString");
}

void QEBXmlTextBoolSlt::OptTrueClick()
{
    if (kind_ != QEBBoolSelect)
        return;
    // When a click leaves OptTrue unchecked, OptFalse is checked and the value becomes "False", so
    // the pair never ends with both options off.
    OptFalse->setChecked(!OptTrue->isChecked());
    TextValue->setText(OptTrue->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    CommitValue();
}

void QEBXmlTextBoolSlt::OptFalseClick()
{
    if (kind_ != QEBBoolSelect)
        return;
    // Mirrors OptTrueClick from the false side.
    OptTrue->setChecked(!OptFalse->isChecked());
    TextValue->setText(OptFalse->isChecked() ? QStringLiteral("False") : QStringLiteral("True"));
    CommitValue();
}

void QEBXmlTextBoolSlt::ApplyShowStyle()
{
    if (kind_ != QEBBoolSelect)
        return;
    TextValue->setVisible(false);
    TextMask->setVisible(false);
    PicBlSelect->setVisible(true);
    paintOptions();
    // Example: "On/Off" gives the labels "On" and "Off". "a/b/c" uses "a" and "b". "yes", or an
    // empty string, splits into one part and keeps the defaults.
    const QStringList parts = boolLmtString_.split(QLatin1Char('/'));
    LabTrue->setCaption(parts.size() < 2 ? QStringLiteral("是") : parts.at(0));
    LabFalse->setCaption(parts.size() < 2 ? QStringLiteral("否") : parts.at(1));
}

void QEBXmlTextBoolSlt::BeginEdit()
{
    if (!TextValue->isReadOnly())
        TextMask->setVisible(false);
}

void QEBXmlTextBoolSlt::CommitValue()
{
    if (kind_ == QEBBoolSelect) {
        const bool on = vb::CBool(vb::Variant(TextValue->text()));
        // The display text is the caption of the chosen side, so it follows the BoolLmtString last
        // applied.
        TextMask->setText(on ? LabTrue->Caption() : LabFalse->Caption());
        TextMask->setToolTip(TextMask->text());
        raiseQEBAfterDataEdited();
    }
    alignMask();
}

void QEBXmlTextBoolSlt::LayoutParts()
{
    FieldEditor::LayoutParts();
    const auto &v = places_.value;
    forms::setTwipsGeometry(PicBlSelect, v.left, v.top, v.width, v.height);
    // Each label sits 40 twips lower than its option and is labelWidth wide, at the positions
    // optionPlaces works out for the frame width.
    const fieldeditors::OptionPlaces o = fieldeditors::optionPlaces(v.width);
    forms::moveTwips(OptTrue, o.trueLeft, 0);
    forms::moveTwips(LabTrue, o.trueLabelLeft, 40, o.labelWidth);
    forms::moveTwips(OptFalse, o.falseLeft, 0);
    forms::moveTwips(LabFalse, o.falseLabelLeft, 40, o.labelWidth);
}

void QEBXmlTextBoolSlt::afterReadStep(int step, automation::PropertyBag &bag)
{
    if (step == 1) {
        // Read once for each of the frame and the two options.
        for (int i = 0; i < 2; ++i)
            bag.ReadProperty(QStringLiteral("Appearance"), vb::Variant(int32_t(1)));
        picAppearance_ = maskAppearance_;
    } else if (step == 11) {
        // Locked is read once for each option, defaulting to false.
        OptTrue->setEnabled(!vb::CBool(bag.ReadProperty(QStringLiteral("Locked"), vb::Variant(false))));
        OptFalse->setEnabled(!vb::CBool(bag.ReadProperty(QStringLiteral("Locked"), vb::Variant(false))));
    }
}

void QEBXmlTextBoolSlt::finishLoading()
{
    paintOptions();
    FieldEditor::finishLoading();
    // The pair shows the saved value when it reads as one, else the true
    // choice; loading raises nothing.
    bool on = true;
    // For any other kind the pair is still set, to the true choice. setChecked emits no clicked
    // signal, so nothing commits.
    if (kind_ == QEBBoolSelect)
        vb::step([&] { on = vb::CBool(vb::Variant(TextValue->text())); });
    OptTrue->setChecked(on);
    OptFalse->setChecked(!on);
}

QList<QWidget *> QEBXmlTextBoolSlt::focusOrder() const
{
    // The first entry is whichever option is checked, OptTrue when neither is.
    return {OptFalse->isChecked() ? OptFalse : OptTrue, TextMask, TextValue};
}

bool QEBXmlTextBoolSlt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PicBlSelect && event->type() == QEvent::FocusIn) {
        (OptFalse->isChecked() ? OptFalse : OptTrue)->setFocus();
        // Returning false lets the frame still handle its own FocusIn after focus has moved on.
        return false;
    }
    return FieldEditor::eventFilter(watched, event);
}
