// The test form: names, twips geometry, the container properties of a hosted
// control through its dispatch ids, property bags loaded from the form's
// saved data, guarded event handlers, the form's life cycle and help contexts.
#include "platform/vb/testing/TestSupport.h"
#include "SampleForm.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Image.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ScriptedMessageService.h"
#include "platform/forms/Screen.h"
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace forms;
using sample::ProbeButton;
using sample::SampleForm;

TEST(Form, ControlsCarryTheirNamesAndTheWindowsOrder)
{
    SampleForm f;
    EXPECT_EQ(f.objectName(), QStringLiteral("F_Sample"));
    auto *label = f.findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("需修复的帐目文件名称："));
    auto *text = f.findChild<QLineEdit *>(QStringLiteral("TDBPathName"));
    ASSERT_NE(text, nullptr);
    f.TDBPathName->setText(QStringLiteral("/acc/a.kvb"));
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("/acc/a.kvb"));
    EXPECT_NE(f.findChild<ProbeButton *>(QStringLiteral("OKCB")), nullptr);
    EXPECT_EQ(f.findChild<QObject *>(QStringLiteral("Timer1")), f.Timer1);

    QStringList order;
    for (QObject *c : f.controls())
        order << c->objectName();
    EXPECT_EQ(order, (QStringList{"Label1", "TDBPathName", "Timer1", "OKCB", "QEBCoolBtn1"}));
    EXPECT_EQ(f.control(QStringLiteral("tdbpathname")), f.TDBPathName);

    // Elements of a control array are named with their index.
    Label lab(QStringLiteral("Lab"), &f, 2);
    EXPECT_EQ(lab.objectName(), QStringLiteral("Lab(2)"));
    EXPECT_EQ(lab.Name(), QStringLiteral("Lab"));
    EXPECT_EQ(lab.Index(), 2);
    EXPECT_EQ(f.control(QStringLiteral("Lab"), 2), &lab);
}

TEST(Form, GeometryReadsBackInExactTwips)
{
    EXPECT_EQ(Screen::TwipsPerPixelX(), 15.0f);
    EXPECT_EQ(Screen::TwipsPerPixelY(), 15.0f);
    SampleForm f;
    struct Case {
        int32_t left, top, width, height;
        QRect pixels;
    };
    const std::vector<Case> cases = {
        {120, 120, 2535, 255, QRect(8, 8, 169, 17)},
        {121, 1234, 2517, 256, QRect(8, 82, 168, 17)},   // not multiples of 15: kept all the same
        {-1000, 7, 0, 14, QRect(-67, 0, 0, 1)},
        {3120, 45, 5775, 615, QRect(208, 3, 385, 41)},
    };
    for (const Case &c : cases) {
        f.Label1->Move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(f.Label1->Left(), c.left);
        EXPECT_EQ(f.Label1->Top(), c.top);
        EXPECT_EQ(f.Label1->Width(), c.width);
        EXPECT_EQ(f.Label1->Height(), c.height);
        EXPECT_EQ(f.Label1->geometry(), c.pixels) << c.left << "," << c.top;
    }
    // Move with the size omitted keeps the size.
    f.Label1->Move(300);
    EXPECT_EQ(f.Label1->Left(), 300);
    EXPECT_EQ(f.Label1->Width(), 5775);
    // Moved by other means, the twips follow the pixels.
    f.Label1->setGeometry(10, 20, 30, 40);
    EXPECT_EQ(f.Label1->Left(), 150);
    EXPECT_EQ(f.Label1->Height(), 600);
    EXPECT_EQ(f.Width(), 6000);
    EXPECT_EQ(f.width(), 400);
    EXPECT_EQ(errorOf([&] { f.Label1->setWidth(-1); }), kInvalidPropertyValue);

    // An auto-sized label follows its text.
    f.Label1->setAutoSize(true);
    f.Label1->setCaption(QStringLiteral("一段相当长的标签文字，比原来的宽度还要长"));
    EXPECT_EQ(f.Label1->Width(), Screen::twipsX(f.Label1->sizeHint().width()));

    // Mouse arguments come in the language's form: button 1, twips.
    std::vector<QList<QVariant>> downs;
    QObject::connect(f.Label1, &Label::MouseDown, [&](int16_t b, int16_t s, float x, float y) {
        downs.push_back({b, s, x, y});
    });
    QTest::mousePress(f.Label1, Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 3));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (QList<QVariant>{int16_t(1), int16_t(1), 30.0f, 45.0f}));

    // Centred on the screen (the offscreen screen is 800 x 800 pixels).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Form waiting(QStringLiteral("F_Main"));
    waiting.Move(0, 0, 3750, 945);
    waiting.centerOnScreen();
    EXPECT_EQ(waiting.Left(), (Screen::twipsX(screen.width()) - 3750) / 2);
    EXPECT_EQ(waiting.Top(), (Screen::twipsY(screen.height()) - 945) / 2);
    EXPECT_EQ(waiting.Width(), 3750);

    // An image without Stretch takes its picture's size.
    Image img(QStringLiteral("ImgLeft"), &f);
    QImage frame(64, 63, QImage::Format_RGB32);
    frame.fill(Qt::red);
    img.setPicture(automation::Picture::fromImage(frame));
    EXPECT_EQ(img.Width(), 960);
    EXPECT_EQ(img.Height(), 945);
}

