/*
 * Implements the shared base of the field editors: a caption label next to two overlapping text
 * boxes, TextMask for display and TextValue for editing. A key, click or focus on TextMask starts
 * an edit through BeginEdit. Enter in TextValue, or focus leaving it, commits through CommitValue
 * and brings TextMask back, while closingEdit_ keeps that switch from setting itself off again.
 * Most properties live in the parts themselves (caption, texts, read-only flag) and are published
 * under one of two dispatch numberings chosen per class by ids(). Events go out first as Qt
 * signals, then as automation events whose first argument the host can answer.
 */
#include "field_editors/editors/FieldEditor.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <map>

using automation::OleColor;

// Each table gives one number per Ids member in declaration order. Both hold the same twenty
// numbers, but the shifted one moves 0x68030010 from third to nineteenth place, so every member in
// between takes a different number. Code that sends a property by number has to look it up through
// ids().
const FieldEditor::Ids FieldEditor::kFamilyIds = {
    int32_t(0x68030012), int32_t(0x68030011), int32_t(0x68030010), int32_t(0x6803000F), int32_t(0x6803000E),
    int32_t(0x6803000D), int32_t(0x6803000C), int32_t(0x6803000B), int32_t(0x6803000A), int32_t(0x68030009),
    int32_t(0x68030008), int32_t(0x68030007), int32_t(0x68030006), int32_t(0x68030005), int32_t(0x68030004),
    int32_t(0x68030003), int32_t(0x68030002), int32_t(0x68030001), int32_t(0x68030000), int32_t(0x68030013)};

const FieldEditor::Ids FieldEditor::kShiftedIds = {
    int32_t(0x68030012), int32_t(0x68030011), int32_t(0x6803000F), int32_t(0x6803000E), int32_t(0x6803000D),
    int32_t(0x6803000C), int32_t(0x6803000B), int32_t(0x6803000A), int32_t(0x68030009), int32_t(0x68030008),
    int32_t(0x68030007), int32_t(0x68030006), int32_t(0x68030005), int32_t(0x68030004), int32_t(0x68030003),
    int32_t(0x68030002), int32_t(0x68030001), int32_t(0x68030000), int32_t(0x68030010), int32_t(0x68030013)};

// Only valid colours are written, so an OleColor that toQColor cannot turn into a valid QColor
// leaves those palette roles unchanged. Back fills Base, Window and Button; fore fills Text and
// WindowText.
void paintBoxColors(QWidget *box, OleColor back, OleColor fore)
{
    QPalette p = box->palette();
    const QColor b = automation::toQColor(back);
    const QColor f = automation::toQColor(fore);
    if (b.isValid()) {
        p.setColor(QPalette::Base, b);
        p.setColor(QPalette::Window, b);
        p.setColor(QPalette::Button, b);
    }
    if (f.isValid()) {
        p.setColor(QPalette::Text, f);
        p.setColor(QPalette::WindowText, f);
    }
    box->setPalette(p);
}

// The disabled text roles are set to GrayText after the normal colours, so a disabled part shows
// grey text whatever its fore colour.
void paintLockablePart(QWidget *part, OleColor back, OleColor fore)
{
    paintBoxColors(part, back, fore);
    QPalette p = part->palette();
    const QColor grey = automation::toQColor(automation::systemColorRef(automation::syscolor::GrayText));
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, grey);
    part->setPalette(p);
}

