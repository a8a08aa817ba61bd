/*
 * Implements a date-range control: two labelled pickers for the start and end, a "..." button with
 * a menu of preset ranges, and a "更多" item that opens the period dialog. In single-date mode the
 * end label, end picker and range button are hidden, and a second button offers single days for
 * the start picker. Property setters, menus and the dialog all clamp dates to [minDate_, maxDate_]
 * and then call raiseDateChange, which reports both days as a Qt signal and as an automation
 * event. ArrangeControls lays the children out left to right and is rerun after any caption, mode
 * or size change. Properties are saved and restored through a property bag.
 */
#include "controls/date_select/H7DateSel.h"
#include "controls/date_select/DateSelModule.h"
#include "controls/date_select/FrmDateSel.h"
#include "controls/date_select/Periods.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Label.h"
#include "platform/forms/PopupMenu.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include <cmath>

namespace {

using datesel::Preset;
using datesel::SingleDay;

// Cut toward zero: before 1899-12-30 the fraction still counts forward
// within the day, so rounding down would give the day before.
vb::DateValue dayOf(vb::DateValue d) { return vb::DateValue{std::trunc(d.serial)}; }
// Used as the maximum whenever NoLimit is on.
vb::DateValue pickerHighest() { return vb::DateSerial(9999, 12, 31); }

struct RangeItem {
    const char *name;
    const char *caption;
    Preset preset;
};
// Entries with caption "-" are separators; their preset is never used, because every loop over the
// table skips them.
constexpr RangeItem kRangeItems[] = {
    {"MenuT", "今天[&T]", Preset::Today},        {"MenuE", "昨天[&E]", Preset::Yesterday},
    {"MenuW", "本周[&W]", Preset::ThisWeek},     {"L", "-", Preset::Today},
    {"MenuM", "本月[&M]", Preset::ThisMonth},    {"MenuL", "上月[&L]", Preset::LastMonth},
    {"MenuQ", "本季[&Q]", Preset::ThisQuarter},  {"MenuG", "上季[&G]", Preset::LastQuarter},
    {"M", "-", Preset::Today},                   {"MenuY", "今年[&Y]", Preset::ThisYear},
    {"MenuH", "去年[&H]", Preset::LastYear},
};

struct SingleItem {
    const char *name;
    const char *caption;
    SingleDay day;
};
constexpr SingleItem kSingleItems[] = {
    {"QDate", "前天[&S]", SingleDay::DayBeforeYesterday},
    {"ZDate", "昨天[&Y]", SingleDay::Yesterday},
    {"JDate", "今天[&T]", SingleDay::Today},
    {"D", "-", SingleDay::Today},
    {"SZDate", "上周该天[&H]", SingleDay::SameDayLastWeek},
    {"SYDate", "上月该天[&M]", SingleDay::SameDayLastMonth},
    {"SNDate", "上年该天[&N]", SingleDay::SameDayLastYear},
};

// Only the exact one-character caption "-" counts as a separator.
bool isSeparator(const char *caption) { return caption[0] == '-' && caption[1] == '\0'; }

// Children are made with the control as parent: they belong to the control,
// not to the host form's control order.
template <class T>
T *child(const char *name, QWidget *owner)
{
    auto *c = new T(QString::fromLatin1(name));
    c->setParent(owner);
    return c;
}

}  // namespace

