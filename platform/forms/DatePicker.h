#pragma once
// A date picker: a drop-down calendar edit whose Value is a date of the
// language (time of day kept as set), limited by MinDate and MaxDate. Change
// is raised when the user edits the date; a Value set by code raises none.
// A Value outside the limits raises 380; moving a limit past the held value
// brings the value inside the new limits, as the calendar edit does.
// CloseUp is raised when the drop-down calendar closes (a day picked, Escape
// or a click outside), once the calendar is gone.
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include "platform/vb/Variant.h"
#include <QDateEdit>

namespace forms {

class DatePicker : public Control<QDateEdit> {
    Q_OBJECT
public:
    explicit DatePicker(const QString &name, QWidget *parent = nullptr, int16_t index = -1);

    vb::DateValue Value() const { return value_; }
    void setValue(vb::DateValue v);
    vb::DateValue MinDate() const { return minDate_; }
    void setMinDate(vb::DateValue v);
    vb::DateValue MaxDate() const { return maxDate_; }
    void setMaxDate(vb::DateValue v);

signals:
    void Change();
    void CloseUp();

private:
    void show(vb::DateValue v);
    void userEdited(const QDate &d);

    vb::DateValue value_;
    vb::DateValue minDate_;
    vb::DateValue maxDate_;
    bool setting_ = false;
};

}  // namespace forms
