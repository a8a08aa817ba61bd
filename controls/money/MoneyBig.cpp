/*
 * Shows a currency amount twice, beside a caption label: in a locked box as a "¤" prefix, a
 * negative marker and the capital text from AmountToCapital, and in an editable, right-aligned
 * numeric box in the regional currency format. value_ is set by setValue, ReadProperties or a
 * committed entry in the numeric box; Refresh then rewrites both boxes and the text colour, and
 * paintColors applies the colours. Layout places the label, sizes the boxes from the label's width
 * and then resizes the control to fit, guarded against re-entry and deferred while a resize is
 * under way. Mouse and key events of the boxes pass through eventFilter and are raised both as Qt
 * signals and as host events, and properties go to and from a property bag.
 */
#include "controls/money/MoneyBig.h"
#include "controls/money/capital/AmountToCapital.h"
#include "controls/money/MoneyBigLayout.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Label.h"
#include "platform/forms/Mouse.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using automation::coerce::from;
using automation::FontRef;
using automation::OleColor;
using automation::PictureRef;

// Refresh sets the text colour to red for a negative amount and black otherwise.
constexpr OleColor kRed = 0x000000FF;
constexpr OleColor kBlack = 0x00000000;
// Each default is passed to both the read and the write of its key, so the two stay in step.
constexpr OleColor kDefaultBack = OleColor(0x8000000F);
constexpr OleColor kDefaultTextBack = OleColor(0x80000005);
const QString kDefaultCaption = QStringLiteral("大写");
// An empty object reference, the default of MouseIcon.
const vb::Variant kNothing{vb::ObjectRef()};

// A picture object without a handle counts as no picture and is written as nothing.
bool hasPicture(const PictureRef &p) { return p && p->Handle() != 0; }
vb::Variant pictureValue(const PictureRef &p) { return hasPicture(p) ? from(p) : kNothing; }

// The amount as the regional currency format shows it ("￥1,234.50").
QString currencyText(vb::Currency v) { return vb::Format(vb::Variant(v), QStringLiteral("Currency")); }

// A text box's colours live in the palette's base and text roles.
void paintBox(QWidget *box, OleColor back, OleColor fore)
{
    // Only valid colours are applied; when toQColor gives an invalid colour the palette role keeps
    // its old value.
    QPalette p = box->palette();
    const QColor b = automation::toQColor(back);
    const QColor f = automation::toQColor(fore);
    if (b.isValid())
        p.setColor(QPalette::Base, b);
    if (f.isValid())
        p.setColor(QPalette::Text, f);
    box->setPalette(p);
}

// A part of the control, made without a parent so that it joins no form's
// control order: it belongs to the box, not to the host form.
template <class C>
C *part(const QString &name, QWidget *owner)
{
    auto *c = new C(name);
    // Parenting after construction still makes the box the Qt parent, so the part is deleted with
    // the control.
    c->setParent(owner);
    return c;
}

// Whole twips from a position worked out in single precision.
int32_t twips(float v) { return vb::CLng(double(v)); }

// The font object of a part (label or text box), made when it has none.
FontRef fontOf(QWidget *part)
{
    // parts() holds only a label and two text boxes, so one of the two casts succeeds.
    auto *l = qobject_cast<forms::Label *>(part);
    auto *t = qobject_cast<forms::TextBox *>(part);
    FontRef f = l ? l->Font() : t->Font();
    // A part without a font gets a fresh default font, stored back so later reads find the same
    // object.
    if (!f) {
        f = std::make_shared<automation::Font>();
        l ? l->setFont(f) : t->setFont(f);
    }
    return f;
}

void setFontOf(QWidget *part, const FontRef &f)
{
    if (auto *l = qobject_cast<forms::Label *>(part))
        l->setFont(f);
    else
        qobject_cast<forms::TextBox *>(part)->setFont(f);
}

