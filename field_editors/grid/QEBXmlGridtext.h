#pragma once
// The field grid: up to 72 field editors laid out in rows on a panel that a
// vertical scroll bar moves. Five layout strings describe all fields at once:
// TextIndexString (rows and order), TextWidthString (relative widths),
// TextCaptionString, TextKeyNameString (a trailing "*" marks a required
// field) and TextStyleString (kinds). The editors live in six pools, one per
// kind, as numbered elements; element 0 of each pool exists for the grid's
// lifetime and is only hidden when no field uses it.
//
// Hosts and the report library reach the grid late bound by name or dispatch
// identifier (typeInfo()), or call the members directly. Events reach the host
// as Qt signals with reference arguments and as automation events 1 to 7;
// the tab position argument is the grid's CurrentTabIndex itself, so a host
// that assigns it moves the start of the next keyboard step.
#include "field_editors/editors/FieldEditor.h"
#include "field_editors/grid/GridLayout.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/UserControl.h"
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <map>
#include <vector>

namespace forms {
class PictureBox;
class ScrollBar;
}  // namespace forms

class QEBXmlGridtext : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlGridtext";

    // View types (there is no 1) and surface styles.
    enum QEBViewType : int32_t { QEBLowView = 0, QEBMidView = 2, QEBHeightView = 3 };
    enum QEBStyle : int16_t { QEBFlat = 0, QEB3D = 1 };

    // Dispatch identifiers of the properties; the 29 field methods run from
    // kFirstFieldMethod (QEBTextSetFocusByTabIndex) to EditQEBTextState.
    static constexpr int32_t kQEBGridVisible = int32_t(0x6803000E);
    static constexpr int32_t kQEBTextCount = int32_t(0x6803000D);
    static constexpr int32_t kIsSet = int32_t(0x6803000C);
    static constexpr int32_t kQEBRedraw = int32_t(0x6803000B);
    static constexpr int32_t kSetPosition = int32_t(0x6003004E);
    static constexpr int32_t kTextIndexString = int32_t(0x6803000A);
    static constexpr int32_t kTextWidthString = int32_t(0x68030009);
    static constexpr int32_t kAppearance = int32_t(0x68030008);
    static constexpr int32_t kBackColor = int32_t(0x68030007);
    static constexpr int32_t kViewType = int32_t(0x68030006);
    static constexpr int32_t kBorderStyle = int32_t(0x68030005);
    static constexpr int32_t kTextCaptionString = int32_t(0x68030004);
    static constexpr int32_t kTextKeyNameString = int32_t(0x68030003);
    static constexpr int32_t kTextStyleString = int32_t(0x68030002);
    static constexpr int32_t kCaptionWidth = int32_t(0x68030001);
    static constexpr int32_t kEnabled = int32_t(0x68030000);
    static constexpr int32_t kUnloadCtl = int32_t(0x60030050);
    static constexpr int32_t kTextAppearance = int32_t(0x68030051);
    static constexpr int32_t kFirstFieldMethod = int32_t(0x6003000F);

    // Events.
    static constexpr int32_t kEventAfterRowChange = 1;
    static constexpr int32_t kEventBeforeRowChange = 2;
    static constexpr int32_t kEventQEBAfterDataEdited = 3;
    static constexpr int32_t kEventQEBDoCmdSelect = 4;
    static constexpr int32_t kEventQEBDoKeySelect = 5;
    static constexpr int32_t kEventQEBMouseDown = 6;
    static constexpr int32_t kEventQEBScrollChange = 7;

    // Colours of the captions and of the panel while a field is dragged.
    static constexpr automation::OleColor kCaptionColor = automation::OleColor(0x80000012);
    static constexpr automation::OleColor kCurrentCaptionColor = automation::OleColor(0xC00000);
    static constexpr automation::OleColor kDragColor = automation::OleColor(0x80000010);

    explicit QEBXmlGridtext(QWidget *parent = nullptr);
    ~QEBXmlGridtext() override;

    const automation::TypeInfo &typeInfo() const override;

    // ---- one field (vIndexOrKeyName: a number, rounded halves to even, or a
    // key name; a key name no field has gives a message and error 9) ----
    void QEBTextSetFocusByTabIndex(int16_t vTabIndex);
    int16_t QEBTextIndexByKeyName(const QString &vKeyName);
    void QEBTextSetFocusByIndex(const QString &vIndexOrKeyName);
    QString QEBTextTabIndex(const QString &vIndexOrKeyName);
    QString QEBTextIndex(int16_t vTabIndex) const;
    QString QEBTextKeyname(int16_t vIndex) const;
    QString QEBTextCaption(const QString &vIndexOrKeyName);
    QString QEBTextDataValue(const QString &vIndexOrKeyName);
    int32_t QEBTextWidth(const QString &vIndexOrKeyName);
    bool QEBTextIsNotNull(const QString &vIndexOrKeyName);
    int32_t ShowStyle(const QString &vIndexOrKeyName);
    int32_t LocationX(const QString &vIndexOrKeyName);
    int32_t LocationY(const QString &vIndexOrKeyName);
    QString QEBTextMaskValue(const QString &vIndexOrKeyName);
    int32_t QEBTextLockStyle(const QString &vIndexOrKeyName);
    QString QEBTextDownstring(const QString &vIndexOrKeyName);
    QString QEBTextBoolLmtstring(const QString &vIndexOrKeyName);
    QString QEBTextListValue(const QString &vIndexOrKeyName);
    // "True" or "False": the editor's own Visible, whatever its parents show.
    QString QEBTextVisible(const QString &vIndexOrKeyName);
    bool QEBTextLocked(const QString &vIndexOrKeyName);
    // The setters return True once the value is set (the lock style setter
    // the style now set); a failure raises.
    bool EditQEBTextDataValue(const QString &vDataValue, const QString &vIndexOrKeyName);
    bool EditQEBTextMaskValue(const QString &vMaskValue, const QString &vIndexOrKeyName);
    bool EditQEBTextListValue(const QString &vListValue, const QString &vIndexOrKeyName);
    bool EditQEBTextCaption(const QString &vCaption, const QString &vIndexOrKeyName);
    bool EditQEBTextVisible(bool vVisible, const QString &vIndexOrKeyName);
    int32_t EditQEBTextLockStyle(int32_t vLockStyle, const QString &vIndexOrKeyName);
    bool EditQEBTextLocked(bool vLocked, const QString &vIndexOrKeyName);
    bool EditQEBTextIsNotNull(bool vIsNotNull, const QString &vIndexOrKeyName);
    // Re-defines field vIndex: its kind (the editor is made anew when it
    // differs), lists, place, key name and caption.
    void EditQEBTextState(int32_t vShowStyle, const QString &vKeyName, const QString &vCaption, int16_t vIndex,
                          const QString &vDownstring = QString(), const QString &vBoolLmtstring = QString(),
                          int32_t vLocationX = 0, int32_t vLocationY = 0);

    // ---- grid properties ----
    bool QEBGridVisible() const;
    void setQEBGridVisible(bool v);
    int16_t QEBTextCount() const { return int16_t(count_); }
    void setQEBTextCount(int16_t v);
    bool IsSet() const { return isSet_; }
    void setIsSet(bool v);
    bool QEBRedraw() const { return redraw_; }
    void setQEBRedraw(bool v);
    // The layout pass.
    void SetPosition();
    QString TextIndexString() const { return storedIndexString_; }
    void setTextIndexString(const QString &v);
    QString TextWidthString() const { return storedWidthString_; }
    void setTextWidthString(const QString &v);
    int16_t Appearance() const { return appearance_; }
    void setAppearance(int16_t v);
    automation::OleColor BackColor() const { return backColor_; }
    void setBackColor(automation::OleColor v);
    int32_t ViewType() const { return viewType_; }
    void setViewType(int32_t v);
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t v);
    QString TextCaptionString();
    void setTextCaptionString(const QString &v);
    QString TextKeyNameString();
    void setTextKeyNameString(const QString &v);
    QString TextStyleString() const { return storedStyleString_; }
    void setTextStyleString(const QString &v);
    int16_t CaptionWidth() const { return captionWidth_; }
    void setCaptionWidth(int16_t v);
    bool Enabled() const;
    void setEnabled(bool v);
    void UnloadCtl();
    int16_t TextAppearance() const;
    void setTextAppearance(int16_t v);

    // ---- hosting ----
    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // ---- state, for hosts and tests ----
    fieldgrid::Geometry geometry() const { return fieldgrid::Geometry{viewType_}; }
    // The editor of a field (error 9 out of range, 91 without an editor).
    FieldEditor *fieldEditor(int i) const;
    int fieldKind(int i) const { return i >= 0 && i < int(FieldKinds.size()) ? FieldKinds[size_t(i)] : 0; }
    int editorSlot(int i) const { return i >= 0 && i < int(EditorSlots.size()) ? EditorSlots[size_t(i)] : 0; }
    // The elements of a kind's pool, by element number.
    const std::map<int, FieldEditor *> &pool(int kind) const { return pools_[size_t(kind)]; }
    const QHash<QString, int> &editorKeys() const { return EditorKeys; }
    const std::vector<int> &tabOrder() const { return TabOrder; }
    const std::vector<float> &widthRates() const { return WidthRates; }
    int16_t currentTabIndex() const { return CurrentTabIndex; }
    int16_t currentField() const { return CurrentField; }
    automation::OleColor savedBackColor() const { return SavedBackColor; }
    static int tabIndexOf(const QWidget *editor);
    // The grid's inside, in twips.
    int32_t innerWidth() const;
    int32_t innerHeight() const;

    forms::PictureBox *Pic = nullptr;
    forms::ScrollBar *ScrollBar = nullptr;

