// The date range selector driven as a host would: its properties, its two
// preset menus (answered through the pop-up responder) and the period dialog
// (answered by clicking its buttons while it waits modally).
#include "controls/date_select/tests/DateText.h"
#include "controls/date_select/DateSelModule.h"
#include "controls/date_select/FrmDateSel.h"
#include "controls/date_select/H7DateSel.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PopupMenu.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Error.h"
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Stands in for the host: it offers empty ambient properties and records the name of each property
// the control reports as changed, so tests can check which setters notify.
struct Site : automation::ControlSite {
    automation::AmbientProperties ambient() const override { return {}; }
    void propertyChanged(const QString &name) override { notices << name; }
    QStringList notices;
};

// Each test gets a fresh selector on the site, with today fixed at 2004-01-15, a Thursday, and
// each DateChange recorded as "start~end" text.
class DateSel : public ::testing::Test {
protected:
    void SetUp() override
    {
        setToday(QDate(2004, 1, 15));
        // The module's shared period-dialog results outlive a test, so they are cleared before
        // each one.
        DateSelModule::mDateBF = {};
        DateSelModule::mDateED = {};
        DateSelModule::mDateOK = false;
        sel = std::make_unique<H7DateSel>();
        sel->setSite(&site);
        // The selector is not initialized here; tests that need the defaults call InitProperties
        // themselves.
        QObject::connect(sel.get(), &H7DateSel::DateChange, [this](vb::DateValue bf, vb::DateValue ed) {
            changes.push_back(text(bf) + QLatin1Char('~') + text(ed));
        });
    }
    void TearDown() override
    {
        sel.reset();
        // The clock is restored only after the selector is gone, so no later test sees the fixed
        // today.
        vb::resetClock();
    }
    static void setToday(QDate day)
    {
        // Every clock reading gives 09:30 on the chosen day, yet the expected texts show today
        // reported as a day at midnight.
        vb::setClock([day] { return QDateTime(day, QTime(9, 30)); });
    }
    QString range() const { return text(sel->DateBF()) + QLatin1Char('~') + text(sel->DateED()); }

    // Opens a "..." menu, notes which items it offers and chooses `choice`
    // (none when empty).
    std::map<QString, bool> openMenu(forms::CommandButton *button, const QString &choice = QString())
    {
        std::map<QString, bool> enabled;
        // The responder answers the menu in place of a user. It notes each non-separator item's
        // enabled state by name and returns the name of the item to choose, and it lasts only for
        // this call.
        forms::ScopedPopupResponder answer([&](forms::PopupMenu &menu) {
            for (forms::MenuItem *item : menu.items())
                if (!item->isSeparator())
                    enabled[item->Name()] = item->Enabled();
            return choice;
        });
        // The responder answers the menu during the click, so the chosen item has acted by the
        // time this returns.
        QTest::mouseClick(button, Qt::LeftButton);
        return enabled;
    }

    // Runs `act` on the period dialog once it waits modally.
    static void whenDialogShows(std::function<void(FrmDateSel &)> act)
    {
        // A zero timer fires only once an event loop runs, here the dialog's modal loop, so it
        // must be queued before the click that opens the dialog.
        QTimer::singleShot(0, [act] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dlg = qobject_cast<FrmDateSel *>(w); dlg && dlg->isVisible()) {
                    act(*dlg);
                    return;
                }
            ADD_FAILURE() << "the period dialog did not show";
        });
    }

    Site site;
    std::unique_ptr<H7DateSel> sel;
    QStringList changes;
};