// Each control that reports the mouse: a press, a release inside (a click)
// and one outside (no click), and a press that stays with the control.
template <class C>
void checkMouseEvents(const char *what)
{
    SCOPED_TRACE(what);
    SampleForm f;
    f.show();
    auto *c = new C(QStringLiteral("Item"), &f);
    c->Move(300, 300, 1500, 900);
    c->show();
    QSignalSpy downs(c, &C::MouseDown), ups(c, &C::MouseUp), clicks(c, &C::Click);
    QTest::mousePress(c, Qt::RightButton, Qt::ControlModifier, QPoint(4, 6));
    QTest::mouseRelease(c, Qt::RightButton, Qt::ControlModifier, QPoint(4, 6));
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(500, 10));
    ASSERT_EQ(downs.count(), 3);
    EXPECT_EQ(downs[0], (QList<QVariant>{int16_t(vbRightButton), int16_t(vbCtrlMask), 60.0f, 90.0f}));
    ASSERT_EQ(ups.count(), 3);
    EXPECT_EQ(ups[1], (QList<QVariant>{int16_t(vbLeftButton), int16_t(0), 150.0f, 150.0f}));
    EXPECT_EQ(clicks.count(), 1) << "only the left button released over the control clicks";
}

// A control that keeps a minimum width by widening itself inside its own
// resize event: the size it sets there is the one that stays, in pixels and
// in twips alike.
TEST(Form, ASizeSetInsideTheResizeEventStays)
{
    struct Widening : QWidget {
        void resizeEvent(QResizeEvent *) override
        {
            if (twipsWidth(this) < 1500)
                setTwipsWidth(this, 1500);
        }
    };
    QWidget parent;
    Widening w;
    w.setParent(&parent);
    parent.show();  // a shown widget gets its resize event inside setGeometry
    setTwipsGeometry(&w, 0, 0, 3000, 300);
    setTwipsGeometry(&w, 0, 0, 600, 300);
    EXPECT_EQ(twipsWidth(&w), 1500);
    EXPECT_EQ(w.width(), 100);
}

TEST(Control, LabelsImagesAndPictureBoxesRaiseTheToolkitsMouseEvents)
{
    checkMouseEvents<Label>("Label");
    checkMouseEvents<Image>("Image");
    checkMouseEvents<PictureBox>("PictureBox");

    // Colours reach the palette; a transparent label leaves its background.
    SampleForm f;
    PictureBox box(QStringLiteral("Pic"), &f);
    box.setForeColor(automation::OleColor(0x0000FF));
    EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(box.autoFillBackground());
    f.Label1->setBackColor(automation::OleColor(0x00FF00));
    EXPECT_EQ(f.Label1->palette().color(QPalette::Window), QColor(0, 255, 0));
    f.Label1->setBackStyle(0);
    EXPECT_FALSE(f.Label1->autoFillBackground());
    EXPECT_EQ(f.Label1->BackStyle(), 0);
}