H7DateSel::H7DateSel(QWidget *parent) : QWidget(parent)
{
    // Each call makes its own font object, so the two buttons do not share one.
    auto buttonFont = [] { return std::make_shared<automation::Font>(QStringLiteral("Arial"), 8.25, true); };

    BFLab = child<forms::Label>("BFLab", this);
    BFLab->setAutoSize(true);
    BFLab->setCaption(QStringLiteral("期初"));
    BFPicker = child<forms::DatePicker>("BFPicker", this);
    // Only the size matters here; ArrangeControls sets the positions.
    BFPicker->Move(0, 0, 1335, 300);
    EDLab = child<forms::Label>("EDLab", this);
    EDLab->setAutoSize(true);
    EDLab->setCaption(QStringLiteral("期末"));
    EDPicker = child<forms::DatePicker>("EDPicker", this);
    EDPicker->Move(0, 0, 1335, 300);
    CmdSel = child<forms::CommandButton>("CmdSel", this);
    CmdS = child<forms::CommandButton>("CmdS", this);
    for (forms::CommandButton *b : {CmdSel, CmdS}) {
        b->setCaption(QStringLiteral("..."));
        b->setFont(buttonFont());
        b->Move(0, 0, 300, 300);
    }
    // Hidden until SingleDate is turned on.
    CmdS->setVisible(false);
    // The pickers are narrow: a frameless edit in a slightly smaller font
    // shows the whole date beside the drop-down button.
    for (forms::DatePicker *p : {BFPicker, EDPicker}) {
        p->setFrame(false);
        QFont f = p->font();
        f.setPointSizeF(8);
        p->setFont(f);
    }

    MenuDate = new forms::PopupMenu(QStringLiteral("MenuDate"), QStringLiteral(" "), this);
    for (const RangeItem &r : kRangeItems) {
        forms::MenuItem *item = MenuDate->addItem(QString::fromLatin1(r.name), QString::fromUtf8(r.caption));
        if (isSeparator(r.caption))
            continue;
        const Preset preset = r.preset;
        // The period is computed from today when the item is clicked, then clamped by applyRange.
        connect(item, &forms::MenuItem::Click, this, forms::guarded([this, preset] {
                    const datesel::Period p = datesel::presetPeriod(preset, vb::Date());
                    applyRange(p.start, p.end);
                }));
    }
    // Added after the loop and not listed in kRangeItems, so CmdSel_Click never changes whether
    // "更多" is enabled.
    MenuDate->addItem(QStringLiteral("H"), QStringLiteral("-"));
    connect(MenuDate->addItem(QStringLiteral("MenuU"), QStringLiteral("更多[&U]")), &forms::MenuItem::Click, this,
            forms::guarded([this] { MenuU_Click(); }));

    MenuSingle = new forms::PopupMenu(QStringLiteral("MenuSingle"), QString(), this);
    for (const SingleItem &s : kSingleItems) {
        forms::MenuItem *item = MenuSingle->addItem(QString::fromLatin1(s.name), QString::fromUtf8(s.caption));
        if (isSeparator(s.caption))
            continue;
        const SingleDay day = s.day;
        connect(item, &forms::MenuItem::Click, this, forms::guarded([this, day] {
                    // Sets the start picker without clamp; CmdS_Click has already disabled days
                    // outside the limits.
                    BFPicker->setValue(datesel::singleDay(day, vb::Date()));
                    raiseDateChange();
                }));
    }

    connect(CmdSel, &QPushButton::clicked, this, forms::guarded([this] { CmdSel_Click(); }));
    connect(CmdS, &QPushButton::clicked, this, forms::guarded([this] { CmdS_Click(); }));
    connect(BFPicker, &forms::DatePicker::Change, this, forms::guarded([this] { raiseDateChange(); }));
    connect(EDPicker, &forms::DatePicker::Change, this, forms::guarded([this] { raiseDateChange(); }));

    // Creation: today to a week later, limits of a new instance.
    BFPicker->setValue(vb::Date());
    // maxDate_ below only limits later clamps; the pickers' own limits are not changed here, so
    // this end date is kept.
    EDPicker->setValue(vb::DateAdd(QStringLiteral("d"), 7, vb::Date()));
    maxDate_ = vb::Date();
    // Starts from the picker's own lowest date.
    minDate_ = BFPicker->MinDate();

    forms::setTwipsGeometry(this, 0, 0, 4170, 495);
    // Places the children and sets the width from the last button's right edge.
    ArrangeControls();
}

H7DateSel::~H7DateSel() = default;

