#pragma once
// The field editor family: a caption on the left and one field's value on the
// right, edited in place. Every editor has the children LabelCaption (the
// caption, with "*" when the field is required), TextMask (the display box:
// the display value while not editing) and TextValue (the edit box: the
// stored value); each kind adds its own value parts and editing rules in its
// subclass.
//
// Colours are kept as the OLE colours given (a get returns &H8000000F, not
// its RGB) and resolved only to paint. Sizes are 32-bit inside; CaptionWidth
// reads the caption width as 16 bits, saturating at 32767.
//
// Events reach the host twice, as automation events (dispatch identifiers 1
// to 6, arguments by reference) and as Qt signals with reference arguments
// (connect them directly): a value a handler assigns goes back to the editor.
//
// The focus entering or leaving the control as a whole is the host's to watch
// (forms::ControlFocus); the editor has no reaction of its own to it.
#include "field_editors/editors/FieldKinds.h"
#include "field_editors/editors/FieldLayout.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/UserControl.h"
#include <QString>
#include <QWidget>
#include <cstdint>

namespace forms {
class Label;
class TextBox;
class KeyAdapter;
}  // namespace forms

class FieldEditor : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    // Dispatch identifiers of the members. The yes/no option editor declares
    // ForeColor third and numbers IsNotNull to CaptionWidth one lower.
    struct Ids {
        int32_t BackColor, LockColor, IsNotNull, LockStyle, Locked, DataValue, QEBToolTipText, ListValue, KeyName,
            MaskValue, ShowStyle, LocationRow, LocationCol, DownString, BoolLmtString, OnGridStyle, TitleCaption,
            CaptionWidth, ForeColor, Appearance;
    };
    static const Ids kFamilyIds;
    static const Ids kShiftedIds;

    // Events.
    static constexpr int32_t kEventQEBKeyDown = 1;
    static constexpr int32_t kEventQEBAfterDataEdited = 2;
    static constexpr int32_t kEventDoCmdSelect = 3;
    static constexpr int32_t kEventDoKeySelect = 4;
    static constexpr int32_t kEventMouseMove = 5;
    static constexpr int32_t kEventMouseDown = 6;

    // Fixed colours.
    static constexpr automation::OleColor kButtonFace = automation::OleColor(0x8000000F);
    static constexpr automation::OleColor kLightYellow = automation::OleColor(0xF7FFFF);
    static constexpr automation::OleColor kButtonText = automation::OleColor(0x80000012);

    ~FieldEditor() override;

    const automation::TypeInfo &typeInfo() const override;
    virtual const Ids &ids() const { return kFamilyIds; }
    // The editor's own kind and KeyName default.
    QEBShowStyle ownKind() const { return ownKind_; }
    QString defaultKeyName() const { return defaultKeyName_; }

    // ---- members, in the family's slot order ----
    automation::OleColor BackColor() const;
    virtual void setBackColor(automation::OleColor v);
    automation::OleColor LockColor() const { return maskBack_; }
    virtual void setLockColor(automation::OleColor v);
    bool IsNotNull() const { return isNotNull_; }
    void setIsNotNull(bool v);
    int32_t LockStyle() const { return lockStyle_; }
    void setLockStyle(int32_t v);
    bool Locked() const;
    virtual void setLocked(bool v);
    virtual QString DataValue() const;
    virtual void setDataValue(const QString &v);
    QString QEBToolTipText() const;
    void setQEBToolTipText(const QString &v);
    // "" and ignored on kinds without a second value.
    virtual QString ListValue() const { return QString(); }
    virtual void setListValue(const QString &v) { (void)v; }
    QString KeyName() const { return keyName_; }
    void setKeyName(const QString &v);
    virtual QString MaskValue() const;
    void setMaskValue(const QString &v);
    int32_t ShowStyle() const { return kind_; }
    // Stores the editor's own kind whatever the value, then shows its parts.
    void setShowStyle(int32_t v);
    int32_t LocationRow() const { return locationRow_; }
    void setLocationRow(int32_t v);
    int32_t LocationCol() const { return locationCol_; }
    void setLocationCol(int32_t v);
    QString DownString() const { return downString_; }
    virtual void setDownString(const QString &v);
    QString BoolLmtString() const { return boolLmtString_; }
    virtual void setBoolLmtString(const QString &v);
    bool OnGridStyle() const { return onGrid_; }
    virtual void setOnGridStyle(bool v);
    QString TitleCaption() const;
    void setTitleCaption(const QString &v);
    int16_t CaptionWidth() const;
    void setCaptionWidth(int16_t v);
    automation::OleColor ForeColor() const;
    void setForeColor(automation::OleColor v);
    virtual int16_t Appearance() const { return maskAppearance_; }
    virtual void setAppearance(int16_t v);

    // Gives the focus to the part of the field that takes it first.
    void SetFocus();

    // ---- hosting ----
    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // ---- state, for hosts and tests ----
    int32_t captionWidthTwips() const { return captionWidth_; }
    int32_t ValueWidth() const { return valueWidth_; }
    int32_t CaptionGap() const { return captionGap_; }
    int32_t EntryKey() const { return entryKey_; }
    // The display box's border (0 none, 1 single) and alignment (0 left, 1 right).
    int16_t maskBorderStyle() const { return maskBorder_; }
    int16_t maskAlignment() const;
    bool transparentBackground() const { return !autoFillBackground(); }

    forms::Label *LabelCaption = nullptr;
    forms::TextBox *TextMask = nullptr;
    forms::TextBox *TextValue = nullptr;

