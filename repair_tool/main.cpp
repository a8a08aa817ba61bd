// QebFixTool: the account repair program.
#include "platform/forms/App.h"
#include "platform/forms/SingleInstance.h"
#include "platform/forms/Translation.h"
#include "repair_tool/RepairState.h"
#include "repair_tool/Startup.h"

#include <QApplication>
#include <cstdio>

namespace {

// A desktop session, or a platform chosen on purpose (offscreen, a virtual display).
bool haveGraphicalSession()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char **argv)
{
    if (!haveGraphicalSession()) {
        std::fprintf(stderr,
                     "QebFixTool: no graphical session (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "start it on a virtual display with: xvfb-run ./run.sh\n");
        return 1;
    }
    QApplication app(argc, argv);
    forms::installChineseTranslation();  // the standard dialogs speak Chinese too
    forms::App::setVersion(1, 0, 0);

    repair::RepairState state;
    forms::SingleInstance instance(QStringLiteral("QebFixTool"));
    auto window = repair::Main(state, forms::App::Command(), instance, repair::defaultFolder());
    if (!window) return 0;
    QObject::connect(window.get(), &forms::Form::unloaded, &app, &QCoreApplication::quit);
    return app.exec();
}