// A picker pulls its value in when a limit moves past it and rejects out-of-range values with
// error 380. Only setDate counts as a user edit.
TEST(DatePicker, RefusesDaysOutsideItsLimitsAndReportsOnlyEdits)
{
    forms::DatePicker picker(QStringLiteral("DtpDay"));
    int edits = 0;
    QObject::connect(&picker, &forms::DatePicker::Change, [&] { ++edits; });
    picker.setMinDate(d("2004-01-01"));
    picker.setMaxDate(d("2004-01-31"));
    picker.setValue(d("2004-01-31 18:00"));
    EXPECT_EQ(picker.Value(), d("2004-01-31 18:00")) << "the time of day is kept";
    try {
        picker.setValue(d("2004-02-01"));
        ADD_FAILURE() << "a day past the maximum was taken";
    } catch (const vb::Error &e) {
        // Error 380 is the invalid-property-value error; the value held before is kept.
        EXPECT_EQ(e.number(), 380);
    }
    EXPECT_EQ(picker.Value(), d("2004-01-31 18:00"));
    picker.setMaxDate(d("2004-01-20"));
    // Lowering the maximum below the held value pulls it down to the new maximum, and the 18:00
    // time of day goes with it.
    EXPECT_EQ(picker.Value(), d("2004-01-20"));
    EXPECT_EQ(edits, 0) << "values set by code are no edits";
    picker.setDate(QDate(2004, 1, 5));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(picker.Value(), d("2004-01-05"));
}

TEST_F(DateSel, NewInstanceAndLayout)
{
    sel->InitProperties();
    EXPECT_EQ(range(), QStringLiteral("2004-01-15~2004-01-22"));
    EXPECT_EQ(sel->DateBFCaption(), QStringLiteral("期初"));
    EXPECT_EQ(sel->DateEDCaption(), QStringLiteral("期末"));
    EXPECT_EQ(text(sel->MaxDate()), QStringLiteral("2004-01-15"));
    EXPECT_EQ(text(sel->MinDate()), QStringLiteral("1601-01-01"));
    EXPECT_EQ(sel->CmdSel->Caption(), QStringLiteral("..."));

    // Layout in twips: a and b are the caption label widths, each picker is 1335 wide, and every
    // gap is 50. The control ends 300 after the button's left, so with a and b at 0 the button
    // would sit at 2870 and the width would be 3170.
    const int32_t a = sel->BFLab->Width(), b = sel->EDLab->Width();
    EXPECT_EQ(sel->BFLab->Left(), 0);
    EXPECT_EQ(sel->BFLab->Top(), 60);
    EXPECT_EQ(sel->BFPicker->Left(), a + 50);
    EXPECT_EQ(sel->EDLab->Left(), a + 1335 + 100);
    EXPECT_EQ(sel->EDPicker->Left(), a + b + 1335 + 150);
    EXPECT_EQ(sel->CmdSel->Left(), a + b + 2 * 1335 + 200);
    const int32_t width = a + b + 2 * 1335 + 200 + 300;
    EXPECT_EQ(forms::twipsWidth(sel.get()), width);
    EXPECT_EQ(forms::twipsHeight(sel.get()), 495) << "the height is the host's";

    // A longer caption pushes everything after it to the right.
    sel->setDateBFCaption(QStringLiteral("开始日期很长"));
    // The caption label widens to fit its text, and the pickers, the button and the control width
    // all shift by that same growth.
    const int32_t growth = sel->BFLab->Width() - a;
    EXPECT_GT(growth, 0);
    EXPECT_EQ(sel->CmdSel->Left(), a + b + 2 * 1335 + 200 + growth);
    EXPECT_EQ(forms::twipsWidth(sel.get()), width + growth);
    sel->setDateBFCaption(QStringLiteral("期初"));

    // Single-date mode hides the end caption, the end picker and the range button, and puts the
    // single-day button where the end caption was.
    sel->setSingleDate(true);
    EXPECT_TRUE(sel->EDLab->isHidden());
    EXPECT_TRUE(sel->EDPicker->isHidden());
    EXPECT_TRUE(sel->CmdSel->isHidden());
    EXPECT_FALSE(sel->CmdS->isHidden());
    EXPECT_EQ(sel->CmdS->Left(), a + 1335 + 100);
    EXPECT_EQ(forms::twipsWidth(sel.get()), width) << "single-date mode keeps the width";
    sel->setSingleDate(false);
    EXPECT_FALSE(sel->EDPicker->isHidden());
    EXPECT_TRUE(sel->CmdS->isHidden());
    EXPECT_TRUE(site.notices.isEmpty()) << "captions, dates and the mode notify nothing";

    sel->show();
    // The rendered control is saved as an image in QEB_TEST_HOME, or in the working directory when
    // that variable is unset.
    const QString out =
        QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("H7DateSel.png");
    EXPECT_TRUE(sel->grab().toImage().save(out));
}

