// The capital-amount box as a real widget under the offscreen platform: the
// user types into the numeric box and leaves it, the host sets amounts, the
// box's layout, events and property bag.
#include "controls/money/MoneyBig.h"
#include "controls/money/MoneyBigLayout.h"
#include "controls/money/Registration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/vb/Error.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>

namespace {

using vb::Currency;

// Builds expected amounts through the same Currency::fromDouble conversion, so comparisons against
// Value() use the currency type's own equality.
Currency yuan(double v) { return Currency::fromDouble(v); }

// A minimal control site: it hands the control a font through its ambient properties and records
// every property-change notice in order, so tests can check exactly which properties were
// announced.
struct Site : automation::ControlSite {
    automation::AmbientProperties ambient() const override
    {
        automation::AmbientProperties a;
        a.font = font;
        return a;
    }
    // Notices are appended without merging, so a property announced twice shows up twice, as in
    // the Enabled test.
    void propertyChanged(const QString &name) override { notices << name; }
    // The font handed out by ambient(); a test can replace it before setSite to give the control a
    // different container font.
    automation::FontRef font = std::make_shared<automation::Font>();
    QStringList notices;
};

// The colour the widget's palette uses for text; tests compare it with black or red to see how the
// sign is coloured.
QColor textColor(QWidget *box) { return box->palette().color(QPalette::Text); }

// A window with the box and a second field to move the focus to.
class MoneyBox : public ::testing::Test {
protected:
    // The site is attached before InitProperties, and the notices gathered during setup are
    // cleared at the end, so each test starts with an empty list.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 80);
        box = new MoneyBig(window.get());
        box->setSite(&site);
        box->InitProperties();
        // Geometry is in twips; the mouse test below converts 4 pixels to 60 twips, so this is 300
        // by 20 pixels.
        forms::setTwipsGeometry(box, 150, 150, 4500, 300);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 40, 100, 24);
        window->show();
        // Waiting for exposure and activation lets the setFocus calls in enter() and leave()
        // deliver real focus-in and focus-out events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        site.notices.clear();
    }
    void TearDown() override
    {
        // The site is detached only while the window still exists; a test that resets the window
        // has already destroyed the box with it.
        if (window)
            box->setSite(nullptr);
        // Destroying the window deletes the box and the second field, which are its Qt children.
        window.reset();
    }

    forms::TextBox *number() const { return box->numberBox(); }
    // enter() and leave() move the focus and then process events, so the box's focus handling has
    // run before the test checks anything.
    void enter() { number()->setFocus(); QCoreApplication::processEvents(); }
    void leave() { other->setFocus(); QCoreApplication::processEvents(); }
    // Selecting all first makes the keys replace the shown amount instead of being added to it.
    void type(const QString &keys)
    {
        enter();
        number()->selectAll();
        QTest::keyClicks(number(), keys);
    }

    std::unique_ptr<QWidget> window;
    MoneyBig *box = nullptr;
    QLineEdit *other = nullptr;
    Site site;
};

}  // namespace

TEST(MoneyBigLayout, BoxesShareTheRoomRightOfTheLabel)
{
    // With a 360-wide label in 3000: the first box starts 30 past the label at 390 and takes 1827,
    // seven tenths of the 2610 left; a 30 gap puts the second box at 2247, and it gets the
    // remaining 753 up to 3000.
    const moneybig::BoxPlaces p = moneybig::boxPlaces(0, 360, 3000);
    EXPECT_FLOAT_EQ(p.x1, 390);
    EXPECT_FLOAT_EQ(p.w1, 1827);
    EXPECT_FLOAT_EQ(p.x2, 2247);
    EXPECT_FLOAT_EQ(p.w2, 753);
    // Never narrower inside than five label widths plus 60.
    EXPECT_FLOAT_EQ(moneybig::boxPlaces(0, 1440, 1000).innerWidth, 7260);
    // A width above the minimum is kept as given.
    EXPECT_FLOAT_EQ(moneybig::boxPlaces(0, 1440, 9000).innerWidth, 9000);
}