// Changes a part's font object and shows the change.
void changeFont(QWidget *part, const std::function<void(automation::Font &)> &change)
{
    // The change is made on the part's own font object, which is then handed back through its
    // setter.
    FontRef f = fontOf(part);
    change(*f);
    setFontOf(part, f);
}

// A font has a size and a name: 0 or an empty name (what a bag without the
// keys gives) is refused.
double checkedFontSize(float v)
{
    // Written as !(v > 0) so that NaN is refused too, since every comparison with NaN is false;
    // for example 0 and 2160.5 are refused, 2160 is accepted.
    if (!(v > 0) || v > 2160)
        throw vb::Error(forms::kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    return v;
}

QString checkedFontName(const QString &v)
{
    // A name of only spaces counts as empty.
    if (v.trimmed().isEmpty())
        throw vb::Error(forms::kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    return v;
}

bool isKeptCharacter(int16_t code)
{
    // Anything else, such as "-", is swallowed by numberBoxKeyPress.
    return (code >= '0' && code <= '9') || code == forms::vbKeyBack || code == '.' || code == ',';
}

}  // namespace

MoneyBig::MoneyBig(QWidget *parent) : QWidget(parent)
{
    // The background is filled from the palette that paintColors sets.
    setAutoFillBackground(true);
    // Mouse tracking lets MouseMove fire without a button held; the parts get the same below.
    setMouseTracking(true);

    BigLab = part<forms::Label>(QStringLiteral("BigLab"), this);
    BigLab->setAutoSize(true);
    // AutoSize makes the label's width follow its caption, which Layout reads to place the boxes;
    // Layout then moves the label to (0, 15).
    forms::setTwipsGeometry(BigLab, 0, 30, 360, 180);
    // Each part gets its own font object; setFont and ReadProperties hand each part a clone for
    // the same reason, so most single font setters change only the label.
    BigLab->setFont(std::make_shared<automation::Font>());
    BigLab->setCaption(kDefaultCaption);
    BigLab->setMouseTracking(true);

    BigTxt = part<forms::TextBox>(QStringLiteral("BigTxt"), this);
    // The capital box is display only; Locked applies to the numeric box alone.
    BigTxt->setLocked(true);
    forms::setTwipsGeometry(BigTxt, 390, 0, 255, 255);
    BigTxt->setFont(std::make_shared<automation::Font>());

    SmlTxt = part<forms::TextBox>(QStringLiteral("SmlTxt"), this);
    SmlTxt->setAlignment(forms::vbRightJustify);
    forms::setTwipsGeometry(SmlTxt, 720, 0, 285, 255);
    SmlTxt->setFont(std::make_shared<automation::Font>());

    // Tab order as the parts' tab indices: label, capital box, numeric box.
    setTabOrder(BigTxt, SmlTxt);
    // The filter sees the boxes' mouse and key events before the boxes do, and can swallow key
    // presses of the numeric box.
    for (QWidget *box : {static_cast<QWidget *>(BigTxt), static_cast<QWidget *>(SmlTxt)}) {
        box->setMouseTracking(true);
        box->installEventFilter(this);
    }

    // Refresh rewrites the capital box on every new amount, so Change follows the amount, not the
    // typing in the numeric box.
    connect(BigTxt, &QLineEdit::textChanged, this, forms::guarded([this] {
                emit Change();
                raiseEvent(kEventChange);
            }));
    // Only the user's edits count; text set by code does not.
    connect(SmlTxt, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    // Builds one handler per event id; each raises the matching signal and the host event with the
    // label's own arguments, and the default branch covers MouseUp.
    const auto label = [this](int32_t id) {
        return forms::guarded([this, id](int16_t b, int16_t s, float x, float y) {
            automation::Args args{vb::Variant(b), vb::Variant(s), vb::Variant(x), vb::Variant(y)};
            switch (id) {
            case kEventMouseDown: emit MouseDown(b, s, x, y); break;
            case kEventMouseMove: emit MouseMove(b, s, x, y); break;
            default: emit MouseUp(b, s, x, y); break;
            }
            raiseEvent(id, args);
        });
    };
    connect(BigLab, &forms::Label::MouseDown, this, label(kEventMouseDown));
    connect(BigLab, &forms::Label::MouseMove, this, label(kEventMouseMove));
    connect(BigLab, &forms::Label::MouseUp, this, label(kEventMouseUp));

    // The starting size; Layout adjusts it once shown or resized.
    forms::setTwipsGeometry(this, 0, 0, 1140, 285);
    paintColors();
}

// Marks the control as going away, so the numeric box losing focus during destruction commits
// nothing.
MoneyBig::~MoneyBig() { forms::beginTeardown(this); }

// The label comes first; labelFont and the Font getters read it.
std::array<QWidget *, 3> MoneyBig::parts() const { return {BigLab, BigTxt, SmlTxt}; }

const automation::TypeInfo &MoneyBig::typeInfo() const
{
    // Built once on first use; each entry maps a name to its dispatch id. Text has no setter, so
    // it is read only, and Enabled and Value convert the incoming variant with toBoolean and CCur.
    static const automation::TypeInfo info = [] {
        using T = MoneyBig;
        using automation::coerce::toBoolean;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        b.property(QStringLiteral("MousePointer"), kMousePointer, &T::MousePointer, &T::setMousePointer)
            .objectProperty(QStringLiteral("MouseIcon"), kMouseIcon, &T::MouseIcon, &T::setMouseIcon)
            .property(QStringLiteral("Text"), kText, &T::Text)
            .property(
                QStringLiteral("Enabled"), kEnabled, [](T &t) { return vb::Variant(t.Enabled()); },
                [](T &t, const vb::Variant &v) { t.setEnabled(toBoolean(v)); })
            .property(QStringLiteral("FontUnderline"), kFontUnderline, &T::FontUnderline, &T::setFontUnderline)
            .property(QStringLiteral("FontStrikethru"), kFontStrikethru, &T::FontStrikethru, &T::setFontStrikethru)
            .property(QStringLiteral("FontSize"), kFontSize, &T::FontSize, &T::setFontSize)
            .property(QStringLiteral("FontName"), kFontName, &T::FontName, &T::setFontName)
            .property(QStringLiteral("FontItalic"), kFontItalic, &T::FontItalic, &T::setFontItalic)
            .property(QStringLiteral("FontBold"), kFontBold, &T::FontBold, &T::setFontBold)
            .objectProperty(QStringLiteral("Font"), kFont, &T::Font, &T::setFont)
            .property(QStringLiteral("Locked"), kLocked, &T::Locked, &T::setLocked)
            .property(
                QStringLiteral("Value"), kValue, [](T &t) { return vb::Variant(t.Value()); },
                [](T &t, const vb::Variant &v) { t.setValue(vb::CCur(v)); })
            .property(QStringLiteral("Caption"), kCaption, &T::Caption, &T::setCaption)
            .property(QStringLiteral("BackColor"), kBackColor, &T::BackColor, &T::setBackColor)
            .property(QStringLiteral("TextBackColor"), kTextBackColor, &T::TextBackColor, &T::setTextBackColor)
            .event(QStringLiteral("Change"), kEventChange)
            .event(QStringLiteral("KeyDown"), kEventKeyDown)
            .event(QStringLiteral("KeyPress"), kEventKeyPress)
            .event(QStringLiteral("KeyUp"), kEventKeyUp)
            .event(QStringLiteral("MouseDown"), kEventMouseDown)
            .event(QStringLiteral("MouseMove"), kEventMouseMove)
            .event(QStringLiteral("MouseUp"), kEventMouseUp);
        return b.build();
    }();
    return info;
}

// ---- properties -----------------------------------------------------------

void MoneyBig::applyPointer()
{
    // The same pointer goes to the control and to all three parts, so it shows wherever the cursor
    // is over the control.
    forms::applyMousePointer(this, mousePointer_, mouseIcon_);
    for (QWidget *w : parts())
        forms::applyMousePointer(w, mousePointer_, mouseIcon_);
}

void MoneyBig::setMousePointer(int16_t v)
{
    // The value is checked before anything is stored or applied.
    forms::checkMousePointer(v);
    mousePointer_ = v;
    applyPointer();
    PropertyChanged(QStringLiteral("MousePointer"));
}

void MoneyBig::setMouseIcon(PictureRef p)
{
    mouseIcon_ = std::move(p);
    applyPointer();
    PropertyChanged(QStringLiteral("MouseIcon"));
}

// Includes the "¤" prefix and the negative marker.
QString MoneyBig::Text() const { return BigTxt->text(); }

void MoneyBig::setEnabled(bool v)
{
    // The label keeps its own state; it shows the control's all the same.
    QWidget::setEnabled(v);
    // The boxes are set explicitly along with the control.
    BigTxt->setEnabled(v);
    SmlTxt->setEnabled(v);
    PropertyChanged(QStringLiteral("Enabled"));
}

FontRef MoneyBig::labelFont() const { return fontOf(BigLab); }

// Underline, strikethrough, size and name are read from and written to the label only; italic and
// bold change all three parts.
bool MoneyBig::FontUnderline() const { return labelFont()->Underline(); }
void MoneyBig::setFontUnderline(bool v)
{
    changeFont(BigLab, [v](automation::Font &f) { f.setUnderline(v); });
    PropertyChanged(QStringLiteral("FontUnderline"));
}

bool MoneyBig::FontStrikethru() const { return labelFont()->Strikethrough(); }
void MoneyBig::setFontStrikethru(bool v)
{
    changeFont(BigLab, [v](automation::Font &f) { f.setStrikethrough(v); });
    PropertyChanged(QStringLiteral("FontStrikethru"));
}

float MoneyBig::FontSize() const { return float(labelFont()->Size()); }
void MoneyBig::setFontSize(float v)
{
    // A refused size throws inside the change, before setSize and before PropertyChanged, so the
    // font keeps its old size.
    changeFont(BigLab, [v](automation::Font &f) { f.setSize(checkedFontSize(v)); });
    PropertyChanged(QStringLiteral("FontSize"));
}

QString MoneyBig::FontName() const { return labelFont()->Name(); }
void MoneyBig::setFontName(const QString &v)
{
    changeFont(BigLab, [&v](automation::Font &f) { f.setName(checkedFontName(v)); });
    PropertyChanged(QStringLiteral("FontName"));
}

bool MoneyBig::FontItalic() const { return labelFont()->Italic(); }
void MoneyBig::setFontItalic(bool v)
{
    for (QWidget *w : parts())
        changeFont(w, [v](automation::Font &f) { f.setItalic(v); });
    PropertyChanged(QStringLiteral("FontItalic"));
}

bool MoneyBig::FontBold() const { return labelFont()->Bold(); }
void MoneyBig::setFontBold(bool v)
{
    for (QWidget *w : parts())
        changeFont(w, [v](automation::Font &f) { f.setBold(v); });
    PropertyChanged(QStringLiteral("FontBold"));
}

FontRef MoneyBig::Font() const { return labelFont(); }

void MoneyBig::setFont(FontRef f)
{
    // Each part gets its own clone, so Font afterwards returns the label's clone, not f itself.
    if (!f)
        throw vb::Error(vb::err::InvalidCall);
    for (QWidget *w : parts())
        setFontOf(w, f->clone());
    PropertyChanged(QStringLiteral("Font"));
}

bool MoneyBig::Locked() const { return SmlTxt->Locked(); }
void MoneyBig::setLocked(bool v)
{
    SmlTxt->setLocked(v);
    PropertyChanged(QStringLiteral("Locked"));
}

void MoneyBig::setValue(vb::Currency v)
{
    // The smallest raw value is refused before value_ changes.
    if (v.raw() == std::numeric_limits<int64_t>::min())
        throw vb::Error(vb::err::Overflow);
    value_ = v;
    // Refresh runs even for an unchanged amount, rewriting both boxes.
    Refresh();
    PropertyChanged(QStringLiteral("Value"));
}

QString MoneyBig::Caption() const { return BigLab->Caption(); }
void MoneyBig::setCaption(const QString &v)
{
    BigLab->setCaption(v);
    // The label auto-sizes to the new caption, and the boxes are placed from its width.
    Layout();
    PropertyChanged(QStringLiteral("Caption"));
}

void MoneyBig::setBackColor(OleColor c)
{
    backColor_ = c;
    paintColors();
    PropertyChanged(QStringLiteral("BackColor"));
}

void MoneyBig::setTextBackColor(OleColor c)
{
    textBackColor_ = c;
    paintColors();
    PropertyChanged(QStringLiteral("TextBackColor"));
}

void MoneyBig::paintColors()
{
    // The control and the label share the back colour; the boxes take the text back colour and the
    // text colour that Refresh chose.
    forms::applyColors(this, backColor_, automation::systemColorRef(automation::syscolor::ButtonText), true);
    BigLab->setBackColor(backColor_);
    paintBox(BigTxt, textBackColor_, foreColor_);
    paintBox(SmlTxt, textBackColor_, foreColor_);
}

// ---- the amount -----------------------------------------------------------

void MoneyBig::Refresh()
{
    SmlTxt->setText(currencyText(value_));
    // textEdited fires only for user edits, so setText leaves edited_ alone; it is cleared here,
    // which drops any typed entry not yet committed.
    edited_ = false;
    const bool negative = value_.raw() < 0;
    // A raw value below zero adds the marker and turns the text red; zero counts as not negative
    // and stays black.
    BigTxt->setText(QStringLiteral("¤") + (negative ? QStringLiteral("(负)") : QString()) +
                    money::AmountToCapital(value_));
    // The start of a long capital text is what matters.
    BigTxt->setCursorPosition(0);
    foreColor_ = negative ? kRed : kBlack;
    paintColors();
}

void MoneyBig::CommitTypedAmount()
{
    try {
        // The typed text goes through CCur and setValue; any failure that arrives as
        // std::exception (text that is not a number, an overflow) puts the current amount back in
        // the box, so a bad entry leaves value_ unchanged.
        setValue(vb::CCur(vb::Variant(SmlTxt->text())));
    } catch (const std::exception &) {
        SmlTxt->setText(currencyText(value_));
        edited_ = false;
    }
}

// ---- layout ---------------------------------------------------------------

void MoneyBig::Layout()
{
    // Layout resizes the control, and the resize comes back here through resizeEvent; the flag
    // ends that nested call.
    if (inLayout_)
        return;
    inLayout_ = true;
    // Each step runs on its own, so a failing one does not stop the ones after it.
    vb::step([&] { forms::moveTwips(BigLab, 0, 15); });
    // The control has no border: outer and inner sizes are the same.
    float H = float(forms::twipsHeight(this));
    // The boxes' places and the control's width come from the label's left, the label's width and
    // the control's width.
    const moneybig::BoxPlaces p = moneybig::boxPlaces(float(forms::twipsLeft(BigLab)),
                                                      float(forms::twipsWidth(BigLab)),
                                                      float(forms::twipsWidth(this)));
    vb::step([&] { forms::moveTwips(BigTxt, twips(p.x1), 0, twips(p.w1), twips(H)); });
    // The capital box may not keep the height asked for, so the numeric box and the control follow
    // the height it actually has.
    vb::step([&] { H = float(forms::twipsHeight(BigTxt)); });
    vb::step([&] { forms::moveTwips(SmlTxt, twips(p.x2), 0, twips(p.w2), twips(H)); });
    const int32_t width = twips(p.innerWidth);
    const int32_t height = twips(H);
    // Resizing only on a real difference means a Layout that changes nothing ends without another
    // resize event.
    if (width != forms::twipsWidth(this) || height != forms::twipsHeight(this)) {
        const auto resize = [this, width, height] {
            vb::step([&] {
                forms::setTwipsGeometry(this, forms::twipsLeft(this), forms::twipsTop(this), width, height);
            });
        };
        // Inside a resize the new size is set once that resize is over: a
        // size set while it is still being applied would be overwritten.
        if (inResize_)
            QMetaObject::invokeMethod(this, resize, Qt::QueuedConnection);
        else
            resize();
    }
    inLayout_ = false;
}

void MoneyBig::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // While the flag is set, Layout queues its own size change instead of making it.
    inResize_ = true;
    forms::guard([&] { Layout(); });
    inResize_ = false;
}

void MoneyBig::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Laying out on show places the parts once they are measured with their fonts.
    forms::guard([&] { Layout(); });
}

