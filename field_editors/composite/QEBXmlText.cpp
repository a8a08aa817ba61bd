/*
 * Builds one field control from six stacked editors, one of each kind, and presents them to the
 * host as a single automation object. Each setter stores its value in a member and then sends it
 * by dispatch identifier, either to the editor that ShowStyle selects or to all six, through the
 * editor's own identifier table. The DataValue, ListValue and MaskValue getters refresh their
 * stored copy from the shown editor and fall back on that copy when none is shown. Editor key,
 * edit and command events come back out as the composite's Qt signals and automation events, and
 * the property bag saves and restores the stored members.
 */
#include "field_editors/composite/QEBXmlText.h"
#include "field_editors/editors/QEBXmlTextBoolBox.h"
#include "field_editors/editors/QEBXmlTextBoolSlt.h"
#include "field_editors/editors/QEBXmlTextBox.h"
#include "field_editors/editors/QEBXmlTextCmd.h"
#include "field_editors/editors/QEBXmlTextDate.h"
#include "field_editors/editors/QEBXmlTextList.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/vb/Conversions.h"
#include <algorithm>

using automation::OleColor;
using Ids = FieldEditor::Ids;

// The editors are created in kind order and none is hidden here, so a freshly built composite
// shows all six in their design rows until setShowStyle or ReadProperties picks one.
QEBXmlText::QEBXmlText(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    QEBXmlTextBox1 = new QEBXmlTextBox(this);
    QEBXmlTextDate1 = new QEBXmlTextDate(this);
    QEBXmlTextBoolBox1 = new QEBXmlTextBoolBox(this);
    QEBXmlTextBoolSlt1 = new QEBXmlTextBoolSlt(this);
    QEBXmlTextList1 = new QEBXmlTextList(this);
    QEBXmlTextCmd1 = new QEBXmlTextCmd(this);
    // names and byKind are paired by index, and the object names are how visibleEditors and the
    // tests tell the editors apart, so the two arrays must stay in the same order.
    const char *names[] = {"QEBXmlTextBox1", "QEBXmlTextDate1", "QEBXmlTextBoolBox1",
                           "QEBXmlTextBoolSlt1", "QEBXmlTextList1", "QEBXmlTextCmd1"};
    FieldEditor *byKind[] = {QEBXmlTextBox1,     QEBXmlTextDate1, QEBXmlTextBoolBox1,
                             QEBXmlTextBoolSlt1, QEBXmlTextList1, QEBXmlTextCmd1};
    // The design: six editors one below the other, as the control was drawn.
    for (int i = 0; i < 6; ++i) {
        byKind[i]->setObjectName(QString::fromLatin1(names[i]));
        // Row i sits i * 360 twips down, so the sixth editor starts at 1800 and the stack is 2160
        // twips tall, the height the composite gives itself at the end.
        forms::setTwipsGeometry(byKind[i], 0, i * 360, 3600, 360);
        FieldEditor *e = byKind[i];
        // Every editor's key and edit events are connected, visible or not. The composite emits
        // its Qt signal first, so Qt receivers see the editor's code, and then raises the host
        // event. Whatever the host leaves in args[0] is written back into code, which is the
        // editor's own reference. For example, Down gives 40 and a host that answers 0 leaves the
        // editor with 0.
        connect(e, &FieldEditor::QEBKeyDown, this, [this](int16_t &code) {
            emit QEBKeyDown(code);
            automation::Args args{vb::Variant(code)};
            raiseEvent(FieldEditor::kEventQEBKeyDown, args);
            code = automation::coerce::toInteger(args[0]);
        });
        connect(e, &FieldEditor::QEBAfterDataEdited, this, [this] {
            emit QEBAfterDataEdited();
            raiseEvent(FieldEditor::kEventQEBAfterDataEdited);
        });
    }
    // Only the command editor is connected for the two select events.
    connect(QEBXmlTextCmd1, &FieldEditor::DoCmdSelect, this, [this] {
        emit DoCmdSelect();
        raiseEvent(FieldEditor::kEventDoCmdSelect);
    });
    // The ascii value returns to the command editor the same way the key code does: the host's
    // args[0] replaces it.
    connect(QEBXmlTextCmd1, &FieldEditor::DoKeySelect, this, [this](int16_t &ascii) {
        emit DoKeySelect(ascii);
        automation::Args args{vb::Variant(ascii)};
        raiseEvent(FieldEditor::kEventDoKeySelect, args);
        ascii = automation::coerce::toInteger(args[0]);
    });
    // The children's own saved design.
    QEBXmlTextBoolBox1->setBackColor(OleColor(0x80000013));
    // These colours go straight to the two editors, so the composite's backColor_ stays at its
    // default of 0.
    QEBXmlTextList1->setBackColor(OleColor(0x80000013));
    // This is set on the editor directly, not through setDataValue, so dataValue_ stays empty.
    QEBXmlTextBoolSlt1->setDataValue(QStringLiteral("True"));
    // KeyName and CaptionWidth go through the setters, so toAll hands both to all six editors.
    setKeyName(QStringLiteral("T_Text"));
    setCaptionWidth(1000);
    // This height fits the six 360-twip rows. When the host resizes the composite, resizeEvent
    // makes the shown editor fill it.
    forms::setTwipsGeometry(this, 0, 0, 3600, 360 * 6);
}