TEST(HostedControl, ContainerPropertiesThroughDispatchIds)
{
    SampleForm f;
    f.show();
    // A control placed on a form that already shows is visible at once.
    HostedControl *late = f.host(QStringLiteral("AboutCB"), new ProbeButton, QStringLiteral("QEBCoolBtn"));
    EXPECT_TRUE(late->control()->isVisible());
    ProbeButton *button = f.OKCB->as<ProbeButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(f.OKCB->TypeName(), QStringLiteral("QEBCoolBtn"));

    // Visible, as a host binds it: dispatch id 0x80010007 with a Boolean.
    f.OKCB->propertyLet(int32_t(0x80010007), vb::Variant(false));
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(f.OKCB->propertyGet(int32_t(0x80010007)).asBoolean());
    f.OKCB->propertyLet(QStringLiteral("visible"), vb::Variant(true));
    EXPECT_FALSE(button->isHidden());

    // The control's own members are reached through the container as well.
    f.OKCB->propertyLet(ProbeButton::kCaption, vb::Variant("退出"));
    EXPECT_EQ(button->Caption(), QStringLiteral("退出"));
    EXPECT_TRUE(f.OKCB->isDirty()) << "the control told its host of the change";

    // Align 1 (16-bit, dispatch id 0x8001003B) docks along the top at full width.
    f.QEBCoolBtn1->Move(600, 900, 1200, 400);
    f.QEBCoolBtn1->propertyLet(int32_t(0x8001003B), vb::Variant(int16_t(1)));
    EXPECT_EQ(f.QEBCoolBtn1->Align(), 1);
    EXPECT_EQ(f.QEBCoolBtn1->Left(), 0);
    EXPECT_EQ(f.QEBCoolBtn1->Top(), 0);
    EXPECT_EQ(f.QEBCoolBtn1->Width(), 6000);
    EXPECT_EQ(f.QEBCoolBtn1->Height(), 400);
    f.setWidth(9000);
    EXPECT_EQ(f.QEBCoolBtn1->Width(), 9000) << "a docked control follows its container";
    f.QEBCoolBtn1->setHeight(615);
    EXPECT_EQ(f.QEBCoolBtn1->Height(), 615);
    EXPECT_EQ(f.QEBCoolBtn1->Width(), 9000);
    EXPECT_EQ(errorOf([&] { f.QEBCoolBtn1->propertyLet(int32_t(0x8001003B), vb::Variant(int16_t(7))); }),
              kInvalidPropertyValue);

    f.OKCB->propertyLet(QStringLiteral("Enabled"), vb::Variant(false));
    EXPECT_FALSE(button->isEnabled());
    automation::Args move{vb::Variant(int32_t(150)), vb::Variant::missing(), vb::Variant(int32_t(1500))};
    f.OKCB->callMethod(int32_t(0x80011002), move);
    EXPECT_EQ(f.OKCB->Left(), 150);
    EXPECT_EQ(f.OKCB->Width(), 1500);
    EXPECT_EQ(errorOf([&] { f.OKCB->propertyGet(int32_t(0x68039999)); }), vb::err::NoSuchMember);
}