// A fresh box after InitProperties shows zero in both parts, the default caption and black text;
// no notice has come since SetUp cleared the list.
TEST_F(MoneyBox, ANewBoxShowsZeroInBlack)
{
    EXPECT_EQ(box->Text(), QStringLiteral("¤零圆整"));
    EXPECT_EQ(number()->text(), QStringLiteral("￥0.00"));
    EXPECT_EQ(box->Caption(), QStringLiteral("大写"));
    EXPECT_EQ(textColor(box->capitalBox()), QColor(Qt::black));
    EXPECT_TRUE(site.notices.isEmpty());
}

TEST_F(MoneyBox, NegativeAmountsShowInRedWithTheirMark)
{
    // Counts the Change signals raised by the setValue calls below.
    QSignalSpy changes(box, &MoneyBig::Change);
    box->setValue(yuan(-1234.5));
    EXPECT_EQ(box->Text(), QStringLiteral("¤(负)壹仟贰佰叁拾肆圆伍角"));
    EXPECT_EQ(number()->text(), QStringLiteral("-￥1,234.50"));
    EXPECT_EQ(textColor(box->capitalBox()), QColor(Qt::red));
    EXPECT_EQ(textColor(number()), QColor(Qt::red));
    // A single setValue gives exactly one Change and one "Value" notice.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(site.notices, QStringList{"Value"});

    // Going back to a positive amount turns both parts back to black and drops the negative mark.
    box->setValue(yuan(1234.5));
    EXPECT_EQ(box->Text(), QStringLiteral("¤壹仟贰佰叁拾肆圆伍角"));
    EXPECT_EQ(textColor(box->capitalBox()), QColor(Qt::black));
    EXPECT_EQ(textColor(number()), QColor(Qt::black));
}

TEST_F(MoneyBox, TypingAnAmountAndPressingEnterOrLeaving)
{
    // -1 means that no KeyPress has been seen yet.
    int16_t lastKey = -1;
    // The handler gets the key code by reference; here it only records it.
    QObject::connect(box, &MoneyBig::KeyPress, box, [&](int16_t &k) { lastKey = k; });
    type(QStringLiteral("12a3.5"));
    EXPECT_EQ(number()->text(), QStringLiteral("123.5")) << "the letter is swallowed";
    EXPECT_EQ(lastKey, '5');
    // Enter reaches the KeyPress handler as 13 and commits the typed text.
    QTest::keyClick(number(), Qt::Key_Return);
    EXPECT_EQ(lastKey, 13);
    EXPECT_EQ(box->Value(), yuan(123.5));
    // After the commit the number box is reformatted with the currency sign and two decimals.
    EXPECT_EQ(number()->text(), QStringLiteral("￥123.50")) << "Enter itself does not reach the box";
    EXPECT_EQ(box->Text(), QStringLiteral("¤壹佰贰拾叁圆伍角"));
    EXPECT_EQ(site.notices, QStringList{"Value"});

    site.notices.clear();
    // Typed thousands separators are accepted, and leaving the box commits just as Enter does.
    type(QStringLiteral("1,000.05"));
    leave();
    EXPECT_EQ(box->Value(), yuan(1000.05));
    EXPECT_EQ(box->Text(), QStringLiteral("¤壹仟圆零伍分"));
    EXPECT_EQ(number()->text(), QStringLiteral("￥1,000.05"));
    EXPECT_EQ(site.notices, QStringList{"Value"});
}

TEST_F(MoneyBox, TabbingThroughWithoutTypingKeepsTheHostsAmount)
{
    box->setValue(Currency::fromRaw(12345));  // 1.2345: more decimals than the box shows
    site.notices.clear();
    // Focus goes in and out with no edit: Value keeps all four decimals and no notice is raised.
    enter();
    leave();
    EXPECT_EQ(box->Value(), Currency::fromRaw(12345));
    EXPECT_TRUE(site.notices.isEmpty());
}

