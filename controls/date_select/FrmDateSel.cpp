/*
 * Builds the period dialog and keeps DateSelModule in step with whatever the user picks. Each of
 * the fifteen options is tied to a handler that computes a period from a preset, or from the input
 * beside it, and writes it through setPeriod. The five inputs in the third column are enabled only
 * while their own option is chosen. Form_Load fills the lists, resets both pickers to today and
 * clears mDateOK before selecting the first option. The caller reads DateSelModule after the
 * dialog closes.
 */
#include "controls/date_select/FrmDateSel.h"
#include "controls/date_select/DateSelModule.h"
#include "controls/date_select/Periods.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Guard.h"
#include "platform/forms/OptionButton.h"
#include "platform/vb/Dates.h"
#include <QGroupBox>
#include <QSignalBlocker>
#include <QStringList>
#include <cmath>

namespace {

using datesel::Preset;

// Presets in row order of the first column, indexed by the option's control-array index.
constexpr std::array<Preset, 5> kCurrent{Preset::Today, Preset::ThisWeek, Preset::ThisMonth, Preset::ThisQuarter,
                                         Preset::ThisYear};
// Same row order as kCurrent, one period back, for the second column.
constexpr std::array<Preset, 5> kPrevious{Preset::Yesterday, Preset::LastWeek, Preset::LastMonth,
                                          Preset::LastQuarter, Preset::LastYear};
// Row tops shared by the options of every column and by the input of the same row, so each input
// lines up with its option.
constexpr int kRowTop[5] = {360, 720, 1080, 1440, 1800};

// Writes only the two dates. mDateOK is left to CmdOK_Click, so picking a period never confirms
// it.
void setPeriod(const datesel::Period &p)
{
    DateSelModule::mDateBF = p.start;
    DateSelModule::mDateED = p.end;
}

}  // namespace

FrmDateSel::FrmDateSel(QWidget *parent) : forms::Form(QStringLiteral("FrmDateSel"), parent, Qt::Dialog)
{
    setCaption(QStringLiteral("日期选择"));
    setWidth(5250);
    setHeight(3000);

    auto *frame = new forms::Control<QGroupBox>(QStringLiteral("Frame1"), this);
    frame->setTitle(QStringLiteral("日期选择"));
    frame->Move(120, 0, 5010, 2280);
    Frame1 = frame;
    // Two thin group boxes stand between the three columns as dividing rules; the left position
    // also picks the control's name.
    for (int32_t left : {1230, 2310}) {
        auto *rule = new forms::Control<QGroupBox>(left == 1230 ? QStringLiteral("Frame2") : QStringLiteral("Frame3"),
                                                   frame);
        rule->Move(left, 300, 30, 1860);
    }

    // One row of captions per column, in the same order as the Column table below.
    static const char *const kCaptions[3][5] = {
        {"今天(&T)", "本周(&W)", "本月(&M)", "本季(&Q)", "今年(&Y)"},
        {"昨天(&B)", "上周(&E)", "上月(&F)", "上季(&G)", "去年(&H)"},
        {"某天(&D)", "某周(&Z)", "某月(&U)", "某季(&J)", "某年(&N)"},
    };
    // Ties each column's control-array name, the array that receives its buttons, its left edge
    // and the member handler that gets the row index.
    struct Column {
        const char *name;
        std::array<forms::OptionButton *, 5> *options;
        int32_t left;
        void (FrmDateSel::*click)(int);
    };
    const Column columns[3] = {
        {"OptDate", &OptDate, 200, &FrmDateSel::OptDate_Click},
        {"OptDateS", &OptDateS, 1320, &FrmDateSel::OptDateS_Click},
        {"OptDateM", &OptDateM, 2400, &FrmDateSel::OptDateM_Click},
    };
    // Made row by row across the columns would change the tab order: the
    // first column comes first, so "今天(&T)" takes the focus.
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 5; ++i) {
            // All five buttons of a column share one name and differ by index, as a control array.
            auto *opt = new forms::OptionButton(QString::fromLatin1(columns[c].name), frame, int16_t(i));
            opt->setCaption(QString::fromUtf8(kCaptions[c][i]));
            opt->Move(columns[c].left, kRowTop[i], 1000, 255);
            (*columns[c].options)[size_t(i)] = opt;
            auto click = columns[c].click;
            // The row index is captured by value, so each button calls its column's handler with
            // its own row.
            connect(opt, &forms::OptionButton::Click, this, forms::guarded([this, click, i] { (this->*click)(i); }));
            // A double click confirms and closes, the same as OK.
            connect(opt, &forms::OptionButton::DblClick, this, forms::guarded([this] { CmdOK_Click(); }));
        }
    }

    DtpDay = new forms::DatePicker(QStringLiteral("DtpDay"), frame);
    ComWeek = new forms::DatePicker(QStringLiteral("ComWeek"), frame);
    ComMonth = new forms::ComboBox(QStringLiteral("ComMonth"), frame);
    ComQuer = new forms::ComboBox(QStringLiteral("ComQuer"), frame);
    ComYear = new forms::ComboBox(QStringLiteral("ComYear"), frame);
    // Same row order as the options, so input i sits beside OptDateM[i] and enableInputs can
    // address it by index.
    const std::array<QWidget *, 5> inputs{DtpDay, ComWeek, ComMonth, ComQuer, ComYear};
    for (int i = 0; i < 5; ++i)
        forms::moveTwips(inputs[size_t(i)], 3480, kRowTop[i], 1350, 300);
    connect(DtpDay, &forms::DatePicker::Change, this, forms::guarded([this] { DtpDay_Change(); }));
    connect(ComWeek, &forms::DatePicker::Change, this, forms::guarded([this] { ComWeek_Change(); }));
    connect(ComMonth, &forms::ComboBox::Click, this, forms::guarded([this] { ComMonth_Click(); }));
    connect(ComQuer, &forms::ComboBox::Click, this, forms::guarded([this] { ComQuer_Click(); }));
    connect(ComYear, &forms::ComboBox::Click, this, forms::guarded([this] { ComYear_Click(); }));

    CmdOK = new forms::CommandButton(QStringLiteral("CmdOK"), this);
    CmdOK->setCaption(QStringLiteral("确认(&O)"));
    CmdOK->Move(1050, 2430, 1215, 375);
    CmdCancel = new forms::CommandButton(QStringLiteral("CmdCancel"), this);
    CmdCancel->setCaption(QStringLiteral("取消(&C)"));
    CmdCancel->Move(2730, 2430, 1215, 375);
    connect(CmdOK, &QPushButton::clicked, this, forms::guarded([this] { CmdOK_Click(); }));
    // Cancel closes without setting mDateOK, so the caller sees no confirmation.
    connect(CmdCancel, &QPushButton::clicked, this, forms::guarded([this] { Unload(); }));
}