TEST(HostedControl, DockedControlsTakeTheirEdgesAndFollowResizes)
{
    SampleForm f;  // 6000 x 4500 twips
    f.show();
    auto dock = [&](const char *name, int16_t align, int32_t width, int32_t height) {
        HostedControl *h = f.host(QString::fromLatin1(name), new ProbeButton, QStringLiteral("QEBCoolBtn"));
        h->Move(100, 100, width, height);
        h->propertyLet(automation::extender::Align, vb::Variant(align));
        return h;
    };
    // Placed in this order, each takes its edge of the room the ones before left.
    HostedControl *top = dock("Top", automation::vbAlignTop, 1000, 405);
    HostedControl *bottom = dock("Bottom", automation::vbAlignBottom, 1000, 300);
    HostedControl *left = dock("Left", automation::vbAlignLeft, 900, 1000);
    HostedControl *right = dock("Right", automation::vbAlignRight, 600, 1000);
    auto geometry = [](HostedControl *h) { return QRect(h->Left(), h->Top(), h->Width(), h->Height()); };
    struct Expected {
        HostedControl *control;
        QRect twips;
    };
    auto check = [&](const char *when, const std::vector<Expected> &expected) {
        for (const Expected &e : expected)
            EXPECT_EQ(geometry(e.control), e.twips) << when << ": " << e.control->Name().toStdString();
    };
    EXPECT_EQ(bottom->Align(), automation::vbAlignBottom);
    check("placed", {{top, QRect(0, 0, 6000, 405)},
                     {bottom, QRect(0, 4200, 6000, 300)},
                     {left, QRect(0, 405, 900, 3795)},
                     {right, QRect(5400, 405, 600, 3795)}});

    f.Move(0, 0, 9000, 6000);
    check("resized", {{top, QRect(0, 0, 9000, 405)},
                      {bottom, QRect(0, 5700, 9000, 300)},
                      {left, QRect(0, 405, 900, 5295)},
                      {right, QRect(8400, 405, 600, 5295)}});

    // Only the depth across its edge is a docked control's own.
    left->Move(300, 300, 1200, 50);
    right->setHeight(50);
    bottom->setWidth(50);
    bottom->setHeight(450);
    check("sized", {{bottom, QRect(0, 5550, 9000, 450)},
                    {left, QRect(0, 405, 1200, 5145)},
                    {right, QRect(8400, 405, 600, 5145)}});

    // A hidden control takes no room; undocked, a control keeps its place.
    top->setVisible(false);
    check("top hidden", {{left, QRect(0, 0, 1200, 5550)}, {right, QRect(8400, 0, 600, 5550)}});
    left->setAlign(automation::vbAlignNone);
    f.Move(0, 0, 7500, 6000);
    check("left undocked", {{left, QRect(0, 0, 1200, 5550)},
                            {bottom, QRect(0, 5550, 7500, 450)},
                            {right, QRect(6900, 0, 600, 5550)}});

    for (int16_t bad : {int16_t(-1), int16_t(5)})
        EXPECT_EQ(errorOf([&] { right->propertyLet(automation::extender::Align, vb::Variant(bad)); }),
                  kInvalidPropertyValue);
    EXPECT_EQ(right->Align(), automation::vbAlignRight);
}

TEST(HostedControl, BagsComeFromTheFormsSavedDataAndRoundTrip)
{
    SampleForm f;
    // OKCB has saved data (its key written "caption"); QEBCoolBtn1 has none
    // and takes the new-control defaults with the form's ambient font.
    EXPECT_EQ(f.OKCB->as<ProbeButton>()->Caption(), QStringLiteral("下一步"));
    EXPECT_FALSE(f.OKCB->as<ProbeButton>()->UseBorders());
    EXPECT_EQ(f.QEBCoolBtn1->as<ProbeButton>()->Caption(), QStringLiteral("按钮"));
    EXPECT_EQ(f.QEBCoolBtn1->as<ProbeButton>()->ambientFontName_, QStringLiteral("宋体"));

    const automation::FormData saved = f.saveFormData();
    const automation::PropertyBag *defaults = saved.bag(QStringLiteral("QEBCoolBtn1"));
    ASSERT_NE(defaults, nullptr);
    EXPECT_FALSE(defaults->contains(QStringLiteral("Caption"))) << "a caption equal to its default is left out";
    EXPECT_TRUE(defaults->contains(QStringLiteral("UseBorders"))) << "True never equals the default 1";
    EXPECT_EQ(saved.bag(QStringLiteral("OKCB"))->readString(QStringLiteral("Caption"), {}), QStringLiteral("下一步"));

    f.QEBCoolBtn1->as<ProbeButton>()->setCaption(QStringLiteral("退出"));
    Form again(QStringLiteral("F_Sample"));
    again.setFormData(automation::FormData::fromJson(f.saveFormData().toJson()));
    HostedControl *reread = again.host(QStringLiteral("QEBCoolBtn1"), new ProbeButton, QStringLiteral("QEBCoolBtn"));
    EXPECT_EQ(reread->as<ProbeButton>()->Caption(), QStringLiteral("退出"));
    EXPECT_TRUE(reread->as<ProbeButton>()->UseBorders());
}

