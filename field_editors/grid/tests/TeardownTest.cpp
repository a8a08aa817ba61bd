// A host form that goes while the focus is in a field of its field grid: the
// host hears the ordinary focus changes, and nothing once the form's window
// or the grid itself is being destroyed (its handlers may use objects that
// went before the window).
#include "GridTestSupport.h"
#include "TeardownForm.h"
#include <QLineEdit>

using namespace gridtest;

namespace {

// What a host's handlers use. Declared after the window, it goes first; its
// destructor notes when.
struct HandlerState {
    explicit HandlerState(bool &gone) : gone(gone) {}
    ~HandlerState() { gone = true; }
    bool &gone;
};

// A host form as a program writes one: the window, the grid and another
// control on it, and the state its handlers use.
struct HostForm {
    HostForm(QStringList &heard, bool &gone) : state(gone)
    {
        window = std::make_unique<QWidget>();
        const teardown::FormWindow placed = teardown::placeGrid(window.get());
        other = placed.other;
        grid = placed.grid;
        for (const auto &e : grid->typeInfo().events()) {
            const QString name = e.name;
            grid->advise(e.dispId, [this, &heard, name](automation::Args &a) {
                QString line = name;
                if (a.size() > 1)
                    line += QLatin1Char(' ') + vb::CStr(a[1]);
                heard << (state.gone ? QStringLiteral("after its state went: ") : QString()) + line;
            });
        }
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }
    void focus(int i)
    {
        grid->QEBTextSetFocusByIndex(QString::number(i));
        QCoreApplication::processEvents();
    }
    void leave()
    {
        other->setFocus();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
    QEBXmlGridtext *grid = nullptr;
    HandlerState state;
};

}  // namespace

TEST(GridTeardown, TheHostHearsFocusChangesButNothingFromAGridThatIsGoing)
{
    forms::ScriptedMessageService messages;
    forms::ScopedMessageService useMessages(&messages);
    for (const bool wholeWindow : {true, false}) {
        for (int field = 0; field < 6; ++field) {
            SCOPED_TRACE(QStringLiteral("field %1, %2 goes")
                             .arg(field)
                             .arg(wholeWindow ? "the window" : "the grid")
                             .toStdString());
            QStringList heard;
            bool gone = false;
            auto form = std::make_unique<HostForm>(heard, gone);
            const QString f = QString::number(field);
            form->focus(field);
            form->leave();
            form->focus(field);
            // The text field goes with an edit open.
            if (field == 0)
                QTest::keyClicks(QApplication::focusWidget(), "7");
            EXPECT_EQ(heard.filter(QStringLiteral("RowChange")),
                      (QStringList{"AfterRowChange " + f, "BeforeRowChange " + f, "AfterRowChange " + f}));
            heard.clear();
            if (wholeWindow) {
                form.reset();
            } else {
                delete form->grid;
                QCoreApplication::processEvents();
                form.reset();
            }
            EXPECT_TRUE(gone);
            EXPECT_EQ(heard, QStringList());
        }
    }
    EXPECT_TRUE(messages.transcript().empty()) << messages.prompts().join(u"; ").toStdString();
}