TEST_F(DateSel, DatesAreClampedToTheLimits)
{
    sel->setMinDate(d("2004-01-05"));
    sel->setMaxDate(d("2004-01-20"));
    // Only the limits notify the site, in the order they were set.
    EXPECT_EQ(site.notices, (QStringList{QStringLiteral("MinDate"), QStringLiteral("MaxDate")}));

    sel->setDateBF(d("2003-12-01"));
    sel->setDateED(d("2004-02-01"));
    // Each setter clamps and raises DateChange with both days. The first entry already shows an
    // end of 2004-01-20, so the end picker held that day before setDateED ran.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("2004-01-05~2004-01-20"), QStringLiteral("2004-01-05~2004-01-20")}));

    // The time of day is dropped; an unchanged value still raises DateChange.
    sel->setDateBF(d("2004-01-10 14:30"));
    EXPECT_EQ(sel->DateBF(), d("2004-01-10"));
    sel->setDateBF(d("2004-01-10"));
    // Four changes: the two clamped sets above and both sets of 2004-01-10, the second leaving the
    // value as it was.
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.last(), QStringLiteral("2004-01-10~2004-01-20"));

    // With NoLimit any maximum is 9999-12-31; switching it off gives today.
    sel->setNoLimit(true);
    // While NoLimit is on, setMaxDate's argument gives way to 9999-12-31, so a day in 2030 passes
    // unclamped.
    sel->setMaxDate(d("2004-01-31"));
    EXPECT_EQ(text(sel->MaxDate()), QStringLiteral("9999-12-31"));
    sel->setDateED(d("2030-05-05"));
    EXPECT_EQ(text(sel->DateED()), QStringLiteral("2030-05-05"));
    // Turning NoLimit off resets the maximum to today, and the end picker's 2030 day falls to
    // 2004-01-15 with it.
    sel->setNoLimit(false);
    EXPECT_EQ(text(sel->MaxDate()), QStringLiteral("2004-01-15"));
    EXPECT_EQ(text(sel->DateED()), QStringLiteral("2004-01-15")) << "the picker keeps within its new maximum";

    // A user's edit of a picker raises DateChange unclamped.
    changes.clear();
    // setDate is the user's edit path; the raised pair carries the start 2004-01-10 held since the
    // earlier sets.
    sel->EDPicker->setDate(QDate(2004, 1, 12));
    EXPECT_EQ(changes, QStringList{QStringLiteral("2004-01-10~2004-01-12")});

    // Through the dispatch interface, by its identifiers.
    EXPECT_EQ(sel->typeInfo().find(H7DateSel::kDateBF)->name, QStringLiteral("DateBF"));
}