void FrmDateSel::Form_Load()
{
    // Runs first: the list selections made while filling write periods, and the option chosen
    // below then overwrites them.
    FillPeriodLists();
    DtpDay->setValue(vb::Date());
    ComWeek->setValue(vb::Date());
    DateSelModule::mDateOK = false;
    // OK before any choice hands over today.
    OptDate[0]->setValue(true);
    OptDate[0]->setFocus();
}

void FrmDateSel::FillPeriodLists()
{
    // Filling selects nothing; each list then selects its item as a pick by
    // the user would, and its handler sets the period.
    auto fill = [](forms::ComboBox *list, const QStringList &items) {
        const QSignalBlocker block(list);
        list->Clear();
        for (const QString &item : items)
            list->AddItem(item);
        list->setListIndex(-1);
    };
    // With current year Y, the list holds Y-10 to Y+10, and index 10 is Y itself.
    const int year = vb::Year(vb::Date());
    QStringList years;
    for (int y = year - 10; y <= year + 10; ++y)
        years << QString::number(y);
    fill(ComYear, years);
    ComYear->setListIndex(10);

    QStringList quarters;
    for (int q = 1; q <= 4; ++q)
        quarters << QStringLiteral("第") + QString::number(q) + QStringLiteral("季度");
    fill(ComQuer, quarters);
    // Runs after the year pick, whose handler has just rewritten mDateED, so the quarter and month
    // are taken from that period's end.
    ComQuer->setListIndex(datesel::quarterNumber(DateSelModule::mDateED) - 1);

    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m) + QStringLiteral("月");
    fill(ComMonth, months);
    ComMonth->setListIndex(vb::Month(DateSelModule::mDateED) - 1);
}

// Passing -1 disables all five, since no index matches.
void FrmDateSel::enableInputs(int index)
{
    const std::array<QWidget *, 5> inputs{DtpDay, ComWeek, ComMonth, ComQuer, ComYear};
    for (int i = 0; i < 5; ++i)
        inputs[size_t(i)]->setEnabled(i == index);
}

void FrmDateSel::OptDate_Click(int index)
{
    enableInputs(-1);
    // The period is computed from today at the moment of the click.
    setPeriod(datesel::presetPeriod(kCurrent[size_t(index)], vb::Date()));
}

void FrmDateSel::OptDateS_Click(int index)
{
    enableInputs(-1);
    setPeriod(datesel::presetPeriod(kPrevious[size_t(index)], vb::Date()));
}

void FrmDateSel::OptDateM_Click(int index)
{
    // Runs the input's handler at once, so the period follows the value already shown without
    // waiting for a change.
    enableInputs(index);
    switch (index) {
    case 0: DtpDay_Change(); break;
    case 1: ComWeek_Change(); break;
    case 2: ComMonth_Click(); break;
    case 3: ComQuer_Click(); break;
    case 4: ComYear_Click(); break;
    default: break;
    }
}

void FrmDateSel::DtpDay_Change()
{
    // Truncation drops the time part, so start and end are the same whole day.
    const vb::DateValue day{std::trunc(DtpDay->Value().serial)};
    setPeriod({day, day});
}

void FrmDateSel::ComWeek_Change() { setPeriod(datesel::weekOf(vb::DateValue{std::trunc(ComWeek->Value().serial)})); }

void FrmDateSel::ComMonth_Click()
{
    // An empty selection gives ListIndex -1, month 0, and the period stays as it was.
    const int month = ComMonth->ListIndex() + 1;
    if (month < 1)
        return;
    // The year comes from the period last set, so a month pick stays in that period's year.
    setPeriod(datesel::monthOf(vb::Year(DateSelModule::mDateED), month));
}

void FrmDateSel::ComQuer_Click()
{
    // Matches the shown text against the captions built in FillPeriodLists; text that matches none
    // leaves the period unchanged.
    for (int q = 1; q <= 4; ++q)
        if (ComQuer->Text() == QStringLiteral("第") + QString::number(q) + QStringLiteral("季度"))
            setPeriod(datesel::quarterOf(vb::Year(DateSelModule::mDateED), q));
}

void FrmDateSel::ComYear_Click()
{
    bool ok = false;
    // Empty or non-numeric text fails the conversion and nothing is set.
    const int year = ComYear->Text().toInt(&ok);
    if (ok)
        setPeriod(datesel::yearOf(year));
}

void FrmDateSel::CmdOK_Click()
{
    // Set before Unload, so the caller reading the flag after the modal call sees the
    // confirmation.
    DateSelModule::mDateOK = true;
    Unload();
}
