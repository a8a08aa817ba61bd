#pragma once
// The period dialog "日期选择": fifteen periods in three columns (the current
// period, the previous one, and one the user picks with an input of its own).
// Every choice writes the period into DateSelModule at once; OK (or a double
// click on an option) sets mDateOK and closes, any other way of closing
// leaves it False. "今天(&T)" is chosen when the dialog opens.
#include "platform/forms/Form.h"
#include <array>

class QGroupBox;

namespace forms {
class ComboBox;
class CommandButton;
class DatePicker;
class OptionButton;
}  // namespace forms

class FrmDateSel : public forms::Form {
    Q_OBJECT
public:
    explicit FrmDateSel(QWidget *parent = nullptr);

    QGroupBox *Frame1;
    std::array<forms::OptionButton *, 5> OptDate;   // 今天 本周 本月 本季 今年
    std::array<forms::OptionButton *, 5> OptDateS;  // 昨天 上周 上月 上季 去年
    std::array<forms::OptionButton *, 5> OptDateM;  // 某天 某周 某月 某季 某年
    forms::DatePicker *DtpDay;
    forms::DatePicker *ComWeek;
    forms::ComboBox *ComMonth;
    forms::ComboBox *ComQuer;
    forms::ComboBox *ComYear;
    forms::CommandButton *CmdOK;
    forms::CommandButton *CmdCancel;

protected:
    void Form_Load() override;

private:
    void FillPeriodLists();
    void enableInputs(int index);
    void OptDate_Click(int index);
    void OptDateS_Click(int index);
    void OptDateM_Click(int index);
    void DtpDay_Change();
    void ComWeek_Change();
    void ComMonth_Click();
    void ComQuer_Click();
    void ComYear_Click();
    void CmdOK_Click();
};