// The form going while an amount is typed: its window's destruction takes
// the focus from the box, which then tells the host nothing (its handlers
// may use what went before the window); leaving the box commits.
TEST_F(MoneyBox, AFormGoingWithATypedAmountTellsTheHostNothing)
{
    // Records each Change in order, apart from the site's notices.
    QStringList heard;
    QObject::connect(box, &MoneyBig::Change, [&heard] { heard << QStringLiteral("Change"); });
    // First round: leaving commits, giving one Change and one Value notice.
    type(QStringLiteral("5"));
    leave();
    EXPECT_EQ(heard, QStringList{"Change"});
    EXPECT_EQ(site.notices, QStringList{"Value"});
    heard.clear();
    site.notices.clear();
    type(QStringLiteral("6"));
    // Second round: the window is destroyed while "6" is still uncommitted; TearDown then skips
    // setSite because window is null.
    window.reset();
    EXPECT_EQ(heard, QStringList());
    EXPECT_EQ(site.notices, QStringList());
}

TEST_F(MoneyBox, LeavingWithTextThatIsNoAmountShowsTheStoredAmountAgain)
{
    box->setValue(yuan(7));
    site.notices.clear();
    // Three pasted texts: letters, two decimal points and empty text. Each one is refused on
    // leaving, and the stored 7 is shown again.
    for (const QString &pasted : {QStringLiteral("abc"), QStringLiteral("1.2.3"), QString()}) {
        enter();
        number()->selectAll();
        // insert places the text without key events, so the key filtering that swallowed the
        // letter earlier does not apply.
        number()->insert(pasted);  // as a paste puts it there
        leave();
        EXPECT_EQ(box->Value(), yuan(7)) << pasted.toStdString();
        EXPECT_EQ(number()->text(), QStringLiteral("￥7.00"));
    }
    EXPECT_TRUE(site.notices.isEmpty());
}

TEST_F(MoneyBox, ACellPastedFromASpreadsheetIsTakenAndAWholeRowRefused)
{
    box->setValue(yuan(7));
    // One case: the clipboard text, the expected Value after leaving, and the expected number-box
    // text.
    struct Row {
        const char *clip;
        double value;
        const char *shown;
    };
    const Row rows[] = {
        {"1,234.50\r\n", 1234.5, "￥1,234.50"},  // a copied cell ends in a line break
        {"-5\n", -5, "-￥5.00"},
        {"1,234.50\t5\t6\r\n", -5, "-￥5.00"},  // a whole row is no amount: the last one stays
    };
    // The rows run in order; the third relies on the second row's -5 still being the stored amount
    // when its paste is refused.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.clip);
        enter();
        number()->selectAll();
        // The clipboard is filled first, because pasteFirstLine reads from it.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(r.clip));
        number()->pasteFirstLine();  // the box menu's paste (Ctrl+V is swallowed as a control key)
        leave();
        EXPECT_EQ(box->Value(), yuan(r.value));
        EXPECT_EQ(number()->text(), QString::fromUtf8(r.shown));
    }
}

TEST_F(MoneyBox, ALongAmountSetByCodeIsShownWholeAndCommitsUnchanged)
{
    // The formatted text, with sign and separators, is 13 characters, one more than typing allows.
    box->setValue(yuan(1234567.89));
    EXPECT_EQ(number()->text(), QStringLiteral("￥1,234,567.89"));
    EXPECT_EQ(number()->text().size(), 13);
    enter();
    // end(false) moves the cursor to the end without selecting, so the key would be appended.
    number()->end(false);
    QTest::keyClick(number(), Qt::Key_5);
    EXPECT_EQ(number()->text(), QStringLiteral("￥1,234,567.89")) << "typing stops at 12 characters";
    // Enter commits the 13-character formatted text, and the value comes back unchanged.
    QTest::keyClick(number(), Qt::Key_Return);
    EXPECT_EQ(box->Value(), yuan(1234567.89));

    // Typing alone never passes the limit.
    type(QStringLiteral("123456789012345"));
    // Of the 15 digits typed, only the first 12 are kept.
    EXPECT_EQ(number()->text(), QStringLiteral("123456789012"));
}