// ---- events ---------------------------------------------------------------

void MoneyBig::forwardMouse(int32_t dispId, QMouseEvent *e)
{
    // The Qt event becomes button, shift state and position, as the host's mouse events expect.
    const forms::MouseArgs a = forms::mouseArgs(e);
    int16_t b = a.Button, s = a.Shift;
    float x = a.X, y = a.Y;
    switch (dispId) {
    case kEventMouseDown: emit MouseDown(b, s, x, y); break;
    case kEventMouseMove: emit MouseMove(b, s, x, y); break;
    default: emit MouseUp(b, s, x, y); break;
    }
    // Unlike the key events, changes a host makes to these arguments are not read back.
    automation::Args args{vb::Variant(b), vb::Variant(s), vb::Variant(x), vb::Variant(y)};
    raiseEvent(dispId, args);
}

void MoneyBig::mousePressEvent(QMouseEvent *e)
{
    forms::guard([&] { forwardMouse(kEventMouseDown, e); });
}

void MoneyBig::mouseMoveEvent(QMouseEvent *e)
{
    forms::guard([&] { forwardMouse(kEventMouseMove, e); });
}

void MoneyBig::mouseReleaseEvent(QMouseEvent *e)
{
    forms::guard([&] { forwardMouse(kEventMouseUp, e); });
}