TEST_F(DateSel, RangeMenuEnablesByMinDateAndClampsToMaxDate)
{
    // MinDate the first day of this month: earlier periods are disabled.
    sel->setMinDate(d("2004-01-01"));
    // With MinDate 2004-01-01, MenuL, MenuG and MenuH are off and every other item is on. MenuG is
    // shown below to give 2003-10-01 to 2003-12-31, wholly before that MinDate.
    std::map<QString, bool> items = openMenu(sel->CmdSel);
    const std::map<QString, bool> expected{
        {"MenuT", true}, {"MenuE", true},  {"MenuW", true}, {"MenuM", true},  {"MenuL", false}, {"MenuQ", true},
        {"MenuG", false}, {"MenuY", true}, {"MenuH", false}, {"MenuU", true},
    };
    EXPECT_EQ(items, expected);
    // The menu pops up under the button at its left and its top plus 300 twips, each divided by 15
    // twips per pixel.
    EXPECT_EQ(sel->MenuDate->lastPopupPoint(),
              QPoint(forms::twipsLeft(sel->CmdSel) / 15, (forms::twipsTop(sel->CmdSel) + 300) / 15));

    // A MinDate after today disables everything but "更多[&U]"; one at today
    // 10:00 disables "今天[&T]" too.
    sel->setMinDate(d("2004-01-15 10:00"));
    items = openMenu(sel->CmdSel);
    for (const auto &[name, on] : items)
        EXPECT_EQ(on, name == QStringLiteral("MenuU")) << name.toStdString();

    // With NoLimit False a period past today ends today.
    sel->setMinDate(d("1601-01-01"));
    // This week is 2004-01-11 to 2004-01-17; with MaxDate at today, the end is cut to 2004-01-15,
    // and this year's 2004-12-31 end is cut the same way.
    openMenu(sel->CmdSel, QStringLiteral("MenuW"));
    EXPECT_EQ(range(), QStringLiteral("2004-01-11~2004-01-15"));
    openMenu(sel->CmdSel, QStringLiteral("MenuY"));
    EXPECT_EQ(range(), QStringLiteral("2004-01-01~2004-01-15"));
    sel->setNoLimit(true);
    // January lies in quarter 1, so the last quarter is quarter 4 of 2003, and with NoLimit its
    // whole span is kept.
    openMenu(sel->CmdSel, QStringLiteral("MenuG"));
    EXPECT_EQ(range(), QStringLiteral("2003-10-01~2003-12-31"));
    EXPECT_EQ(changes.last(), QStringLiteral("2003-10-01~2003-12-31"));
    EXPECT_EQ(sel->MenuDate->item(QStringLiteral("MenuU"))->Caption(), QStringLiteral("更多[&U]"));
}

TEST_F(DateSel, SingleMenuEnablesByBothLimits)
{
    sel->setSingleDate(true);
    sel->setMinDate(d("2004-01-14"));
    // With MinDate 2004-01-14, only ZDate and JDate stay on; the others offer days before it, such
    // as SYDate's 2003-12-15.
    std::map<QString, bool> items = openMenu(sel->CmdS);
    const std::map<QString, bool> expected{{"QDate", false}, {"ZDate", true},   {"JDate", true},
                                           {"SZDate", false}, {"SYDate", false}, {"SNDate", false}};
    EXPECT_EQ(items, expected);

    // A maximum before today disables the days after it.
    sel->setMinDate(d("1601-01-01"));
    sel->setMaxDate(d("2004-01-14"));
    // A MaxDate of 2004-01-14 turns off JDate while ZDate and SNDate stay on, so each day is
    // checked against the maximum as well.
    items = openMenu(sel->CmdS);
    EXPECT_FALSE(items[QStringLiteral("JDate")]);
    EXPECT_TRUE(items[QStringLiteral("ZDate")]);
    EXPECT_TRUE(items[QStringLiteral("SNDate")]);

    // A single day leaves the end date alone.
    sel->setDateED(d("2004-01-10"));
    // SYDate sets the start to 2003-12-15, and DateChange pairs it with the end 2004-01-10, which
    // is left as it was.
    openMenu(sel->CmdS, QStringLiteral("SYDate"));
    EXPECT_EQ(changes.last(), QStringLiteral("2003-12-15~2004-01-10"));
    // JDate is off under the 2004-01-14 maximum, so choosing it leaves the start where SYDate put
    // it.
    openMenu(sel->CmdS, QStringLiteral("JDate"));  // disabled: nothing happens
    EXPECT_EQ(text(sel->DateBF()), QStringLiteral("2003-12-15"));
}

