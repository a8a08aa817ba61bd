#pragma once
// The date editor: a caption and one date. The display box shows the
// committed date; an edit opens a drop-down date picker in its place, and
// closing the calendar, Enter released in the picker or leaving it commits the
// picked date. BoolLmtString may hold a range "lower/upper"; it takes effect
// when ShowStyle is set or the editor loads, and a range in the wrong order is
// refused with a message. Dates as text use the run time's "yyyy-mm-dd".
#include "field_editors/editors/FieldEditor.h"

namespace forms {
class DatePicker;
}

class QEBXmlTextDate : public FieldEditor {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBXmlTextDate";
    static const QString kRangeMessage;  // "您输入的日期区间不正确, 请检查后重新输入！"

    explicit QEBXmlTextDate(QWidget *parent = nullptr);

    void setLocked(bool v) override;
    void setDataValue(const QString &v) override;

    forms::DatePicker *DateSelect = nullptr;

protected:
    void ApplyShowStyle() override;
    void BeginEdit() override;
    void CommitValue() override;
    void LayoutParts() override;
    void finishLoading() override;
    QList<QWidget *> focusOrder() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyRange();
    void DateSelectCloseUp();
    void DateSelectLostFocus();
    bool loading_ = false;
};
