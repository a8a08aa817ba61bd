#pragma once
// The composite field: one field of any kind. It holds one editor of each of
// the six kinds and shows the one its ShowStyle names, filling the control
// (none for a kind outside 0 to 5). Every value set on it is kept here first
// and then passed on, by dispatch identifier, to the shown editor or to all
// six; DataValue, ListValue and MaskValue are read back from the shown editor.
// The editors' key and edit events reach the host as the composite's own.
#include "field_editors/editors/FieldEditor.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/UserControl.h"
#include <QWidget>
#include <array>

class QEBXmlTextBox;
class QEBXmlTextDate;
class QEBXmlTextBoolBox;
class QEBXmlTextBoolSlt;
class QEBXmlTextList;
class QEBXmlTextCmd;

class QEBXmlText : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlText";
    // Dispatch identifiers, in slot order.
    static constexpr int32_t kBackColor = int32_t(0x68030011);
    static constexpr int32_t kLockColor = int32_t(0x68030010);
    static constexpr int32_t kIsNotNull = int32_t(0x6803000F);
    static constexpr int32_t kLockStyle = int32_t(0x6803000E);
    static constexpr int32_t kLocked = int32_t(0x6803000D);
    static constexpr int32_t kDataValue = int32_t(0x6803000C);
    static constexpr int32_t kQEBToolTipText = int32_t(0x6803000B);
    static constexpr int32_t kListValue = int32_t(0x6803000A);
    static constexpr int32_t kKeyName = int32_t(0x68030009);
    static constexpr int32_t kMaskValue = int32_t(0x68030008);
    static constexpr int32_t kShowStyle = int32_t(0x68030007);
    static constexpr int32_t kLocationRow = int32_t(0x68030006);
    static constexpr int32_t kLocationCol = int32_t(0x68030005);
    static constexpr int32_t kDownString = int32_t(0x68030004);
    static constexpr int32_t kBoolLmtString = int32_t(0x68030003);
    static constexpr int32_t kOnGridStyle = int32_t(0x68030002);
    static constexpr int32_t kTitleCaption = int32_t(0x68030001);
    static constexpr int32_t kCaptionWidth = int32_t(0x68030000);
    static constexpr int32_t kAppearance = int32_t(0x68030012);

    explicit QEBXmlText(QWidget *parent = nullptr);
    ~QEBXmlText() override;

    const automation::TypeInfo &typeInfo() const override;

    automation::OleColor BackColor() const { return backColor_; }
    void setBackColor(automation::OleColor v);
    automation::OleColor LockColor() const { return lockColor_; }
    void setLockColor(automation::OleColor v);
    bool IsNotNull() const { return isNotNull_; }
    void setIsNotNull(bool v);
    int32_t LockStyle() const { return lockStyle_; }
    void setLockStyle(int32_t v);
    bool Locked() const { return locked_; }
    void setLocked(bool v);
    QString DataValue() const;
    void setDataValue(const QString &v);
    QString QEBToolTipText() const { return toolTip_; }
    void setQEBToolTipText(const QString &v);
    QString ListValue() const;
    void setListValue(const QString &v);
    QString KeyName() const { return keyName_; }
    void setKeyName(const QString &v);
    QString MaskValue() const;
    void setMaskValue(const QString &v);
    int32_t ShowStyle() const { return kind_; }
    void setShowStyle(int32_t v);
    int32_t LocationRow() const { return locationRow_; }
    void setLocationRow(int32_t v);
    int32_t LocationCol() const { return locationCol_; }
    void setLocationCol(int32_t v);
    QString DownString() const { return downString_; }
    void setDownString(const QString &v);
    QString BoolLmtString() const { return boolLmtString_; }
    void setBoolLmtString(const QString &v);
    bool OnGridStyle() const { return onGrid_; }
    void setOnGridStyle(bool v);
    QString TitleCaption() const { return title_; }
    void setTitleCaption(const QString &v);
    int16_t CaptionWidth() const;
    void setCaptionWidth(int16_t v);
    int16_t Appearance() const;
    void setAppearance(int16_t v);

    void InitProperties() override {}
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // The editor shown, or none.
    FieldEditor *shownEditor() const;
    // The six editors in the order a value for all of them takes.
    std::array<FieldEditor *, 6> editorsInOrder() const;

    QEBXmlTextBox *QEBXmlTextBox1 = nullptr;
    QEBXmlTextDate *QEBXmlTextDate1 = nullptr;
    QEBXmlTextBoolBox *QEBXmlTextBoolBox1 = nullptr;
    QEBXmlTextBoolSlt *QEBXmlTextBoolSlt1 = nullptr;
    QEBXmlTextList *QEBXmlTextList1 = nullptr;
    QEBXmlTextCmd *QEBXmlTextCmd1 = nullptr;

signals:
    void QEBKeyDown(int16_t &vKeyAscii);
    void QEBAfterDataEdited();
    void DoCmdSelect();
    void DoKeySelect(int16_t &vKeyAscii);
    void MouseMove(int16_t &Button, int16_t &Shift, float &X, float &Y);
    void MouseDown(int16_t &Button, int16_t &Shift, float &X, float &Y);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    using Slot = int32_t FieldEditor::Ids::*;
    static void let(FieldEditor *e, Slot slot, const vb::Variant &v);
    static vb::Variant get(FieldEditor *e, Slot slot);
    void toShown(Slot slot, const vb::Variant &v);
    void toAll(Slot slot, const vb::Variant &v);
    void Layout();
    void notify(const char *name) { PropertyChanged(QString::fromLatin1(name)); }

    automation::OleColor backColor_ = 0;
    automation::OleColor lockColor_ = 0;
    mutable QString dataValue_, maskValue_, listValue_;
    QString toolTip_;
    bool locked_ = false;
    QString keyName_ = QStringLiteral("T_Text");
    int32_t captionWidth_ = 1000;
    bool onGrid_ = false;
    int32_t kind_ = 0;
    QString downString_, boolLmtString_, title_;
    int32_t locationRow_ = 0, locationCol_ = 0;
    int32_t lockStyle_ = QEB3D;
    bool isNotNull_ = false;
};