TEST_F(MoneyBox, TheHostsKeyPressHandlerDecides)
{
    box->setValue(yuan(5));
    // The connection is kept so it can be removed at the end of the test.
    auto c = QObject::connect(box, &MoneyBig::KeyPress, box, [](int16_t &k) {
        if (k == 13 || k == '7')
            k = 0;  // no commit, no character
        else if (k == 'x')
            k = '9';
    });
    QList<int16_t> downs, ups;
    QObject::connect(box, &MoneyBig::KeyDown, box, [&](int16_t &code, int16_t &) { downs << code; });
    QObject::connect(box, &MoneyBig::KeyUp, box, [&](int16_t &code, int16_t &) { ups << code; });
    // "x17": x is replaced by 9, 1 passes, and 7 is dropped, which leaves "91".
    type(QStringLiteral("x17"));
    EXPECT_EQ(number()->text(), QStringLiteral("91"));
    // KeyDown and KeyUp report key codes, an uppercase 'X' for x, and they also fire for '7',
    // which KeyPress dropped.
    EXPECT_EQ(downs, (QList<int16_t>{'X', '1', '7'}));
    EXPECT_EQ(ups, downs);
    QTest::keyClick(number(), Qt::Key_Return);
    // Return was cancelled by the handler, so nothing is committed and the value stays 5 despite
    // the shown "91".
    EXPECT_EQ(box->Value(), yuan(5));
    QObject::disconnect(c);
}

TEST_F(MoneyBox, TheSmallestCurrencyValueIsRefusedBeforeAnythingChanges)
{
    box->setValue(yuan(3));
    site.notices.clear();
    try {
        // The smallest raw value must throw Overflow, and Value, both texts and the notice list
        // must stay as they were.
        box->setValue(Currency::fromRaw(std::numeric_limits<int64_t>::min()));
        FAIL() << "no capital text for the smallest amount";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::Overflow);
    }
    EXPECT_EQ(box->Value(), yuan(3));
    EXPECT_EQ(number()->text(), QStringLiteral("￥3.00"));
    EXPECT_EQ(box->Text(), QStringLiteral("¤叁圆整"));
    EXPECT_TRUE(site.notices.isEmpty());
}

TEST_F(MoneyBox, MouseEventsComeFromEveryPartInItsOwnTwips)
{
    // Records the position of each MouseDown, in order.
    QList<QPair<float, float>> downs;
    QObject::connect(box, &MoneyBig::MouseDown, box, [&](int16_t &b, int16_t &, float &x, float &y) {
        // The left button is reported as 1.
        EXPECT_EQ(b, 1);
        downs << qMakePair(x, y);
    });
    QTest::mousePress(number(), Qt::LeftButton, {}, QPoint(4, 5));
    QTest::mouseRelease(number(), Qt::LeftButton, {}, QPoint(4, 5));
    QTest::mousePress(box->capitalBox(), Qt::LeftButton, {}, QPoint(2, 3));
    QTest::mouseRelease(box->capitalBox(), Qt::LeftButton, {}, QPoint(2, 3));
    // The label gets only a press, with no release, and that press alone counts as the third
    // MouseDown.
    QTest::mousePress(box->captionLabel(), Qt::LeftButton, {}, QPoint(1, 1));
    ASSERT_EQ(downs.size(), 3);
    // Each part reports in its own coordinates, 15 twips per pixel: (4,5) becomes (60,75), (2,3)
    // becomes (30,45) and (1,1) becomes (15,15).
    EXPECT_EQ(downs[0], qMakePair(60.f, 75.f));
    EXPECT_EQ(downs[1], qMakePair(30.f, 45.f));
    EXPECT_EQ(downs[2], qMakePair(15.f, 15.f));
}