// The composite is marked before the QWidget destructor deletes the child editors.
QEBXmlText::~QEBXmlText()
{
    // The shown editor raises nothing through the composite once it is going.
    forms::beginTeardown(this);
}

// The table is built on the first call and shared by every composite. The numbers are the class's
// k constants, and ForeColor is not registered, so it holds nineteen properties and six events.
const automation::TypeInfo &QEBXmlText::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        using T = QEBXmlText;
        using automation::coerce::toLong;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        // Each colour is exposed as an int32 Variant and converted back with toLong, because the
        // registered accessors exchange Variants.
        const auto color = [&](const char *n, int32_t id, OleColor (T::*g)() const, void (T::*s)(OleColor)) {
            b.property(
                QString::fromLatin1(n), id, [g](T &t) { return vb::Variant(int32_t((t.*g)())); },
                [s](T &t, const vb::Variant &v) { (t.*s)(OleColor(toLong(v))); });
        };
        color("BackColor", kBackColor, &T::BackColor, &T::setBackColor);
        color("LockColor", kLockColor, &T::LockColor, &T::setLockColor);
        b.property(QStringLiteral("IsNotNull"), kIsNotNull, &T::IsNotNull, &T::setIsNotNull)
            .property(QStringLiteral("LockStyle"), kLockStyle, &T::LockStyle, &T::setLockStyle)
            .property(QStringLiteral("Locked"), kLocked, &T::Locked, &T::setLocked)
            .property(QStringLiteral("DataValue"), kDataValue, &T::DataValue, &T::setDataValue)
            .property(QStringLiteral("QEBToolTipText"), kQEBToolTipText, &T::QEBToolTipText, &T::setQEBToolTipText)
            .property(QStringLiteral("ListValue"), kListValue, &T::ListValue, &T::setListValue)
            .property(QStringLiteral("KeyName"), kKeyName, &T::KeyName, &T::setKeyName)
            .property(QStringLiteral("MaskValue"), kMaskValue, &T::MaskValue, &T::setMaskValue)
            .property(QStringLiteral("ShowStyle"), kShowStyle, &T::ShowStyle, &T::setShowStyle)
            .property(QStringLiteral("LocationRow"), kLocationRow, &T::LocationRow, &T::setLocationRow)
            .property(QStringLiteral("LocationCol"), kLocationCol, &T::LocationCol, &T::setLocationCol)
            .property(QStringLiteral("DownString"), kDownString, &T::DownString, &T::setDownString)
            .property(QStringLiteral("BoolLmtString"), kBoolLmtString, &T::BoolLmtString, &T::setBoolLmtString)
            .property(QStringLiteral("OnGridStyle"), kOnGridStyle, &T::OnGridStyle, &T::setOnGridStyle)
            .property(QStringLiteral("TitleCaption"), kTitleCaption, &T::TitleCaption, &T::setTitleCaption)
            .property(QStringLiteral("CaptionWidth"), kCaptionWidth, &T::CaptionWidth, &T::setCaptionWidth)
            .property(QStringLiteral("Appearance"), kAppearance, &T::Appearance, &T::setAppearance)
            .event(QStringLiteral("QEBKeyDown"), FieldEditor::kEventQEBKeyDown)
            .event(QStringLiteral("QEBAfterDataEdited"), FieldEditor::kEventQEBAfterDataEdited)
            .event(QStringLiteral("DoCmdSelect"), FieldEditor::kEventDoCmdSelect)
            .event(QStringLiteral("DoKeySelect"), FieldEditor::kEventDoKeySelect)
            .event(QStringLiteral("MouseMove"), FieldEditor::kEventMouseMove)
            .event(QStringLiteral("MouseDown"), FieldEditor::kEventMouseDown);
        return b.build();
    }();
    return info;
}