// kind_ starts as the editor's own kind, and keyName_ as the default key name, which the label
// shows until a title is set.
FieldEditor::FieldEditor(QEBShowStyle kind, const QString &defaultKeyName, QWidget *parent)
    : QWidget(parent), ownKind_(kind), defaultKeyName_(defaultKeyName), kind_(kind), keyName_(defaultKeyName)
{
    setFocusPolicy(Qt::NoFocus);
    LabelCaption = part<forms::Label>(QStringLiteral("LabelCaption"), this);
    LabelCaption->setMouseTracking(true);
    LabelCaption->setBackColor(kButtonFace);
    LabelCaption->setForeColor(kButtonText);
    LabelCaption->setCaption(keyName_);
    TextValue = part<forms::TextBox>(QStringLiteral("TextValue"), this);
    TextMask = part<forms::TextBox>(QStringLiteral("TextMask"), this);
    // The display box shows; what is typed goes to the edit box.
    TextMask->setReadOnly(true);
    paintBoxColors(TextValue, valueBack_, boxText_);
    paintMask();
    // The filter lets eventFilter see focus and mouse events on both boxes without subclassing
    // them.
    for (QWidget *box : {static_cast<QWidget *>(TextMask), static_cast<QWidget *>(TextValue)})
        box->installEventFilter(this);

    maskKeys_ = new forms::KeyAdapter(TextMask);
    // Only Up (38), Down (40) and, when maskPassesEnter allows it, Enter (13) are raised to the
    // host as QEBKeyDown; other keys stay local.
    maskKeys_->KeyDown = [this](int16_t &code, int16_t) {
        if (code == 38 || code == 40 || (code == 13 && maskPassesEnter()))
            raiseQEBKeyDown(code);
    };
    maskKeys_->KeyPress = [this](int16_t &ascii) { maskKeyPress(ascii); };
    maskKeys_->KeyUp = [this](int16_t &code, int16_t) { maskKeyUp(code); };
    valueKeys_ = new forms::KeyAdapter(TextValue);
    valueKeys_->KeyDown = [this](int16_t &code, int16_t) {
        if (code == 38 || code == 40 || (code == 13 && valuePassesEnterOnKeyDown()))
            raiseQEBKeyDown(code);
    };
    // Only Enter (ascii 13) is handled here: it is swallowed and ends the edit the same way
    // leaving the box does.
    valueKeys_->KeyPress = [this](int16_t &ascii) {
        if (ascii == 13)
            valueEnterPressed(ascii);
    };

    // Label mouse events run guarded and are raised as the editor's own MouseDown and MouseMove.
    connect(LabelCaption, &forms::Label::MouseDown, this,
            forms::guarded([this](int16_t b, int16_t s, float x, float y) { labelMouse(kEventMouseDown, b, s, x, y); }));
    connect(LabelCaption, &forms::Label::MouseMove, this,
            forms::guarded([this](int16_t b, int16_t s, float x, float y) { labelMouse(kEventMouseMove, b, s, x, y); }));

    setBackgroundOpaque(true);
    forms::setTwipsGeometry(this, 0, 0, 3600, 360);
}

FieldEditor::~FieldEditor()
{
    // Nothing the editor's going sets off reaches the host.
    forms::beginTeardown(this);
}