TEST_F(MoneyBox, CaptionRunsTheLayoutAtOnce)
{
    const int32_t before = forms::twipsLeft(box->capitalBox());
    box->setCaption(QStringLiteral("金额大写合计"));
    const int32_t label = forms::twipsWidth(box->captionLabel());
    // The capital box starts 30 twips past the label's width, as boxPlaces gives.
    EXPECT_EQ(forms::twipsLeft(box->capitalBox()), label + 30);
    EXPECT_GT(forms::twipsLeft(box->capitalBox()), before);
    EXPECT_GE(forms::twipsWidth(box), 5 * label + 60);
    // The layout the caption triggers raises no notices of its own; only "Caption" is announced.
    EXPECT_EQ(site.notices, QStringList{"Caption"});

    // However narrow the host makes it.
    forms::setTwipsWidth(box, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms::twipsWidth(box), 5 * label + 60);
    EXPECT_EQ(forms::twipsLeft(box->numberBox()) + forms::twipsWidth(box->numberBox()), 5 * label + 60);
}

TEST_F(MoneyBox, FontSettingsAndEnabled)
{
    // The font size reaches the label only; the number box keeps 9.
    box->setFontSize(14);
    EXPECT_FLOAT_EQ(box->FontSize(), 14);
    EXPECT_DOUBLE_EQ(box->numberBox()->Font()->Size(), 9) << "the size is the label's only";
    // Bold, unlike size, reaches both boxes.
    box->setFontBold(true);
    EXPECT_TRUE(box->numberBox()->Font()->Bold());
    EXPECT_TRUE(box->capitalBox()->Font()->Bold());

    box->setEnabled(false);
    EXPECT_FALSE(box->Enabled());
    EXPECT_FALSE(box->numberBox()->Enabled());
    EXPECT_FALSE(box->capitalBox()->Enabled());
    // The label is never disabled itself: it follows the control only.
    EXPECT_FALSE(box->captionLabel()->testAttribute(Qt::WA_ForceDisabled));
    box->setEnabled(true);
    EXPECT_TRUE(box->captionLabel()->Enabled());
    EXPECT_TRUE(box->numberBox()->Enabled());
    // Four notices in call order, with Enabled appearing once for each setEnabled call.
    EXPECT_EQ(site.notices, (QStringList{"FontSize", "FontBold", "Enabled", "Enabled"}));
}