// ---- forwarding by dispatch identifier ---------------------------------------------

void QEBXmlText::let(FieldEditor *e, Slot slot, const vb::Variant &v) { e->propertyLet(e->ids().*slot, v); }
// let and get take the dispatch number from the editor's own Ids table through the member pointer.
// One Slot such as &Ids::LockColor therefore reaches the right property on editors using either
// numbering, even though the number behind it differs between the two.
vb::Variant QEBXmlText::get(FieldEditor *e, Slot slot) { return e->propertyGet(e->ids().*slot); }

// kind_ is whatever ShowStyle was last set or read. Any value outside the six kinds gives nullptr,
// and every shown-only forward and read-back then does nothing.
FieldEditor *QEBXmlText::shownEditor() const
{
    switch (kind_) {
    case QEBtextbox: return QEBXmlTextBox1;
    case QEBDateSelect: return QEBXmlTextDate1;
    case QEBBoolBox: return QEBXmlTextBoolBox1;
    case QEBBoolSelect: return QEBXmlTextBoolSlt1;
    case QEBList: return QEBXmlTextList1;
    case QEBCmdButton: return QEBXmlTextCmd1;
    default: return nullptr;
    }
}

// toAll updates the editors in this order, not in construction order, and their own change notices
// follow it.
std::array<FieldEditor *, 6> QEBXmlText::editorsInOrder() const
{
    return {QEBXmlTextBoolBox1, QEBXmlTextBoolSlt1, QEBXmlTextCmd1, QEBXmlTextDate1, QEBXmlTextList1, QEBXmlTextBox1};
}

// Stored values are not replayed when the kind changes, because setShowStyle passes only
// ShowStyle, so an editor shown later keeps what it had.
void QEBXmlText::toShown(Slot slot, const vb::Variant &v)
{
    if (FieldEditor *e = shownEditor())
        let(e, slot, v);
}

void QEBXmlText::toAll(Slot slot, const vb::Variant &v)
{
    for (FieldEditor *e : editorsInOrder())
        let(e, slot, v);
}

// ---- members -----------------------------------------------------------------------

void QEBXmlText::setBackColor(OleColor v)
{
    // The colour is stored even when no editor is shown. The composite's own background is then
    // repainted with it, using ButtonText for text and keeping the current autoFillBackground
    // setting.
    backColor_ = v;
    toShown(&Ids::BackColor, vb::Variant(int32_t(v)));
    forms::applyColors(this, v, automation::systemColorRef(automation::syscolor::ButtonText), autoFillBackground());
    notify("BackColor");
}

void QEBXmlText::setLockColor(OleColor v)
{
    lockColor_ = v;
    toShown(&Ids::LockColor, vb::Variant(int32_t(v)));
    notify("LockColor");
}

void QEBXmlText::setIsNotNull(bool v)
{
    isNotNull_ = v;
    // IsNotNull goes to all six, so each editor adds or drops the star on its own caption whatever
    // kind is shown.
    toAll(&Ids::IsNotNull, vb::Variant(v));
    notify("IsNotNull");
}