// Tables are keyed by the runtime class name, so the first instance of each class builds the table
// and later ones share it. ids() must therefore return the same table for every instance of a
// class, and the shifted test compares addresses, so it must return kShiftedIds itself.
const automation::TypeInfo &FieldEditor::typeInfo() const
{
    // One table per kind and numbering; the kinds differ only in their type
    // name and, for the yes/no editor, in the numbers and ForeColor's place.
    static std::map<QString, automation::TypeInfo> tables;
    const QString name = QString::fromLatin1(metaObject()->className());
    auto it = tables.find(name);
    if (it != tables.end())
        return it->second;
    using T = FieldEditor;
    using automation::coerce::toBoolean;
    using automation::coerce::toInteger;
    using automation::coerce::toLong;
    using automation::coerce::toString;
    const Ids &id = ids();
    const bool shifted = &id == &kShiftedIds;
    automation::TypeInfoBuilder<T> b(name);
    const auto color = [&](const char *n, int32_t dispId, OleColor (T::*get)() const, void (T::*set)(OleColor)) {
        b.property(
            QString::fromLatin1(n), dispId, [get](T &t) { return vb::Variant(int32_t((t.*get)())); },
            [set](T &t, const vb::Variant &v) { (t.*set)(OleColor(toLong(v))); });
    };
    color("BackColor", id.BackColor, &T::BackColor, &T::setBackColor);
    color("LockColor", id.LockColor, &T::LockColor, &T::setLockColor);
    // In the shifted numbering ForeColor is registered right after LockColor, otherwise just
    // before Appearance. Its number comes from the table either way; only the registration order
    // differs.
    if (shifted)
        color("ForeColor", id.ForeColor, &T::ForeColor, &T::setForeColor);
    b.property(QStringLiteral("IsNotNull"), id.IsNotNull, &T::IsNotNull, &T::setIsNotNull)
        .property(QStringLiteral("LockStyle"), id.LockStyle, &T::LockStyle, &T::setLockStyle)
        .property(QStringLiteral("Locked"), id.Locked, &T::Locked, &T::setLocked)
        .property(QStringLiteral("DataValue"), id.DataValue, &T::DataValue, &T::setDataValue)
        .property(QStringLiteral("QEBToolTipText"), id.QEBToolTipText, &T::QEBToolTipText, &T::setQEBToolTipText)
        .property(QStringLiteral("ListValue"), id.ListValue, &T::ListValue, &T::setListValue)
        .property(QStringLiteral("KeyName"), id.KeyName, &T::KeyName, &T::setKeyName)
        .property(QStringLiteral("MaskValue"), id.MaskValue, &T::MaskValue, &T::setMaskValue)
        .property(QStringLiteral("ShowStyle"), id.ShowStyle, &T::ShowStyle, &T::setShowStyle)
        .property(QStringLiteral("LocationRow"), id.LocationRow, &T::LocationRow, &T::setLocationRow)
        .property(QStringLiteral("LocationCol"), id.LocationCol, &T::LocationCol, &T::setLocationCol)
        .property(QStringLiteral("DownString"), id.DownString, &T::DownString, &T::setDownString)
        .property(QStringLiteral("BoolLmtString"), id.BoolLmtString, &T::BoolLmtString, &T::setBoolLmtString)
        .property(QStringLiteral("OnGridStyle"), id.OnGridStyle, &T::OnGridStyle, &T::setOnGridStyle)
        .property(QStringLiteral("TitleCaption"), id.TitleCaption, &T::TitleCaption, &T::setTitleCaption)
        .property(QStringLiteral("CaptionWidth"), id.CaptionWidth, &T::CaptionWidth, &T::setCaptionWidth);
    if (!shifted)
        color("ForeColor", id.ForeColor, &T::ForeColor, &T::setForeColor);
    b.property(QStringLiteral("Appearance"), id.Appearance, &T::Appearance, &T::setAppearance)
        .event(QStringLiteral("QEBKeyDown"), kEventQEBKeyDown)
        .event(QStringLiteral("QEBAfterDataEdited"), kEventQEBAfterDataEdited)
        .event(QStringLiteral("DoCmdSelect"), kEventDoCmdSelect)
        .event(QStringLiteral("DoKeySelect"), kEventDoKeySelect)
        .event(QStringLiteral("MouseMove"), kEventMouseMove)
        .event(QStringLiteral("MouseDown"), kEventMouseDown);
    return tables.emplace(name, b.build()).first->second;
}

// ---- colours, caption and lock look ------------------------------------------

OleColor FieldEditor::BackColor() const { return LabelCaption->BackColor(); }

// The editor itself is painted with the label's colours, and opaque decides whether its background
// is filled.
void FieldEditor::setBackgroundOpaque(bool opaque)
{
    forms::applyColors(this, LabelCaption->BackColor(), LabelCaption->ForeColor(), opaque);
}

// The colour is stored only in the label, which is what BackColor reads; transparentBackground
// decides whether it fills the editor.
void FieldEditor::setBackColor(OleColor v)
{
    LabelCaption->setBackColor(v);
    setBackgroundOpaque(!transparentBackground());
    notify("BackColor");
}