TEST_F(MoneyBox, GrabLooksRight)
{
    // A large negative amount, so the capital text is drawn in red.
    box->setValue(yuan(-20000100.5));
    const QImage img = window->grab().toImage();
    // The image is saved under QEB_TEST_HOME, or the current directory when that is unset.
    const QString out = QDir(qEnvironmentVariable("QEB_TEST_HOME", QDir::currentPath())).filePath("MoneyBig.png");
    EXPECT_TRUE(img.save(out));
    // Red capital text on the window colour inside the capital box.
    const QRect r = box->capitalBox()->geometry().translated(box->pos());
    bool red = false;
    // Scans the rectangle and stops at the first reddish pixel: red above 150, green and blue
    // below 90.
    for (int x = r.left(); x < r.right() && !red; ++x)
        for (int y = r.top(); y < r.bottom() && !red; ++y) {
            const QColor c = img.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_TRUE(red);
}

TEST(MoneyBigBag, AnEmptyBagLoadsTheDefaults)
{
    MoneyBig b;
    Site site;
    // The container font is set before setSite, so it is in place when the empty bag is read.
    site.font = std::make_shared<automation::Font>(QStringLiteral("黑体"), 12);
    b.setSite(&site);
    automation::PropertyBag empty;
    b.ReadProperties(empty);
    EXPECT_EQ(b.MousePointer(), 0);
    EXPECT_FALSE(b.MouseIcon());
    EXPECT_TRUE(b.Enabled());
    EXPECT_EQ(b.FontName(), QStringLiteral("黑体")) << "the container's font";
    EXPECT_FLOAT_EQ(b.FontSize(), 12);
    EXPECT_FALSE(b.Locked());
    EXPECT_EQ(b.Value(), Currency());
    EXPECT_EQ(b.Text(), QStringLiteral("¤零圆整"));
    EXPECT_EQ(b.Caption(), QStringLiteral("大写"));
    EXPECT_EQ(b.BackColor(), automation::OleColor(0x8000000F));
    EXPECT_EQ(b.TextBackColor(), automation::OleColor(0x80000005));
    // Reading an empty bag raises only the MouseIcon notice.
    EXPECT_EQ(site.notices, QStringList{"MouseIcon"}) << "the icon goes through its accessor";
    // The site is a later local, so it is destroyed before b; detaching first keeps b from holding
    // a pointer to it.
    b.setSite(nullptr);
}

TEST(MoneyBigBag, SavedSettingsComeBack)
{
    MoneyBig a;
    a.InitProperties();
    a.setValue(yuan(-88.8));
    a.setCaption(QStringLiteral("合计"));
    a.setLocked(true);
    a.setBackColor(0x00FFFF);
    a.setFontSize(12);
    a.setMousePointer(3);
    automation::PropertyBag bag;
    a.WriteProperties(bag);
    QStringList keys;
    // Keys are collected in the order the bag holds its entries.
    for (const auto &e : bag.entries())
        keys << e.key;
    // Settings left at their defaults, such as Enabled, TextBackColor and MouseIcon, have no
    // entry.
    EXPECT_EQ(keys, (QStringList{"MousePointer", "FontSize", "FontName", "Font", "Locked", "Value", "Caption",
                                 "BackColor"}));

    MoneyBig b;
    // The round trip through JSON stands for storing the form and loading it again.
    automation::PropertyBag stored = automation::PropertyBag::fromJson(bag.toJson());
    b.ReadProperties(stored);
    EXPECT_EQ(b.Value(), yuan(-88.8));
    EXPECT_EQ(b.Text(), QStringLiteral("¤(负)捌拾捌圆捌角"));
    EXPECT_EQ(b.Caption(), QStringLiteral("合计"));
    EXPECT_TRUE(b.Locked());
    EXPECT_EQ(b.BackColor(), 0x00FFFF);
    EXPECT_EQ(b.MousePointer(), 3);
    EXPECT_FLOAT_EQ(b.FontSize(), 12);
    // Unlike setFontSize, a load gives the number box the size of 12 as well.
    EXPECT_DOUBLE_EQ(b.numberBox()->Font()->Size(), 12) << "after a load all parts carry the label's font";
}

TEST(MoneyBigRegistry, LateBindingAndProgramId)
{
    // Late-bound creation by program id; the returned object must be a MoneyBig.
    vb::ObjectRef o = automation::CreateObject(QString::fromLatin1(moneybig::kProgId));
    auto b = std::dynamic_pointer_cast<MoneyBig>(o);
    ASSERT_TRUE(b);
    // The value is set by dispatch id from a string Variant, which is coerced to an amount.
    b->propertyLet(MoneyBig::kValue, vb::Variant(QStringLiteral("12.5")));
    EXPECT_EQ(b->propertyGet(MoneyBig::kText).asString(), QStringLiteral("¤壹拾贰圆伍角"));
    // The lowercase name still finds TextBackColor's id.
    EXPECT_EQ(b->dispIdOf(QStringLiteral("textbackcolor")), MoneyBig::kTextBackColor);
    try {
        // Assigning to read-only Text raises NoSuchMember.
        b->propertyLet(MoneyBig::kText, vb::Variant(QStringLiteral("x")));
        FAIL() << "Text is read only";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), vb::err::NoSuchMember);
    }
}
