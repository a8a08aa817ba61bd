/*
 * Builds the date variant: a DatePicker in the value rectangle lies beneath the display box
 * TextMask, while the hidden TextValue holds the date text. An edit shows and focuses the picker.
 * Closing its calendar, releasing Enter in it or focus leaving the field writes the picked date to
 * TextValue and hands over to valueFocusLoss. CommitValue copies that text to TextMask and raises
 * QEBAfterDataEdited only when it differs. applyRange sets the picker's bounds from BoolLmtString,
 * and loading_, set only inside finishLoading, lets a stored range that fails conversion be
 * skipped.
 */
#include "field_editors/editors/QEBXmlTextDate.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/KeyAdapter.h"
#include "platform/forms/MessageService.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include <QFocusEvent>
#include <algorithm>

const QString QEBXmlTextDate::kRangeMessage = QStringLiteral("您输入的日期区间不正确, 请检查后重新输入！");

namespace {

// A bound as "yyyy-mm-dd" when it reads as a date, else as written.
QString boundText(const QString &s)
{
    const auto d = vb::parseDate(s);
    // Rewriting a bound that parses into the yyyy-mm-dd form lets applyRange compare the bounds as
    // text in date order; a bound that does not parse is kept and compared as written.
    return d ? vb::Format(vb::Variant(*d), QStringLiteral("yyyy-mm-dd")) : s;
}

}  // namespace

QEBXmlTextDate::QEBXmlTextDate(QWidget *parent) : FieldEditor(QEBDateSelect, QStringLiteral("T_Date"), parent)
{
    DateSelect = part<forms::DatePicker>(QStringLiteral("DateSelect"), this);
    DateSelect->setValue(vb::DateSerial(2001, 3, 22));
    DateSelect->installEventFilter(this);
    // The calendar closing commits the picked date through DateSelectCloseUp.
    connect(DateSelect, &forms::DatePicker::CloseUp, this, forms::guarded([this] { DateSelectCloseUp(); }));
    auto *keys = new forms::KeyAdapter(DateSelect);
    keys->KeyUp = [this](int16_t &code, int16_t) {
        // Releasing Enter commits as closing the calendar does, then reports QEBKeyDown and zeroes
        // the code.
        if (code != 13)
            return;
        DateSelectCloseUp();
        raiseQEBKeyDown(code);
        code = 0;
    };
    ApplyShowStyle();
}

void QEBXmlTextDate::setLocked(bool v)
{
    TextValue->setReadOnly(v);
    DateSelect->setEnabled(!v);
    // applyLockLook follows the read-only and enabled states just set.
    applyLockLook();
}

void QEBXmlTextDate::setDataValue(const QString &v)
{
    if (kind_ != QEBDateSelect) {
        FieldEditor::setDataValue(v);
        return;
    }
    const vb::DateValue d = vb::CDate(vb::Variant(v));
    const QString text = vb::dateText(d);
    // A date outside the picker's range is the field's value all the same;
    // the picker holds the nearer bound, as an edit would open it.
    const vb::DateValue held = std::clamp(d, DateSelect->MinDate(), DateSelect->MaxDate());
    DateSelect->setValue(held);
    TextValue->setText(text);
    TextMask->setText(text);
}

void QEBXmlTextDate::applyRange()
{
    const int p = boolLmtString_.indexOf(QLatin1Char('/'));
    // An empty string, or one with no '/', leaves the current bounds unchanged.
    if (boolLmtString_.isEmpty() || p < 0)
        return;
    // The split is at the first '/', so "a/b/c" gives the lower bound "a" and the upper bound
    // "b/c".
    const QString lower = boundText(boolLmtString_.left(p));
    const QString upper = boundText(boolLmtString_.mid(p + 1));
    // A reversed range shows kRangeMessage and keeps the old bounds. The try in ApplyShowStyle
    // covers these conversions while loading.
    if (lower <= upper) {
        DateSelect->setMinDate(vb::CDate(vb::Variant(lower)));
        DateSelect->setMaxDate(vb::CDate(vb::Variant(upper)));
    } else {
        forms::MsgBox(kRangeMessage, forms::vbOKOnly, QString(), this);
    }
}

void QEBXmlTextDate::ApplyShowStyle()
{
    if (kind_ != QEBDateSelect)
        return;
    TextValue->setVisible(false);
    TextMask->setVisible(true);
    DateSelect->setVisible(true);
    TextMask->raise();
    // Outside loading, any error from applyRange reaches the caller.
    if (!loading_) {
        applyRange();
        return;
    }
    // A stored range that is no date must not keep the form from loading.
    try {
        applyRange();
    } catch (const vb::Error &) {
    }
}

void QEBXmlTextDate::finishLoading()
{
    loading_ = true;
    // The flag is cleared on every exit, including one thrown from the base loading step, so later
    // ShowStyle changes report errors again.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{loading_};
    FieldEditor::finishLoading();
}

void QEBXmlTextDate::BeginEdit()
{
    if (TextValue->isReadOnly())
        return;
    if (kind_ != QEBDateSelect) {
        TextMask->setVisible(false);
        return;
    }
    DateSelect->setVisible(true);
    hideMaskFocusing(DateSelect);
    // The picker is pulled inside its bounds so the calendar opens on an allowed date, for example
    // on MaxDate when the value lies after it.
    if (DateSelect->Value() > DateSelect->MaxDate())
        DateSelect->setValue(DateSelect->MaxDate());
    if (DateSelect->Value() < DateSelect->MinDate())
        DateSelect->setValue(DateSelect->MinDate());
}

void QEBXmlTextDate::CommitValue()
{
    if (kind_ == QEBDateSelect) {
        // A picked date outside the bounds is stored as the nearer bound instead.
        if (DateSelect->Value() > DateSelect->MaxDate())
            TextValue->setText(vb::dateText(DateSelect->MaxDate()));
        if (DateSelect->Value() < DateSelect->MinDate())
            TextValue->setText(vb::dateText(DateSelect->MinDate()));
        // An unchanged date commits silently, unlike the other editors, which raise on every
        // commit.
        if (TextMask->text() != TextValue->text()) {
            TextMask->setText(TextValue->text());
            TextMask->setToolTip(TextValue->text());
            raiseQEBAfterDataEdited();
        }
    }
    alignMask();
}

void QEBXmlTextDate::DateSelectCloseUp()
{
    TextValue->setText(vb::dateText(DateSelect->Value()));
    valueFocusLoss();
    if (TextMask->isVisibleTo(this)) {
        // closingEdit_ is set while focus moves to the display box, so the picker's FocusOut in
        // eventFilter does not commit a second time.
        closingEdit_ = true;
        TextMask->setFocus();
        closingEdit_ = false;
    }
}

void QEBXmlTextDate::DateSelectLostFocus()
{
    // The picked date is written again, in case focus left without the calendar closing.
    TextValue->setText(vb::dateText(DateSelect->Value()));
    valueFocusLoss();
}

void QEBXmlTextDate::LayoutParts()
{
    FieldEditor::LayoutParts();
    const auto &v = places_.value;
    forms::setTwipsGeometry(DateSelect, v.left, v.top, v.width, v.height);
}

QList<QWidget *> QEBXmlTextDate::focusOrder() const { return {TextMask, DateSelect, TextValue}; }

bool QEBXmlTextDate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DateSelect && event->type() == QEvent::FocusOut) {
        // Only focus leaving the whole field commits; returning false lets the picker still handle
        // the event.
        if (!closingEdit_ && leavesField(event))
            forms::guard([this] { DateSelectLostFocus(); });
        return false;
    }
    return FieldEditor::eventFilter(watched, event);
}