TEST_F(DateSel, PeriodDialogOkAndCancel)
{
    // NoLimit keeps the dialog's later periods, such as December 2004, from being cut to today.
    sel->setNoLimit(true);
    sel->setDateBF(d("2004-01-02"));
    sel->setDateED(d("2004-01-03"));
    changes.clear();

    // Cancel changes nothing and raises nothing.
    whenDialogShows([](FrmDateSel &dlg) { QTest::mouseClick(dlg.CmdCancel, Qt::LeftButton); });
    openMenu(sel->CmdSel, QStringLiteral("MenuU"));
    // mDateOK records whether the dialog was accepted; after a cancel it stays false.
    EXPECT_FALSE(DateSelModule::mDateOK);
    EXPECT_EQ(range(), QStringLiteral("2004-01-02~2004-01-03"));
    EXPECT_TRUE(changes.isEmpty());

    // Closing the window is a cancel too.
    whenDialogShows([](FrmDateSel &dlg) { dlg.close(); });
    openMenu(sel->CmdSel, QStringLiteral("MenuU"));
    EXPECT_TRUE(changes.isEmpty());

    // OK before any choice gives today; the dialog opens on "今天(&T)".
    whenDialogShows([](FrmDateSel &dlg) {
        // The dialog opens with the first date option set and 21 years in the year list with 2004
        // shown. Quarter 4 and December are preset, but the month list stays off until its option
        // is chosen.
        EXPECT_TRUE(dlg.OptDate[0]->Value());
        EXPECT_EQ(dlg.ComYear->ListCount(), 21);
        EXPECT_EQ(dlg.ComYear->Text(), QStringLiteral("2004"));
        EXPECT_EQ(dlg.ComQuer->Text(), QStringLiteral("第4季度"));
        EXPECT_EQ(dlg.ComMonth->Text(), QStringLiteral("12月"));
        EXPECT_FALSE(dlg.ComMonth->isEnabled());
        const QString out =
            QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("FrmDateSel.png");
        EXPECT_TRUE(dlg.grab().toImage().save(out));
        QTest::mouseClick(dlg.CmdOK, Qt::LeftButton);
    });
    openMenu(sel->CmdSel, QStringLiteral("MenuU"));
    EXPECT_TRUE(DateSelModule::mDateOK);
    // OK on the untouched dialog gives today as both start and end, in a single DateChange.
    EXPECT_EQ(changes, QStringList{QStringLiteral("2004-01-15~2004-01-15")});

    // "今年" then "某月" with the 12th month: December of this year.
    whenDialogShows([](FrmDateSel &dlg) {
        QTest::mouseClick(dlg.OptDate[4], Qt::LeftButton);
        // Choosing the month option enables the month list and disables the year list. List index
        // 11 is the 12th month, giving the whole of December 2004.
        QTest::mouseClick(dlg.OptDateM[2], Qt::LeftButton);
        EXPECT_TRUE(dlg.ComMonth->isEnabled());
        EXPECT_FALSE(dlg.ComYear->isEnabled());
        dlg.ComMonth->setListIndex(11);
        QTest::mouseClick(dlg.CmdOK, Qt::LeftButton);
    });
    openMenu(sel->CmdSel, QStringLiteral("MenuU"));
    EXPECT_EQ(range(), QStringLiteral("2004-12-01~2004-12-31"));

    // A double click on "上季(&G)" accepts at once.
    // (a double click reaches the button as a click followed by a double click)
    whenDialogShows([](FrmDateSel &dlg) {
        QTest::mouseClick(dlg.OptDateS[3], Qt::LeftButton);
        QTest::mouseDClick(dlg.OptDateS[3], Qt::LeftButton);
    });
    openMenu(sel->CmdSel, QStringLiteral("MenuU"));
    // The result matches MenuG under NoLimit: quarter 4 of 2003.
    EXPECT_EQ(range(), QStringLiteral("2003-10-01~2003-12-31"));

    // A period before MinDate starts at MinDate: "某年" 2000.
    sel->setMinDate(d("2000-03-01"));
    whenDialogShows([](FrmDateSel &dlg) {
        QTest::mouseClick(dlg.OptDateM[4], Qt::LeftButton);
        dlg.ComYear->setListIndex(6);  // 2000
        QTest::mouseClick(dlg.CmdOK, Qt::LeftButton);
    });
    openMenu(sel->CmdSel, QStringLiteral("MenuU"));
    EXPECT_EQ(range(), QStringLiteral("2000-03-01~2000-12-31"));
}