// A host can change the key code and shift state through the arguments; they are copied back so
// the caller sees the changed values.
void MoneyBig::raiseKey(int32_t dispId, int16_t &code, int16_t &shift)
{
    if (dispId == kEventKeyDown)
        emit KeyDown(code, shift);
    else
        emit KeyUp(code, shift);
    automation::Args args{vb::Variant(code), vb::Variant(shift)};
    raiseEvent(dispId, args);
    code = automation::coerce::toInteger(args[0]);
    shift = automation::coerce::toInteger(args[1]);
}

// The numeric box's key press: the host hears it first, Enter commits, and
// only digits, backspace, "." and "," reach the box. Returns true when the
// key is swallowed.
bool MoneyBig::numberBoxKeyPress(QKeyEvent *e)
{
    // KeyDown is raised from the press event; KeyUp comes from the release in eventFilter.
    int16_t code = forms::keyCode(e);
    int16_t shift = forms::shiftState(e->modifiers());
    raiseKey(kEventKeyDown, code, shift);
    const int16_t typed = forms::keyAscii(e);
    // keyAscii gives 0 for keys that type nothing.
    if (typed == 0)
        return false;  // keys that type nothing (arrows, Delete, Tab) work as usual
    int16_t ascii = typed;
    emit KeyPress(ascii);
    automation::Args args{vb::Variant(ascii)};
    raiseEvent(kEventKeyPress, args);
    // The host may change the character: a 0 or any other unkept value makes the key swallowed
    // below.
    ascii = automation::coerce::toInteger(args[0]);
    // Enter commits, and since it is not a kept character it is then swallowed.
    if (ascii == forms::vbKeyReturn)
        CommitTypedAmount();
    if (!isKeptCharacter(ascii))
        return true;
    // An unchanged backspace goes on to the box; one the host made from another key is done here
    // and swallowed.
    if (ascii == forms::vbKeyBack) {
        if (ascii != typed)
            SmlTxt->backspace();
        return ascii != typed;
    }
    // The typing limit counts what stays of the text after the typed
    // character replaces the selection; text set by code is never cut.
    if (SmlTxt->isReadOnly())
        return true;
    // With 12 characters and 4 selected, 8 stay, so the key is swallowed when kTypingLimit is 8 or
    // less.
    if (SmlTxt->text().size() - SmlTxt->selectedText().size() >= kTypingLimit)
        return true;
    if (ascii != typed) {
        // A character the host changed is inserted in place of the selection; edited_ is set so it
        // is committed on focus out like a typed one.
        SmlTxt->insert(QString(QChar(char16_t(ascii))));
        edited_ = true;
        return true;
    }
    // An unchanged kept character reaches the box, whose textEdited sets edited_.
    return false;
}

