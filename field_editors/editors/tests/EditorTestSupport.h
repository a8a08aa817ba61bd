#pragma once
// What the field editor tests share: a site that records the properties an
// editor reports as changed, a sink that records its automation events, and
// a window to host editors under the offscreen platform.
#include "field_editors/editors/FieldEditor.h"
#include "platform/automation/UserControl.h"
#include "platform/vb/Conversions.h"
#include "platform/forms/ScriptedMessageService.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace edtest {

struct Site : automation::ControlSite {
    automation::AmbientProperties ambient() const override { return {}; }
    void propertyChanged(const QString &name) override { notices << name; }
    QStringList notices;
};

// Records every event of a control by name, with its first argument when it
// has one ("QEBKeyDown 13"). `answer` may rewrite a by-reference argument.
struct Sink {
    explicit Sink(automation::Dispatchable &d)
    {
        for (const auto &e : d.typeInfo().events()) {
            const QString name = e.name;
            d.advise(e.dispId, [this, name](automation::Args &a) {
                QString line = name;
                if (!a.empty() && name != QLatin1String("MouseMove") && name != QLatin1String("MouseDown"))
                    line += QLatin1Char(' ') + vb::CStr(a[0]);
                log << line;
                if (answer)
                    answer(name, a);
            });
        }
    }
    QStringList take()
    {
        QStringList l = log;
        log.clear();
        return l;
    }
    QStringList log;
    std::function<void(const QString &, automation::Args &)> answer;
};

// A shown, active window holding one control and a line edit to move the
// focus to.
class Window {
public:
    Window()
    {
        window = std::make_unique<QWidget>();
        window->resize(420, 120);
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("other"));
        other->setGeometry(10, 80, 100, 24);
    }
    void show()
    {
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }
    void leave()
    {
        other->setFocus();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
};

// Saves a grab of a widget in the test's own folder for a person to look at.
inline void saveGrab(QWidget *w, const QString &name)
{
    const QString home = qEnvironmentVariable("QEB_TEST_HOME", QDir::tempPath());
    QDir().mkpath(home);
    w->grab().save(home + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace edtest