// Properties go through a bag into new selectors, to check which values are saved and how a load
// clamps them.
TEST_F(DateSel, PropertyBagRoundTrip)
{
    sel->InitProperties();
    sel->setDateEDCaption(QStringLiteral("截止"));
    sel->setDateBF(d("2004-01-05"));
    sel->setForeColor(255);
    sel->setSingleDate(true);
    automation::PropertyBag bag;
    sel->WriteProperties(bag);
    // Leaving out a MaxDate equal to today lets a later load take its own today.
    EXPECT_FALSE(bag.contains(QStringLiteral("MaxDate"))) << "a maximum of today is left out";
    EXPECT_TRUE(bag.contains(QStringLiteral("NoLimit")));

    // Loaded on a later day: the maximum is that day, the mode is range.
    setToday(QDate(2004, 2, 1));
    H7DateSel loaded;
    loaded.ReadProperties(bag);
    EXPECT_FALSE(loaded.SingleDate());
    EXPECT_EQ(loaded.DateEDCaption(), QStringLiteral("截止"));
    EXPECT_EQ(text(loaded.MaxDate()), QStringLiteral("2004-02-01"));
    EXPECT_EQ(text(loaded.DateBF()), QStringLiteral("2004-01-05"));
    // ForeColor and the end caption come back as saved; LabBackColor was never set and reads the
    // default it starts with.
    EXPECT_EQ(loaded.ForeColor(), 255);
    EXPECT_EQ(loaded.LabBackColor(), automation::OleColor(0x8000000F));

    // Another maximum reads back as saved; a saved date outside the loaded
    // limits comes in at the limit, without failing the load.
    automation::PropertyBag limited;
    // DateBF 1500-06-01 lies before the saved MinDate and DateED 2004-03-01 after the saved
    // MaxDate; both are pulled to the limits.
    limited.WriteProperty(QStringLiteral("DateBF"), vb::Variant(d("1500-06-01")));
    limited.WriteProperty(QStringLiteral("DateED"), vb::Variant(d("2004-03-01")));
    limited.WriteProperty(QStringLiteral("MaxDate"), vb::Variant(d("2004-01-20")));
    limited.WriteProperty(QStringLiteral("MinDate"), vb::Variant(d("2003-01-01")));
    H7DateSel clamped;
    clamped.ReadProperties(limited);
    EXPECT_EQ(text(clamped.MaxDate()), QStringLiteral("2004-01-20"));
    EXPECT_EQ(text(clamped.DateBF()), QStringLiteral("2003-01-01"));
    EXPECT_EQ(text(clamped.DateED()), QStringLiteral("2004-01-20"));
}

}  // namespace

TEST_F(DateSel, ADayBefore1900WithATimeOfDayKeepsItsDay)
{
    // Before 1899-12-30 a date's fraction still counts forward within its day.
    sel->setNoLimit(true);
    // Each row pairs a date and time of day with the day the control must keep. 1850 and
    // 1899-12-29 fall before 1899-12-30, 2004-02-29 is a leap day, and 1601-01-02 is the day after
    // the default MinDate.
    const char *rows[][2] = {
        {"1850-03-15 14:30", "1850-03-15"},
        {"1899-12-29 06:00", "1899-12-29"},
        {"2004-02-29 23:59", "2004-02-29"},
        {"1601-01-02 23:59", "1601-01-02"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row[0]);
        sel->setDateBF(d(row[0]));
        EXPECT_EQ(text(sel->DateBF()), QString::fromLatin1(row[1]));
        // The picker shows the same day, and the recorded DateChange starts with it.
        EXPECT_EQ(sel->BFPicker->date(), QDate::fromString(QString::fromLatin1(row[1]), Qt::ISODate));
        EXPECT_TRUE(changes.last().startsWith(QString::fromLatin1(row[1])));
    }

    // A day the user picks keeps the time of day held before.
    sel->BFPicker->setValue(d("1850-03-15 06:00"));
    sel->BFPicker->setDate(QDate(1850, 3, 20));
    EXPECT_EQ(sel->BFPicker->Value(), d("1850-03-20 06:00"));
    EXPECT_EQ(text(sel->DateBF()), QStringLiteral("1850-03-20"));
}