void FieldEditor::setLockColor(OleColor v)
{
    maskBack_ = v;
    paintMask();
    notify("LockColor");
}

void FieldEditor::paintMask() { paintBoxColors(TextMask, maskBack_, boxText_); }

void FieldEditor::setIsNotNull(bool v)
{
    isNotNull_ = v;
    const QString c = LabelCaption->Caption();
    // At most one trailing star is added or removed, so repeating a call changes nothing; with v
    // true, "Name*" stays "Name*".
    if (v && !c.endsWith(QLatin1Char('*')))
        LabelCaption->setCaption(c + QLatin1Char('*'));
    else if (!v && c.endsWith(QLatin1Char('*')))
        LabelCaption->setCaption(c.left(c.size() - 1));
    notify("IsNotNull");
}

// One trailing star is stripped, so "Name*" gives "Name" and "Name**" gives "Name*".
QString FieldEditor::TitleCaption() const
{
    const QString c = LabelCaption->Caption();
    return c.endsWith(QLatin1Char('*')) ? c.left(c.size() - 1) : c;
}

void FieldEditor::setTitleCaption(const QString &v)
{
    // The title is used as given, so a title that already ends in a star gets a second one when
    // IsNotNull is set.
    LabelCaption->setCaption(isNotNull_ ? v + QLatin1Char('*') : v);
}

// Only 0 and 1 are accepted; any other value throws kInvalidPropertyValue before maskBorder_ or
// the frame changes.
void FieldEditor::setMaskBorder(int16_t v)
{
    if (v != 0 && v != 1)
        throw vb::Error(forms::kInvalidPropertyValue);
    maskBorder_ = v;
    TextMask->setFrame(v == 1);
}

// The look follows TextValue's read-only flag. When locked, QEBNone gives no frame and QEB3D a
// frame; any other style maps to -1, which setMaskBorder rejects by throwing, leaving maskBack_ as
// it was. When editable, the frame is on and the display box turns kLightYellow.
void FieldEditor::applyLockLook()
{
    if (TextValue->isReadOnly()) {
        setMaskBorder(int16_t(lockStyle_ == QEBNone ? 0 : lockStyle_ == QEB3D ? 1 : -1));
        maskBack_ = kButtonFace;
    } else {
        setMaskBorder(1);
        maskBack_ = kLightYellow;
    }
    paintMask();
}

void FieldEditor::setLockStyle(int32_t v)
{
    lockStyle_ = v;
    applyLockLook();
    notify("LockStyle");
}

// The lock state is TextValue's read-only flag, so there is no separate member to keep in step.
bool FieldEditor::Locked() const { return TextValue->isReadOnly(); }

void FieldEditor::setLocked(bool v)
{
    TextValue->setReadOnly(v);
    notify("Locked");
    // The lock style is re-applied so the display box's frame and colour follow the new state.
    setLockStyle(lockStyle_);
}

OleColor FieldEditor::ForeColor() const { return LabelCaption->ForeColor(); }

void FieldEditor::setForeColor(OleColor v)
{
    LabelCaption->setForeColor(v);
    notify("ForeColor");
}

// The value is stored clamped, so 5 is kept as 1 and -3 as 0.
void FieldEditor::setAppearance(int16_t v)
{
    maskAppearance_ = std::clamp<int16_t>(v, 0, 1);
    notify("Appearance");
}

// ---- values --------------------------------------------------------------------

QString FieldEditor::DataValue() const { return TextValue->text(); }

void FieldEditor::setDataValue(const QString &v)
{
    TextValue->setText(v);
    notify("DataValue");
}

QString FieldEditor::QEBToolTipText() const { return TextMask->toolTip(); }
void FieldEditor::setQEBToolTipText(const QString &v) { TextMask->setToolTip(v); }