const automation::TypeInfo &H7DateSel::typeInfo() const
{
    // Built once on first use and shared by every instance.
    static const automation::TypeInfo info = [] {
        using T = H7DateSel;
        using automation::coerce::toBoolean;
        using automation::coerce::toString;
        // Date properties go through lambdas that wrap DateValue into a Variant and read it back
        // with asDate, so their setters still clamp.
        auto date = [](vb::DateValue d) { return vb::Variant(d); };
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        b.property(QStringLiteral("DateBFCaption"), kDateBFCaption, &T::DateBFCaption, &T::setDateBFCaption)
            .property(QStringLiteral("DateEDCaption"), kDateEDCaption, &T::DateEDCaption, &T::setDateEDCaption)
            .property(QStringLiteral("LabBackColor"), kLabBackColor, &T::LabBackColor, &T::setLabBackColor)
            .property(
                QStringLiteral("DateBF"), kDateBF, [date](T &t) { return date(t.DateBF()); },
                [](T &t, const vb::Variant &v) { t.setDateBF(v.asDate()); })
            .property(
                QStringLiteral("DateED"), kDateED, [date](T &t) { return date(t.DateED()); },
                [](T &t, const vb::Variant &v) { t.setDateED(v.asDate()); })
            .property(QStringLiteral("SingleDate"), kSingleDate, &T::SingleDate, &T::setSingleDate)
            .property(QStringLiteral("ForeColor"), kForeColor, &T::ForeColor, &T::setForeColor)
            .property(
                QStringLiteral("MaxDate"), kMaxDate, [date](T &t) { return date(t.MaxDate()); },
                [](T &t, const vb::Variant &v) { t.setMaxDate(v.asDate()); })
            .property(
                QStringLiteral("MinDate"), kMinDate, [date](T &t) { return date(t.MinDate()); },
                [](T &t, const vb::Variant &v) { t.setMinDate(v.asDate()); })
            .property(QStringLiteral("NoLimit"), kNoLimit, &T::NoLimit, &T::setNoLimit)
            .event(QStringLiteral("DateChange"), kEventDateChange);
        return b.build();
    }();
    return info;
}

// ---- properties -----------------------------------------------------------

QString H7DateSel::DateBFCaption() const { return BFLab->Caption(); }

void H7DateSel::setDateBFCaption(const QString &v)
{
    BFLab->setCaption(v);
    // The label sizes itself to the caption, so everything to its right must move.
    ArrangeControls();
}

QString H7DateSel::DateEDCaption() const { return EDLab->Caption(); }

void H7DateSel::setDateEDCaption(const QString &v)
{
    EDLab->setCaption(v);
    ArrangeControls();
}

void H7DateSel::setLabBackColor(automation::OleColor c)
{
    BFLab->setBackColor(c);
    EDLab->setBackColor(c);
    // Kept for WriteProperties.
    labBackColor_ = c;
    PropertyChanged(QStringLiteral("LabBackColor"));
}

// Truncated to the day, so any time part in the picker is ignored.
vb::DateValue H7DateSel::DateBF() const { return dayOf(BFPicker->Value()); }
vb::DateValue H7DateSel::DateED() const { return dayOf(EDPicker->Value()); }

void H7DateSel::setDateBF(vb::DateValue d)
{
    // Clamped to [minDate_, maxDate_]; DateChange is raised even when the value did not change.
    BFPicker->setValue(clamp(d));
    raiseDateChange();
}

void H7DateSel::setDateED(vb::DateValue d)
{
    EDPicker->setValue(clamp(d));
    raiseDateChange();
}

void H7DateSel::setSingleDate(bool v)
{
    singleDate_ = v;
    // Single-date mode keeps only the start label and picker, and swaps the range button for the
    // single-day one.
    EDLab->setVisible(!v);
    EDPicker->setVisible(!v);
    CmdSel->setVisible(!v);
    CmdS->setVisible(v);
    ArrangeControls();
}

void H7DateSel::setForeColor(automation::OleColor c)
{
    foreColor_ = c;
    BFLab->setForeColor(c);
    EDLab->setForeColor(c);
    PropertyChanged(QStringLiteral("ForeColor"));
}

void H7DateSel::setMaxDate(vb::DateValue d)
{
    maxDate_ = d;
    // Reported with the given value; with noLimit_ the given value is then replaced by the highest
    // date, and both pickers get the same maximum.
    PropertyChanged(QStringLiteral("MaxDate"));
    if (noLimit_)
        maxDate_ = pickerHighest();
    EDPicker->setMaxDate(maxDate_);
    BFPicker->setMaxDate(maxDate_);
}

void H7DateSel::setMinDate(vb::DateValue d)
{
    minDate_ = d;
    PropertyChanged(QStringLiteral("MinDate"));
    // The current picker values are not reclamped here.
    BFPicker->setMinDate(d);
    EDPicker->setMinDate(d);
}