bool MoneyBig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != BigTxt && watched != SmlTxt)
        return QWidget::eventFilter(watched, event);
    // Only key presses of the numeric box can be swallowed; mouse events of both boxes are
    // forwarded and still reach the box.
    bool swallow = false;
    forms::guard([&] {
        switch (event->type()) {
        case QEvent::MouseButtonPress: forwardMouse(kEventMouseDown, static_cast<QMouseEvent *>(event)); break;
        case QEvent::MouseMove: forwardMouse(kEventMouseMove, static_cast<QMouseEvent *>(event)); break;
        case QEvent::MouseButtonRelease: forwardMouse(kEventMouseUp, static_cast<QMouseEvent *>(event)); break;
        case QEvent::KeyPress:
            if (watched == SmlTxt)
                swallow = numberBoxKeyPress(static_cast<QKeyEvent *>(event));
            break;
        case QEvent::KeyRelease:
            // The capital box's key releases raise nothing.
            if (watched == SmlTxt) {
                auto *k = static_cast<QKeyEvent *>(event);
                int16_t code = forms::keyCode(k);
                int16_t shift = forms::shiftState(k->modifiers());
                raiseKey(kEventKeyUp, code, shift);
            }
            break;
        case QEvent::FocusOut:
            // Tabbing through without typing leaves the host's amount as it
            // is; a box losing the focus because the control or its window
            // is going tells the host nothing.
            if (watched == SmlTxt && edited_ && !forms::tearingDown(this))
                CommitTypedAmount();
            break;
        default: break;
        }
    });
    return swallow;
}