void FieldEditor::setKeyName(const QString &v)
{
    keyName_ = v;
    notify("KeyName");
}

QString FieldEditor::MaskValue() const { return TextMask->text(); }
void FieldEditor::setMaskValue(const QString &v) { TextMask->setText(v); }

// The requested kind is ignored: kind_ is reset to the editor's own kind and ApplyShowStyle runs.
// A caller can make an editor re-apply its style but can never turn it into another kind.
void FieldEditor::setShowStyle(int32_t v)
{
    (void)v;
    kind_ = ownKind_;
    ApplyShowStyle();
}

void FieldEditor::setLocationRow(int32_t v)
{
    locationRow_ = v;
    notify("LocationRow");
}

void FieldEditor::setLocationCol(int32_t v)
{
    locationCol_ = v;
    notify("LocationCol");
}

void FieldEditor::setDownString(const QString &v)
{
    downString_ = v;
    notify("DownString");
}

void FieldEditor::setBoolLmtString(const QString &v)
{
    boolLmtString_ = v;
    notify("BoolLmtString");
}

// With BoolLmtString "A/B" the texts are A and B, and with "A/B/C" the extra part is ignored. With
// fewer than two parts the built-in pair is used.
QString FieldEditor::trueText() const
{
    const QStringList parts = boolLmtString_.split(QLatin1Char('/'));
    return parts.size() < 2 ? QStringLiteral("是") : parts.at(0);
}

QString FieldEditor::falseText() const
{
    const QStringList parts = boolLmtString_.split(QLatin1Char('/'));
    return parts.size() < 2 ? QStringLiteral("否") : parts.at(1);
}

int16_t FieldEditor::maskAlignment() const { return TextMask->Alignment(); }

// Text is right-aligned (1) only when it is non-empty and vb::IsNumeric accepts it, such as
// "12.5"; anything else is left-aligned (0).
void FieldEditor::alignMask()
{
    const QString t = TextMask->text();
    TextMask->setAlignment(!t.isEmpty() && vb::IsNumeric(vb::Variant(t)) ? 1 : 0);
}

// ---- caption width, on-grid style and layout -------------------------------------

void FieldEditor::setOnGridStyle(bool v)
{
    // Changing the grid style clears the caption width and caption text. The gap is then 0 on a
    // grid and 60 twips otherwise, and the background is filled only off the grid.
    captionWidth_ = 0;
    onGrid_ = v;
    LabelCaption->setCaption(QString());
    captionGap_ = v ? 0 : 60;
    setBackgroundOpaque(!v);
    relayout();
    notify("OnGridStyle");
}

int16_t FieldEditor::CaptionWidth() const { return fieldeditors::saturate16(captionWidth_); }

// A negative width throws kInvalidPropertyValue before the label is resized or the parts are laid
// out.
void FieldEditor::setCaptionWidth(int16_t v)
{
    captionWidth_ = v;
    if (v < 0)
        throw vb::Error(forms::kInvalidPropertyValue);
    forms::setTwipsWidth(LabelCaption, v);
    notify("Captionwidth");
    relayout();
}

void FieldEditor::relayout()
{
    // fieldPlaces works out the caption and value rectangles from the editor's twips size, caption
    // width and gap, and the value width is kept in valueWidth_.
    places_ = fieldeditors::fieldPlaces(forms::twipsWidth(this), forms::twipsHeight(this), captionWidth_, captionGap_);
    valueWidth_ = places_.valueWidth;
    LayoutParts();
}

void FieldEditor::LayoutParts()
{
    const auto &c = places_.caption;
    const auto &v = places_.value;
    forms::setTwipsGeometry(LabelCaption, c.left, c.top, c.width, c.height);
    forms::setTwipsGeometry(TextValue, v.left, v.top, v.width, v.height);
    // TextValue and TextMask share one rectangle, so they overlap and only one is meant to show at
    // a time.
    forms::setTwipsGeometry(TextMask, v.left, v.top, v.width, v.height);
}