signals:
    void AfterRowChange(int16_t &NewTabIndex, int16_t &NewIndex, QString &NewKeyName);
    void BeforeRowChange(int16_t &TabIndex, int16_t &Index, QString &KeyName);
    void QEBAfterDataEdited(int16_t &TabIndex, int16_t &Index, QString &KeyName);
    void QEBDoCmdSelect(int32_t &vx, int32_t &vy, int16_t &TabIndex, int16_t &Index, QString &KeyName);
    void QEBDoKeySelect(int32_t &vx, int32_t &vy, int16_t &TabIndex, int16_t &Index, QString &KeyName,
                        int16_t &vKeyAscii);
    void QEBMouseDown(int32_t &vx, int32_t &vy, int16_t &Button, int16_t &TabIndex, int16_t &Index, QString &KeyName);
    void QEBScrollChange();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // Loading and placing.
    void ReloadFields(int32_t count);
    void LoadFieldControls();
    void SetScrollRange();
    void SetFieldsBackColor(automation::OleColor c);
    void SetFieldsAppearance(int16_t a);
    void ReplaceFieldControl(int16_t i, int32_t k);
    FieldEditor *createElement(int kind, int number);
    void destroyElement(int kind, int number);
    int lowestFreeElement(int kind, int exceptField) const;
    void rebuildEditorKeys();
    static int poolOf(int32_t kind) { return kind >= 0 && kind <= 5 ? int(kind) : 0; }

    // Field access.
    int resolve(const QString &vIndexOrKeyName);
    int findKeyName(const QString &vKeyName);
    FieldEditor *fieldOf(const QString &vIndexOrKeyName) { return fieldEditor(resolve(vIndexOrKeyName)); }
    struct Anchor {
        int32_t x, y;
    };
    Anchor FieldAnchor(int i) const;

    // Focus, keys and events.
    int fieldOfEditor(FieldEditor *e) const;
    void FieldGotFocus(int i);
    void FieldLostFocus(int i);
    void MoveFieldFocus(int16_t k);
    void FieldMouseDown(int i, int16_t &Button, float X, float Y);
    void Pic_DragDrop(QWidget *Source, float X, float Y);
    void Pic_MouseDown(int16_t Button);
    void ScrollBar_Change();
    void setCaptionColor(int field, automation::OleColor c);
    void scrollTo(double v);
    void connectEditor(FieldEditor *e);

    void notify(const char *name) { PropertyChanged(QString::fromLatin1(name)); }
    void paintSurface();

    int32_t count_ = 1;
    bool redraw_ = true;
    int32_t viewType_ = 0;
    int16_t captionWidth_ = 1000;
    bool isSet_ = false;
    std::vector<QPointer<FieldEditor>> FieldEditors;
    std::vector<int32_t> FieldKinds;
    std::vector<int> EditorSlots;
    std::vector<float> WidthRates;
    QHash<QString, int> EditorKeys;
    std::vector<int> TabOrder;
    std::vector<int> RowFields;
    QString storedCaptionString_, storedKeyNameString_, storedStyleString_, storedIndexString_, storedWidthString_;
    automation::OleColor SavedBackColor = automation::OleColor(0x8000000F);
    int16_t LastKeyIndex = 0;
    int16_t CurrentTabIndex = 0;
    int16_t CurrentField = 0;
    int32_t DragOffsetX = 0, DragOffsetY = 0;

    int16_t appearance_ = 1;
    automation::OleColor backColor_ = automation::OleColor(0x8000000F);
    int16_t borderStyle_ = 0;
    std::array<std::map<int, FieldEditor *>, 6> pools_;
};