void H7DateSel::setNoLimit(bool v)
{
    noLimit_ = v;
    PropertyChanged(QStringLiteral("NoLimit"));
    // Turning NoLimit off resets the maximum to today, not to an earlier MaxDate.
    maxDate_ = v ? pickerHighest() : vb::Date();
    EDPicker->setMaxDate(maxDate_);
    BFPicker->setMaxDate(maxDate_);
}

// ---- behaviour ------------------------------------------------------------

vb::DateValue H7DateSel::clamp(vb::DateValue d) const
{
    // Checked in this order, so when minDate_ is above maxDate_ the result is maxDate_. Example:
    // min 100, max 200, d 250 gives 200; d 50 gives 100.
    if (d < minDate_)
        d = minDate_;
    if (d > maxDate_)
        d = maxDate_;
    return d;
}

void H7DateSel::raiseDateChange()
{
    const vb::DateValue bf = DateBF();
    const vb::DateValue ed = DateED();
    // Both days are whole days from DateBF and DateED, read after any change.
    emit DateChange(bf, ed);
    // The handlers get copies: what they assign goes nowhere.
    automation::Args args{vb::Variant(bf), vb::Variant(ed)};
    raiseEvent(kEventDateChange, args);
}

void H7DateSel::applyRange(vb::DateValue start, vb::DateValue end)
{
    // Each end is clamped on its own, so a range reaching past a limit is cut at that limit.
    BFPicker->setValue(clamp(start));
    EDPicker->setValue(clamp(end));
    raiseDateChange();
}

void H7DateSel::CmdSel_Click()
{
    const vb::DateValue today = vb::Date();
    for (const RangeItem &r : kRangeItems)
        if (!isSeparator(r.caption))
            MenuDate->item(QString::fromLatin1(r.name))->setEnabled(datesel::presetPeriod(r.preset, today).start >= minDate_);
    // Opens just below the button.
    MenuDate->Popup(this, CmdSel->Left(), CmdSel->Top() + CmdSel->Height());
}

void H7DateSel::CmdS_Click()
{
    const vb::DateValue today = vb::Date();
    for (const SingleItem &s : kSingleItems) {
        if (isSeparator(s.caption))
            continue;
        // A day past MaxDate is disabled as well: the picker would refuse it.
        const vb::DateValue d = datesel::singleDay(s.day, today);
        // An item is enabled only if its day lies within [minDate_, maxDate_].
        MenuSingle->item(QString::fromLatin1(s.name))->setEnabled(d >= minDate_ && d <= maxDate_);
    }
    MenuSingle->Popup(this, CmdS->Left(), CmdS->Top() + CmdS->Height());
}

void H7DateSel::MenuU_Click()
{
    // Lives on the stack, and ShowModal blocks until it closes.
    FrmDateSel dialog(this);
    dialog.ShowModal();
    // Form_Load clears mDateOK on every opening, so a confirmation left over from an earlier use
    // is not applied; since the hand-off is per thread, dialog and control share it.
    if (DateSelModule::mDateOK)
        applyRange(DateSelModule::mDateBF, DateSelModule::mDateED);
    dialog.Unload();
}

void H7DateSel::ArrangeControls()
{
    // The labels sit 60 down so their text lines up with the pickers.
    vb::step([&] { BFLab->Move(0, 60); });
    // Each child starts 50 right of the previous one's right edge. Example: a 400-wide label puts
    // BFPicker at 450, and EDLab at 450+1335+50 = 1835.
    vb::step([&] { BFPicker->Move(BFLab->Left() + BFLab->Width() + 50, 0); });
    vb::step([&] { EDLab->Move(BFPicker->Left() + BFPicker->Width() + 50, 60); });
    vb::step([&] { EDPicker->Move(EDLab->Left() + EDLab->Width() + 50, 0); });
    vb::step([&] { CmdSel->Move(EDPicker->Left() + EDPicker->Width() + 50, 0); });
    vb::step([&] {
        if (singleDate_) {
            CmdS->setVisible(true);
            // In single-date mode CmdS takes the place right after the start picker.
            CmdS->Move(BFPicker->Left() + BFPicker->Width() + 50, 0);
        } else {
            CmdS->setVisible(false);
    // The pickers are narrow: a frameless edit in a slightly smaller font
    // shows the whole date beside the drop-down button.
    for (forms::DatePicker *p : {BFPicker, EDPicker}) {
        p->setFrame(false);
        QFont f = p->font();
        f.setPointSizeF(8);
        p->setFont(f);
    }
        }
    });
    // The control's width ends at CmdSel's right edge.
    vb::step([&] { forms::setTwipsWidth(this, CmdSel->Left() + CmdSel->Width()); });
}