void FieldEditor::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    forms::guard([this] { relayout(); });
}

// ---- editing ---------------------------------------------------------------------

void FieldEditor::maskKeyPress(int16_t &ascii)
{
    // entryKey_ keeps the key that started the edit (mouse and focus starts use 13 instead), and
    // ascii 0 swallows the key so the display box never sees it.
    entryKey_ = ascii;
    ascii = 0;
    BeginEdit();
}

void FieldEditor::valueEnterPressed(int16_t &ascii)
{
    ascii = 0;
    valueFocusLoss();
}

// When the edit box held the focus, focus moves to the display box before the edit box hides, so
// it never passes out of the field in between.
void FieldEditor::showMaskHideValue()
{
    const bool hadFocus = valueKeys_->controlHasFocus();
    TextMask->setVisible(true);
    if (hadFocus && TextMask->isVisibleTo(this))
        TextMask->setFocus();
    TextValue->setVisible(false);
}

void FieldEditor::hideMaskFocusing(QWidget *part)
{
    // The part that edits takes the focus while the display box still shows:
    // a hidden box that held the focus would pass it to the next control of
    // the form first, and the host would see the field lose the focus and
    // another field get it on the way.
    if (part && part->isVisibleTo(this))
        part->setFocus();
    TextMask->setVisible(false);
}

void FieldEditor::valueFocusLoss()
{
    // closingEdit_ stays true through CommitValue and the box switch, so eventFilter ignores the
    // focus-out and focus-in those cause. The Reset destructor clears it even if CommitValue
    // throws.
    closingEdit_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{closingEdit_};
    CommitValue();
    showMaskHideValue();
}

// The display box comes first: SetFocus focuses the first box that is visible, enabled and accepts
// focus.
QList<QWidget *> FieldEditor::focusOrder() const { return {TextMask, TextValue}; }

void FieldEditor::SetFocus()
{
    for (QWidget *w : focusOrder())
        if (w && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            return;
        }
}

// The editor itself has NoFocus; any focus it does receive is passed on to a box.
void FieldEditor::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    forms::guard([this] { SetFocus(); });
}

// Focus changes from window activation, from a popup, or during teardown are not treated as moving
// into or out of the field.
bool FieldEditor::leavesField(const QEvent *event) const
{
    const Qt::FocusReason r = static_cast<const QFocusEvent *>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && !forms::tearingDown(this);
}