// ---- property bag ---------------------------------------------------------

void MoneyBig::InitProperties()
{
    // Only the amount is reset; the other properties keep their constructor values.
    value_ = vb::Currency();
    Refresh();
}

void MoneyBig::ReadProperties(automation::PropertyBag &bag)
{
    using vb::step;
    step([&] {
        // A missing key gives 0. The field is set directly, so reading raises no PropertyChanged
        // here; only MouseIcon goes through its setter.
        const int16_t v = bag.readInteger(QStringLiteral("MousePointer"), 0);
        forms::checkMousePointer(v);
        mousePointer_ = v;
        applyPointer();
    });
    step([&] { setMouseIcon(bag.readPicture(QStringLiteral("MouseIcon"))); });
    step([&] {
        const bool v = bag.readBoolean(QStringLiteral("Enabled"), true);
        QWidget::setEnabled(v);
        BigTxt->setEnabled(v);
        SmlTxt->setEnabled(v);
    });
    // The single font settings on each part in turn; a setting a part
    // refuses (size 0, no name) is skipped.
    for (QWidget *w : parts()) {
        using F = automation::Font;
        // Each setting runs in its own step, so a refused one (size 0 or an empty name from
        // missing keys) skips only itself; the same bag values go to all three parts.
        const auto set = [&](const std::function<void(F &)> &change) { step([&] { changeFont(w, change); }); };
        set([&](F &f) { f.setUnderline(bag.readBoolean(QStringLiteral("FontUnderline"), false)); });
        set([&](F &f) { f.setStrikethrough(bag.readBoolean(QStringLiteral("FontStrikethru"), false)); });
        set([&](F &f) { f.setSize(checkedFontSize(bag.readSingle(QStringLiteral("FontSize"), 0))); });
        set([&](F &f) { f.setName(checkedFontName(bag.readString(QStringLiteral("FontName"), {}))); });
        set([&](F &f) { f.setItalic(bag.readBoolean(QStringLiteral("FontItalic"), false)); });
        set([&](F &f) { f.setBold(bag.readBoolean(QStringLiteral("FontBold"), false)); });
    }
    step([&] {
        // A missing key gives the ambient font. This runs after the single settings, so a stored
        // font replaces them, and each part gets its own clone.
        FontRef f = bag.readFont(QStringLiteral("Font"), Ambient().font);
        if (!f)
            throw vb::Error(vb::err::InvalidCall);
        for (QWidget *w : parts())
            setFontOf(w, f->clone());
    });
    step([&] { SmlTxt->setLocked(bag.readBoolean(QStringLiteral("Locked"), false)); });
    step([&] {
        // The same check as setValue, applied while reading.
        const vb::Currency v = vb::CCur(bag.ReadProperty(QStringLiteral("Value"), vb::Variant(vb::Currency())));
        if (v.raw() == std::numeric_limits<int64_t>::min())
            throw vb::Error(vb::err::Overflow);
        value_ = v;
        Refresh();
    });
    // The caption is set without Layout; the places are worked out on the next show or resize.
    step([&] { BigLab->setCaption(bag.readString(QStringLiteral("Caption"), kDefaultCaption)); });
    step([&] {
        backColor_ = bag.readLong(QStringLiteral("BackColor"), kDefaultBack);
        paintColors();
    });
    step([&] {
        textBackColor_ = bag.readLong(QStringLiteral("TextBackColor"), kDefaultTextBack);
        paintColors();
    });
}

