#pragma once
// The date range selector: a start date and an end date, each in a date
// picker behind a caption label, and a "..." button with preset periods; in
// single-date mode only the start date and a "..." button with single days.
// Every change of a date raises DateChange with both days. Dates given to
// DateBF and DateED, and range presets, are clamped to MinDate and MaxDate.
#include "platform/automation/OleColor.h"
#include "platform/automation/UserControl.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <QWidget>
#include <cstdint>

namespace forms {
class CommandButton;
class DatePicker;
class Label;
class MenuItem;
class PopupMenu;
}  // namespace forms

class H7DateSel : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "H7DateSel";

    // Dispatch identifiers, in slot order.
    static constexpr int32_t kDateBFCaption = int32_t(0x68030004);
    static constexpr int32_t kDateEDCaption = int32_t(0x68030003);
    static constexpr int32_t kLabBackColor = int32_t(0x68030002);
    static constexpr int32_t kDateBF = int32_t(0x68030001);
    static constexpr int32_t kDateED = int32_t(0x68030000);
    static constexpr int32_t kSingleDate = int32_t(0x68030005);
    static constexpr int32_t kForeColor = int32_t(0x68030006);
    static constexpr int32_t kMaxDate = int32_t(0x68030008);
    static constexpr int32_t kMinDate = int32_t(0x68030007);
    static constexpr int32_t kNoLimit = int32_t(0x68030009);
    static constexpr int32_t kEventDateChange = 1;

    explicit H7DateSel(QWidget *parent = nullptr);
    ~H7DateSel() override;

    const automation::TypeInfo &typeInfo() const override;

    QString DateBFCaption() const;
    void setDateBFCaption(const QString &v);
    QString DateEDCaption() const;
    void setDateEDCaption(const QString &v);
    automation::OleColor LabBackColor() const { return labBackColor_; }
    void setLabBackColor(automation::OleColor c);
    // The pickers' days at midnight.
    vb::DateValue DateBF() const;
    void setDateBF(vb::DateValue d);
    vb::DateValue DateED() const;
    void setDateED(vb::DateValue d);
    bool SingleDate() const { return singleDate_; }
    void setSingleDate(bool v);
    automation::OleColor ForeColor() const { return foreColor_; }
    void setForeColor(automation::OleColor c);
    vb::DateValue MaxDate() const { return maxDate_; }
    void setMaxDate(vb::DateValue d);
    vb::DateValue MinDate() const { return minDate_; }
    void setMinDate(vb::DateValue d);
    bool NoLimit() const { return noLimit_; }
    void setNoLimit(bool v);

    void InitProperties() override;
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    // Children, with the names they carry.
    forms::Label *BFLab;
    forms::DatePicker *BFPicker;
    forms::Label *EDLab;
    forms::DatePicker *EDPicker;
    forms::CommandButton *CmdSel;
    forms::CommandButton *CmdS;
    forms::PopupMenu *MenuDate;
    forms::PopupMenu *MenuSingle;

signals:
    void DateChange(vb::DateValue vDateBF, vb::DateValue vDateED);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void ArrangeControls();
    vb::DateValue clamp(vb::DateValue d) const;
    void raiseDateChange();
    void applyRange(vb::DateValue start, vb::DateValue end);
    void CmdSel_Click();
    void CmdS_Click();
    void MenuU_Click();

    automation::OleColor labBackColor_ = automation::OleColor(0x8000000F);
    bool singleDate_ = false;
    automation::OleColor foreColor_ = automation::OleColor(0);
    vb::DateValue maxDate_;
    vb::DateValue minDate_;
    bool noLimit_ = false;
};