bool FieldEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TextMask) {
        if (event->type() == QEvent::FocusIn) {
            if (leavesField(event))
                forms::guard([this] {
                    maskGotFocus();
                    // A focus-in that arrives while an edit is closing comes from
                    // showMaskHideValue and must not start a new edit.
                    if (editStartsOnMaskFocus() && !closingEdit_) {
                        entryKey_ = 13;
                        BeginEdit();
                    }
                });
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *m = static_cast<QMouseEvent *>(event);
            // Only a left-button release inside the display box starts an edit, with entryKey_ 13
            // as if Enter had been pressed.
            if (m->button() == Qt::LeftButton && TextMask->rect().contains(m->position().toPoint()))
                forms::guard([this] {
                    entryKey_ = 13;
                    BeginEdit();
                });
        }
    } else if (watched == TextValue && event->type() == QEvent::FocusOut) {
        // Losing focus from the edit box commits, unless the commit path itself moved the focus.
        if (!closingEdit_ && leavesField(event))
            forms::guard([this] { valueFocusLoss(); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---- events ----------------------------------------------------------------------

void FieldEditor::raiseQEBKeyDown(int16_t &code)
{
    // The Qt signal goes out before the automation event, so a Qt receiver that changes code
    // alters what the host gets. The host's args[0] then replaces code: 40 answered with 0 leaves
    // code at 0.
    emit QEBKeyDown(code);
    automation::Args args{vb::Variant(code)};
    raiseEvent(kEventQEBKeyDown, args);
    code = automation::coerce::toInteger(args[0]);
}

void FieldEditor::raiseQEBAfterDataEdited()
{
    emit QEBAfterDataEdited();
    raiseEvent(kEventQEBAfterDataEdited);
}

void FieldEditor::raiseDoCmdSelect()
{
    emit DoCmdSelect();
    raiseEvent(kEventDoCmdSelect);
}

void FieldEditor::raiseDoKeySelect(int16_t &ascii)
{
    emit DoKeySelect(ascii);
    automation::Args args{vb::Variant(ascii)};
    raiseEvent(kEventDoKeySelect, args);
    ascii = automation::coerce::toInteger(args[0]);
}

void FieldEditor::labelMouse(int32_t id, int16_t b, int16_t s, float x, float y)
{
    if (id == kEventMouseDown)
        emit MouseDown(b, s, x, y);
    else
        emit MouseMove(b, s, x, y);
    // Mouse arguments go to the host by value, and nothing written back is used.
    automation::Args args{vb::Variant(b), vb::Variant(s), vb::Variant(x), vb::Variant(y)};
    raiseEvent(id, args);
}

// ---- property bag ----------------------------------------------------------------

void FieldEditor::InitProperties() {}

// Reads run in a fixed order, and afterReadStep is called after each with a running step number
// from 1 to 19, so inserting a read changes which values each step has seen.
void FieldEditor::ReadProperties(automation::PropertyBag &bag)
{
    const auto str = [&](const char *key, const vb::Variant &def) {
        return vb::CStr(bag.ReadProperty(QString::fromLatin1(key), def));
    };
    const auto lng = [&](const char *key, const vb::Variant &def) {
        return vb::CLng(bag.ReadProperty(QString::fromLatin1(key), def));
    };
    const auto boo = [&](const char *key, const vb::Variant &def) {
        return vb::CBool(bag.ReadProperty(QString::fromLatin1(key), def));
    };
    maskAppearance_ = std::clamp<int16_t>(int16_t(lng("Appearance", vb::Variant(int32_t(1)))), 0, 1);
    afterReadStep(1, bag);
    locationCol_ = lng("LocationCol", vb::Variant(int32_t(0)));
    afterReadStep(2, bag);
    locationRow_ = lng("LocationRow", vb::Variant(int32_t(0)));
    afterReadStep(3, bag);
    // DataValue is read again at step 8, and that read replaces this text.
    TextValue->setText(str("DataValue", vb::Variant(int32_t(0))));
    afterReadStep(4, bag);
    // Keyname is read before the title because an absent title defaults to the key name.
    keyName_ = str("Keyname", vb::Variant(defaultKeyName_));
    afterReadStep(5, bag);
    isNotNull_ = boo("IsNotNull", vb::Variant(QStringLiteral("False")));
    afterReadStep(6, bag);
    // The title key is spelt TilteCaption in both ReadProperties and WriteProperties, so editor
    // captions round-trip under that name.
    const QString title = str("TilteCaption", vb::Variant(keyName_));
    LabelCaption->setCaption(isNotNull_ ? title + QLatin1Char('*') : title);
    afterReadStep(7, bag);
    TextValue->setText(str("DataValue", vb::Variant(QString())));
    afterReadStep(8, bag);
    TextMask->setText(str("MaskValue", vb::Variant(QString())));
    afterReadStep(9, bag);
    TextValue->setReadOnly(boo("Locked", vb::Variant(false)));
    afterReadStep(10, bag);
    onGrid_ = boo("OnGridStyle", vb::Variant(false));
    afterReadStep(11, bag);
    LabelCaption->setBackColor(OleColor(lng("BackColor", vb::Variant(int32_t(kButtonFace)))));
    afterReadStep(12, bag);
    // paintMask runs at once so the display box shows the loaded LockColor.
    maskBack_ = OleColor(lng("LockColor", vb::Variant(int32_t(kLightYellow))));
    paintMask();
    afterReadStep(13, bag);
    captionWidth_ = lng("Captionwidth", vb::Variant(int32_t(1000)));
    afterReadStep(14, bag);
    kind_ = lng("ShowStyle", vb::Variant(int32_t(ownKind_)));
    afterReadStep(15, bag);
    downString_ = str("DownString", vb::Variant(QString()));
    afterReadStep(16, bag);
    boolLmtString_ = str("BoolLmtString", vb::Variant(QString()));
    afterReadStep(17, bag);
    // An absent LockStyle defaults to the string "1", which CLng turns into 1.
    lockStyle_ = lng("LockStyle", vb::Variant(QStringLiteral("1")));
    afterReadStep(18, bag);
    LabelCaption->setForeColor(OleColor(lng("ForeColor", vb::Variant(int32_t(kButtonText)))));
    afterReadStep(19, bag);
    // finishLoading applies the loaded state in order: background fill, show style, gap, then
    // layout.
    finishLoading();
}

void FieldEditor::finishLoading()
{
    setBackgroundOpaque(!onGrid_);
    ApplyShowStyle();
    captionGap_ = onGrid_ ? 0 : 60;
    relayout();
}

// TextValue's text is written under both Text and DataValue, and Locked comes from its read-only
// flag.
void FieldEditor::WriteProperties(automation::PropertyBag &bag)
{
    const auto w = [&](const char *key, const vb::Variant &v, const vb::Variant &def) {
        bag.WriteProperty(QString::fromLatin1(key), v, def);
    };
    const int16_t appearance = Appearance();
    // appearanceIs16Bit chooses whether Appearance is saved as a 16-bit or 32-bit Variant, with a
    // default of 1 of the same width.
    if (appearanceIs16Bit())
        w("Appearance", vb::Variant(appearance), vb::Variant(int16_t(1)));
    else
        w("Appearance", vb::Variant(int32_t(appearance)), vb::Variant(int32_t(1)));
    w("TilteCaption", vb::Variant(TitleCaption()), vb::Variant(keyName_));
    w("Text", vb::Variant(TextValue->text()), vb::Variant(QStringLiteral("TextValue")));
    w("Locked", vb::Variant(TextValue->isReadOnly()), vb::Variant(false));
    w("BackColor", vb::Variant(int32_t(BackColor())), vb::Variant(int32_t(kButtonFace)));
    w("LockColor", vb::Variant(int32_t(maskBack_)), vb::Variant(int32_t(kLightYellow)));
    w("Keyname", vb::Variant(keyName_), vb::Variant(defaultKeyName_));
    w("ShowStyle", vb::Variant(kind_), vb::Variant(int32_t(ownKind_)));
    w("DownString", vb::Variant(downString_), vb::Variant(QString()));
    w("BoolLmtString", vb::Variant(boolLmtString_), vb::Variant(QString()));
    w("Captionwidth", vb::Variant(captionWidth_), vb::Variant(QStringLiteral("CondefCaptionwidth")));
    w("OnGridStyle", vb::Variant(onGrid_), vb::Variant(false));
    w("LocationRow", vb::Variant(locationRow_), vb::Variant(int32_t(0)));
    w("LocationCol", vb::Variant(locationCol_), vb::Variant(int32_t(0)));
    w("DataValue", vb::Variant(TextValue->text()), vb::Variant(QString()));
    w("MaskValue", vb::Variant(TextMask->text()), vb::Variant(QString()));
    w("LockStyle", vb::Variant(lockStyle_), vb::Variant(QStringLiteral("1")));
    w("IsNotNull", vb::Variant(isNotNull_), vb::Variant(QStringLiteral("False")));
    w("ForeColor", vb::Variant(int32_t(ForeColor())), vb::Variant(int32_t(kButtonText)));
}