void MoneyBig::WriteProperties(automation::PropertyBag &bag)
{
    // The label's font supplies every font key, as the getters read it.
    const FontRef f = labelFont();
    bag.WriteProperty(QStringLiteral("MousePointer"), vb::Variant(mousePointer_), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("MouseIcon"), pictureValue(mouseIcon_), kNothing);
    bag.WriteProperty(QStringLiteral("Enabled"), vb::Variant(Enabled()), vb::Variant(true));
    bag.WriteProperty(QStringLiteral("FontUnderline"), vb::Variant(f->Underline()), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("FontStrikethru"), vb::Variant(f->Strikethrough()), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("FontSize"), vb::Variant(float(f->Size())), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("FontName"), vb::Variant(f->Name()), vb::Variant(QString()));
    bag.WriteProperty(QStringLiteral("FontItalic"), vb::Variant(f->Italic()), vb::Variant(int16_t(0)));
    bag.WriteProperty(QStringLiteral("FontBold"), vb::Variant(f->Bold()), vb::Variant(int16_t(0)));
    // The ambient font is the default of the Font key.
    bag.WriteProperty(QStringLiteral("Font"), from(f), from(Ambient().font));
    bag.WriteProperty(QStringLiteral("Locked"), vb::Variant(SmlTxt->Locked()), vb::Variant(false));
    bag.WriteProperty(QStringLiteral("Value"), vb::Variant(value_), vb::Variant(vb::Currency()));
    bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(BigLab->Caption()), vb::Variant(kDefaultCaption));
    bag.WriteProperty(QStringLiteral("BackColor"), vb::Variant(int32_t(backColor_)),
                      vb::Variant(int32_t(kDefaultBack)));
    bag.WriteProperty(QStringLiteral("TextBackColor"), vb::Variant(int32_t(textBackColor_)),
                      vb::Variant(int32_t(kDefaultTextBack)));
}