TEST(HostedControl, EventHandlersRunGuarded)
{
    ScriptedMessageService messages;
    ScopedMessageService scope(&messages);
    SampleForm f;
    f.show();
    int clicks = 0;
    f.OKCB->advise(ProbeButton::kClick, [&](automation::Args &) { ++clicks; });
    f.QEBCoolBtn1->advise(QStringLiteral("CLICK"), [](automation::Args &) {
        throw vb::Error(vb::err::FileNotFound, QStringLiteral("文件未找到"));
    });
    QTest::mouseClick(f.OKCB->control(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The error reaches the user as a message; it never leaves the control's handler.
    QTest::mouseClick(f.QEBCoolBtn1->control(), Qt::LeftButton);
    ASSERT_EQ(messages.transcript().size(), 1u);
    EXPECT_EQ(messages.transcript()[0].prompt, QStringLiteral("文件未找到"));
    EXPECT_EQ(messages.transcript()[0].buttons, vbCritical);
    EXPECT_EQ(messages.transcript()[0].title, QStringLiteral("错误提示"));
}

TEST(Form, LoadShowUnloadAndModal)
{
    {
        SampleForm f;
        f.unloadInLoad = true;
        f.Show();
        EXPECT_EQ(f.loads, 1);
        EXPECT_FALSE(f.isVisible()) << "a form that unloads while it loads shows nothing";
        EXPECT_FALSE(f.isLoaded());
    }
    SampleForm f;
    QSignalSpy unloaded(&f, &Form::unloaded);
    f.Show();
    f.Show();
    EXPECT_EQ(f.loads, 1) << "Form_Load runs once";
    f.cancelUnload = 1;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(f.isVisible());
    f.cancelUnload = 0;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(unloaded.count(), 1);

    // A modal show returns once the window is hidden; the second timer only
    // keeps a broken wait from hanging the test (it unloads the form, so the
    // form still loaded tells that the hide ended the wait).
    SampleForm modal;
    QTimer::singleShot(50, &modal, [&] { modal.Hide(); });
    QTimer::singleShot(30000, &modal, [&] { modal.Unload(); });
    modal.ShowModal();
    EXPECT_TRUE(modal.isLoaded()) << "the hide ended the modal wait";
    EXPECT_FALSE(modal.isVisible());
    EXPECT_EQ(modal.windowModality(), Qt::NonModal);
}

TEST(SetHelpContext, GivesEveryControlThatTakesOneTheContext)
{
    SampleForm f;
    SetHelpContext(&f, 1009);
    EXPECT_EQ(f.TDBPathName->HelpContextID(), 1009);
    EXPECT_EQ(f.OKCB->control()->property("helpContextId").toInt(), 1009);
    EXPECT_EQ(f.QEBCoolBtn1->control()->property("helpContextId").toInt(), 1009);
    EXPECT_FALSE(f.Label1->property("helpContextId").isValid()) << "labels take no help context";
    EXPECT_FALSE(f.Timer1->property("helpContextId").isValid()) << "nor do timers";

    // Any window, not only a form: its child widgets in order.
    QWidget plain;
    auto *a = new QPushButton(&plain);
    auto *b = new QLineEdit(&plain);
    SetHelpContext(&plain, 7);
    EXPECT_EQ(a->property("helpContextId").toInt(), 7);
    EXPECT_EQ(b->property("helpContextId").toInt(), 7);
    SetHelpContext(nullptr, 7);  // nothing raises
}