void H7DateSel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Rerun after every resize so the children keep their chained positions.
    ArrangeControls();
}

// ---- persistence ----------------------------------------------------------

void H7DateSel::InitProperties()
{
    // Defaults for a new instance: the limits match those set by the constructor.
    foreColor_ = 0;
    maxDate_ = vb::Date();
    minDate_ = BFPicker->MinDate();
}

void H7DateSel::ReadProperties(automation::PropertyBag &bag)
{
    const vb::DateValue today = vb::Date();
    // A saved date outside the pickers' present limits comes in at the
    // nearest limit: loading a form must not fail over it.
    auto intoPicker = [](forms::DatePicker *p, vb::DateValue d) {
        // Works on the picker's limits as they are now, before MaxDate and MinDate are read
        // further down.
        if (d < p->MinDate())
            d = dayOf(p->MinDate());
        if (dayOf(d) > p->MaxDate())
            d = dayOf(p->MaxDate());
        p->setValue(d);
    };
    BFLab->setCaption(bag.readString(QStringLiteral("DateBFCaption"), QStringLiteral("期初")));
    EDLab->setCaption(bag.readString(QStringLiteral("DateEDCaption"), QStringLiteral("期末")));
    // Without a saved value, the start is today and the end is a week later, as in the
    // constructor.
    intoPicker(BFPicker, bag.ReadProperty(QStringLiteral("DateBF"), vb::Variant(today)).asDate());
    intoPicker(EDPicker,
               bag.ReadProperty(QStringLiteral("DateED"), vb::Variant(vb::DateAdd(QStringLiteral("d"), 7, today))).asDate());
    labBackColor_ = bag.readLong(QStringLiteral("LabBackColor"), automation::OleColor(0x8000000F));
    BFLab->setBackColor(bag.readLong(QStringLiteral("LabBackColor"), automation::OleColor(0x8000000F)));
    EDLab->setBackColor(bag.readLong(QStringLiteral("LabBackColor"), automation::OleColor(0x8000000F)));
    foreColor_ = bag.readLong(QStringLiteral("ForeColor"), 0);
    EDLab->setForeColor(foreColor_);
    BFLab->setForeColor(foreColor_);
    const vb::DateValue max = bag.ReadProperty(QStringLiteral("MaxDate"), vb::Variant(today)).asDate();
    const vb::DateValue min =
        bag.ReadProperty(QStringLiteral("MinDate"), vb::Variant(QStringLiteral("1601-01-01"))).asDate();
    // Both go through the setters, so the pickers get the loaded limits too.
    setMaxDate(max);
    setMinDate(min);
    // Assigned directly rather than through setNoLimit, so the limits come from the setMaxDate
    // call above.
    noLimit_ = bag.readBoolean(QStringLiteral("NoLimit"), false);
    ArrangeControls();
}

void H7DateSel::WriteProperties(automation::PropertyBag &bag)
{
    bag.WriteProperty(QStringLiteral("DateBFCaption"), BFLab->Caption());
    bag.WriteProperty(QStringLiteral("DateEDCaption"), EDLab->Caption());
    // The whole picker value is stored; ReadProperties reads it back with asDate.
    bag.WriteProperty(QStringLiteral("DateBF"), BFPicker->Value());
    bag.WriteProperty(QStringLiteral("DateED"), EDPicker->Value());
    bag.WriteProperty(QStringLiteral("LabBackColor"), labBackColor_);
    // The third argument is the default, matching the one ReadProperties uses for the same
    // property.
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, int32_t(0));
    bag.WriteProperty(QStringLiteral("MaxDate"), maxDate_, vb::Date());
    bag.WriteProperty(QStringLiteral("MinDate"), minDate_, QStringLiteral("1601-01-01"));
    bag.WriteProperty(QStringLiteral("NoLimit"), noLimit_);
}