void QEBXmlText::setLockStyle(int32_t v)
{
    lockStyle_ = v;
    toShown(&Ids::LockStyle, vb::Variant(v));
    notify("LockStyle");
}

void QEBXmlText::setLocked(bool v)
{
    locked_ = v;
    toShown(&Ids::Locked, vb::Variant(v));
    notify("Locked");
    // The lock style is re-sent after Locked so the shown editor redraws its lock look, which is
    // why a LockStyle notice follows the Locked one.
    setLockStyle(lockStyle_);
}

// dataValue_ is mutable so this const getter can refresh it from the shown editor. With none shown
// it returns the last value set or read.
QString QEBXmlText::DataValue() const
{
    if (FieldEditor *e = shownEditor())
        dataValue_ = vb::CStr(get(e, &Ids::DataValue));
    return dataValue_;
}

void QEBXmlText::setDataValue(const QString &v)
{
    dataValue_ = v;
    toShown(&Ids::DataValue, vb::Variant(v));
    notify("DataValue");
}

void QEBXmlText::setQEBToolTipText(const QString &v)
{
    toolTip_ = v;
    toShown(&Ids::QEBToolTipText, vb::Variant(v));
    notify("QEBToolTipText");
}

QString QEBXmlText::ListValue() const
{
    if (FieldEditor *e = shownEditor())
        listValue_ = vb::CStr(get(e, &Ids::ListValue));
    return listValue_;
}

void QEBXmlText::setListValue(const QString &v)
{
    listValue_ = v;
    toShown(&Ids::ListValue, vb::Variant(v));
}

void QEBXmlText::setKeyName(const QString &v)
{
    keyName_ = v;
    toAll(&Ids::KeyName, vb::Variant(v));
    notify("KeyName");
}

QString QEBXmlText::MaskValue() const
{
    if (FieldEditor *e = shownEditor())
        maskValue_ = vb::CStr(get(e, &Ids::MaskValue));
    return maskValue_;
}

void QEBXmlText::setMaskValue(const QString &v)
{
    maskValue_ = v;
    toShown(&Ids::MaskValue, vb::Variant(v));
}

// All six are hidden first, so at most one stays visible. The ShowStyle let makes the chosen
// editor re-apply its own style, since FieldEditor::setShowStyle keeps its own kind. Layout then
// sizes it to the composite.
void QEBXmlText::setShowStyle(int32_t v)
{
    for (FieldEditor *e : editorsInOrder())
        e->setVisible(false);
    kind_ = v;
    if (FieldEditor *e = shownEditor()) {
        let(e, &Ids::ShowStyle, vb::Variant(v));
        e->setVisible(true);
    }
    Layout();
    notify("ShowStyle");
}

void QEBXmlText::setLocationRow(int32_t v)
{
    locationRow_ = v;
    toShown(&Ids::LocationRow, vb::Variant(v));
    notify("LocationRow");
}

void QEBXmlText::setLocationCol(int32_t v)
{
    locationCol_ = v;
    toShown(&Ids::LocationCol, vb::Variant(v));
    notify("LocationCol");
}

void QEBXmlText::setDownString(const QString &v)
{
    downString_ = v;
    toAll(&Ids::DownString, vb::Variant(v));
    notify("DownString");
}

void QEBXmlText::setBoolLmtString(const QString &v)
{
    boolLmtString_ = v;
    toAll(&Ids::BoolLmtString, vb::Variant(v));
    notify("BoolLmtString");
}

void QEBXmlText::setOnGridStyle(bool v)
{
    onGrid_ = v;
    toShown(&Ids::OnGridStyle, vb::Variant(v));
    // Layout runs after the shown editor has changed its grid layout, so that editor is resized to
    // fill the composite.
    Layout();
    notify("OnGridStyle");
}

void QEBXmlText::setTitleCaption(const QString &v)
{
    // title_ keeps the caption exactly as given; each editor adds the required star from its own
    // IsNotNull.
    title_ = v;
    toAll(&Ids::TitleCaption, vb::Variant(v));
    notify("TitleCaption");
}