signals:
    void QEBKeyDown(int16_t &vKeyAscii);
    void QEBAfterDataEdited();
    void DoCmdSelect();
    void DoKeySelect(int16_t &vKeyAscii);
    void MouseMove(int16_t &Button, int16_t &Shift, float &X, float &Y);
    void MouseDown(int16_t &Button, int16_t &Shift, float &X, float &Y);

protected:
    FieldEditor(QEBShowStyle kind, const QString &defaultKeyName, QWidget *parent);

    // A part of the editor, owned by it and joining no host form's order.
    template <class C>
    C *part(const QString &name, QWidget *owner)
    {
        auto *c = new C(name);
        c->setParent(owner);
        return c;
    }

    // ---- the kind's rules ----
    // Shows the parts of the kind. Every kind also runs it at the end of its
    // constructor, so a new editor shows what a loaded one shows: its edit
    // box never lies open under a check box or options, taking the first
    // focus and committing an empty value on the first click.
    virtual void ApplyShowStyle() = 0;
    virtual void BeginEdit() = 0;
    virtual void CommitValue() = 0;
    // Places the caption and the two boxes; kinds place their further parts.
    virtual void LayoutParts();
    // The lock look of the display box; kinds extend it to their frames.
    virtual void applyLockLook();
    // Reading the bag: called after each of the 19 steps (1 to 19), and the
    // closing steps after the last.
    virtual void afterReadStep(int step, automation::PropertyBag &bag)
    {
        (void)step;
        (void)bag;
    }
    virtual void finishLoading();
    // Appearance as the bag writes it: 32-bit on the kinds that keep it in
    // the display box, 16-bit where another part holds it.
    virtual bool appearanceIs16Bit() const { return false; }

    // Reactions to the display box and the edit box, the family's defaults.
    virtual bool maskPassesEnter() const { return true; }
    virtual bool editStartsOnMaskFocus() const { return false; }
    virtual void maskGotFocus() {}
    virtual void maskKeyUp(int16_t &code) { (void)code; }
    virtual void maskKeyPress(int16_t &ascii);
    virtual bool valuePassesEnterOnKeyDown() const { return false; }
    virtual void valueEnterPressed(int16_t &ascii);
    // The edit box's focus-loss steps: commit, display box shown, edit box hidden.
    virtual void valueFocusLoss();
    // The parts that may take the focus, in the editor's tab order.
    virtual QList<QWidget *> focusOrder() const;
    // Whether a part's focus event is the field being entered or left: not
    // the window or a popup taking the keyboard (the field keeps its place),
    // nor the editor or its window going (the host's handlers may use what is
    // already gone).
    bool leavesField(const QEvent *event) const;

    // ---- helpers for the kinds ----
    void raiseQEBKeyDown(int16_t &code);
    void raiseQEBAfterDataEdited();
    void raiseDoCmdSelect();
    void raiseDoKeySelect(int16_t &ascii);
    void notify(const char *name) { PropertyChanged(QString::fromLatin1(name)); }
    // Right-aligns the display box when its text is numeric.
    void alignMask();
    void paintMask();
    void setMaskBorder(int16_t v);
    // The texts of the yes/no kinds: first and second part of BoolLmtString,
    // "是" and "否" when it has fewer than two.
    QString trueText() const;
    QString falseText() const;
    // Runs the layout of the control's present size.
    void relayout();
    // Shows one box and hides the other, keeping the focus in the field.
    void showMaskHideValue();
    // Starting an edit: gives `part` the focus (when it is visible), then
    // hides the display box.
    void hideMaskFocusing(QWidget *part);

    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QEBShowStyle ownKind_;
    QString defaultKeyName_;
    int32_t kind_;
    QString keyName_;
    QString downString_;
    QString boolLmtString_;
    int32_t locationRow_ = 0;
    int32_t locationCol_ = 0;
    int32_t lockStyle_ = QEB3D;
    bool isNotNull_ = false;
    bool onGrid_ = false;
    int32_t captionWidth_ = 1000;
    int32_t valueWidth_ = 0;
    int32_t captionGap_ = 60;
    int32_t entryKey_ = 0;
    automation::OleColor maskBack_ = kLightYellow;
    automation::OleColor valueBack_ = automation::OleColor(0x80000005);
    automation::OleColor boxText_ = automation::OleColor(0x80000008);
    int16_t maskAppearance_ = 1;
    int16_t maskBorder_ = 1;
    bool closingEdit_ = false;
    fieldeditors::FieldPlaces places_;

    forms::KeyAdapter *maskKeys_ = nullptr;
    forms::KeyAdapter *valueKeys_ = nullptr;

private:
    void setBackgroundOpaque(bool opaque);
    void labelMouse(int32_t id, int16_t b, int16_t s, float x, float y);
};

// Paints a box's background and text from OLE colours.
void paintBoxColors(QWidget *box, automation::OleColor back, automation::OleColor fore);
// The same for a part that a lock disables (a check box, an option): its text
// and mark are drawn in the system's grey text colour while it is disabled,
// so a locked field looks locked; the colours of the enabled part are those
// given.
void paintLockablePart(QWidget *part, automation::OleColor back, automation::OleColor fore);