// captionWidth_ is 32-bit because ReadProperties stores a CLng result in it, and saturate16
// narrows it for the 16-bit property.
int16_t QEBXmlText::CaptionWidth() const { return fieldeditors::saturate16(captionWidth_); }

void QEBXmlText::setCaptionWidth(int16_t v)
{
    captionWidth_ = v;
    toAll(&Ids::CaptionWidth, vb::Variant(v));
    notify("CaptionWidth");
}

// The command editor stands for all six, because setAppearance and ReadProperties send one clamped
// value to every editor.
int16_t QEBXmlText::Appearance() const { return QEBXmlTextCmd1->Appearance(); }

void QEBXmlText::setAppearance(int16_t v)
{
    // The value is clamped before sending, so 5 becomes 1 and -3 becomes 0. No member here keeps
    // it.
    const vb::Variant a(std::clamp<int16_t>(v, 0, 1));
    for (FieldEditor *e : {static_cast<FieldEditor *>(QEBXmlTextCmd1), static_cast<FieldEditor *>(QEBXmlTextBoolSlt1),
                           static_cast<FieldEditor *>(QEBXmlTextBoolBox1), static_cast<FieldEditor *>(QEBXmlTextBox1),
                           static_cast<FieldEditor *>(QEBXmlTextDate1), static_cast<FieldEditor *>(QEBXmlTextList1)})
        let(e, &Ids::Appearance, a);
    notify("Appearance");
}

// ---- layout ------------------------------------------------------------------------

void QEBXmlText::Layout()
{
    // The shown editor takes the composite's full twips size at 0,0; with none shown nothing
    // moves.
    if (FieldEditor *e = shownEditor())
        forms::setTwipsGeometry(e, 0, 0, forms::twipsWidth(this), forms::twipsHeight(this));
}

void QEBXmlText::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    forms::guard([this] { Layout(); });
}

// ---- property bag ------------------------------------------------------------------

void QEBXmlText::ReadProperties(automation::PropertyBag &bag)
{
    // Most values are only stored. Just Appearance, TitleCaption, ShowStyle, Locked and LockStyle
    // reach the editors here, so for example a loaded CaptionWidth of 1500 stays in the composite
    // while the editors keep 1000.
    const auto read = [&](const char *key, const vb::Variant &def) { return bag.ReadProperty(QString::fromLatin1(key), def); };
    // Appearance, default 1, clamped to 0..1, is sent straight to each editor and raises no
    // notice.
    for (FieldEditor *e : {static_cast<FieldEditor *>(QEBXmlTextCmd1), static_cast<FieldEditor *>(QEBXmlTextBoolSlt1),
                           static_cast<FieldEditor *>(QEBXmlTextBoolBox1), static_cast<FieldEditor *>(QEBXmlTextBox1),
                           static_cast<FieldEditor *>(QEBXmlTextDate1), static_cast<FieldEditor *>(QEBXmlTextList1)})
        let(e, &Ids::Appearance, vb::Variant(int16_t(std::clamp(vb::CLng(read("Appearance", vb::Variant(int32_t(1)))), 0, 1))));
    locationCol_ = vb::CLng(read("LocationCol", vb::Variant(int32_t(0))));
    locationRow_ = vb::CLng(read("LocationRow", vb::Variant(int32_t(0))));
    // Keyname must be read before TitleCaption, because an absent title defaults to the key name.
    keyName_ = vb::CStr(read("Keyname", vb::Variant(QStringLiteral("T_Text"))));
    isNotNull_ = vb::CBool(read("IsNotNull", vb::Variant(QStringLiteral("False"))));
    const QString title = vb::CStr(read("TitleCaption", vb::Variant(keyName_)));
    // The star is added from IsNotNull, and WriteProperties removes one trailing star. A saved "T"
    // therefore loads as "T*" and saves as "T" again instead of gaining a star each round.
    setTitleCaption(isNotNull_ ? title + QLatin1Char('*') : title);
    dataValue_ = vb::CStr(read("DataValue", vb::Variant(QString())));
    maskValue_ = vb::CStr(read("MaskValue", vb::Variant(QString())));
    locked_ = vb::CBool(read("Locked", vb::Variant(false)));
    onGrid_ = vb::CBool(read("OnGridStyle", vb::Variant(false)));
    captionWidth_ = vb::CLng(read("Captionwidth", vb::Variant(int32_t(1000))));
    kind_ = vb::CLng(read("ShowStyle", vb::Variant(int32_t(0))));
    downString_ = vb::CStr(read("DownString", vb::Variant(QString())));
    boolLmtString_ = vb::CStr(read("BoolLmtString", vb::Variant(QString())));
    lockStyle_ = vb::CLng(read("LockStyle", vb::Variant(QStringLiteral("1"))));
    kind_ = vb::CLng(read("ShowStyle", vb::Variant(int32_t(0))));
    // The colour read here is painted on the composite, filled unless on the grid; it is not
    // stored in backColor_ or sent to the editors.
    const OleColor back = OleColor(vb::CLng(read("BackColor", vb::Variant(int32_t(0)))));
    forms::applyColors(this, back, automation::systemColorRef(automation::syscolor::ButtonText), !onGrid_);
    // The saved kind is shown before the lock state is sent, because Locked and LockStyle go only
    // to the shown editor.
    setShowStyle(kind_);
    // A field saved read-only loads read-only.
    if (FieldEditor *e = shownEditor()) {
        let(e, &Ids::Locked, vb::Variant(locked_));
        let(e, &Ids::LockStyle, vb::Variant(lockStyle_));
    }
}

void QEBXmlText::WriteProperties(automation::PropertyBag &bag)
{
    const auto w = [&](const char *key, const vb::Variant &v, const vb::Variant &def) {
        bag.WriteProperty(QString::fromLatin1(key), v, def);
    };
    // The stored title may carry the star added on load, so one trailing star is removed and the
    // bare text is saved.
    QString title = title_;
    if (title.endsWith(QLatin1Char('*')))
        title.chop(1);
    // Keys such as Keyname and Captionwidth are spelt as ReadProperties reads them, so changing a
    // key here needs the same change there.
    w("Appearance", vb::Variant(Appearance()), vb::Variant(int16_t(1)));
    w("TitleCaption", vb::Variant(title), vb::Variant(keyName_));
    w("Locked", vb::Variant(locked_), vb::Variant(false));
    w("BackColor", vb::Variant(int32_t(backColor_)), vb::Variant(int32_t(0x8000000F)));
    w("LockColor", vb::Variant(int32_t(lockColor_)), vb::Variant(int32_t(0xF7FFFF)));
    w("Keyname", vb::Variant(keyName_), vb::Variant(QStringLiteral("T_Text")));
    w("ShowStyle", vb::Variant(kind_), vb::Variant(int32_t(0)));
    w("MaskValue", vb::Variant(maskValue_), vb::Variant(QString()));
    w("ListValue", vb::Variant(listValue_), vb::Variant(QString()));
    w("DataValue", vb::Variant(dataValue_), vb::Variant(QString()));
    w("DownString", vb::Variant(downString_), vb::Variant(QString()));
    w("BoolLmtString", vb::Variant(boolLmtString_), vb::Variant(QString()));
    w("Captionwidth", vb::Variant(captionWidth_), vb::Variant(QStringLiteral("CondefCaptionwidth")));
    w("OnGridStyle", vb::Variant(onGrid_), vb::Variant(false));
    w("LocationRow", vb::Variant(locationRow_), vb::Variant(int32_t(0)));
    w("LocationCol", vb::Variant(locationCol_), vb::Variant(int32_t(0)));
    w("LockStyle", vb::Variant(lockStyle_), vb::Variant(QStringLiteral("1")));
    w("IsNotNull", vb::Variant(isNotNull_), vb::Variant(QStringLiteral("False")));
}
