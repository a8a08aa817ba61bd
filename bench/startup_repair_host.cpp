// The repair program's start as its own main runs it, on the folder the
// folder settings key names, to the repair window's first paint.
//
//   startup_repair_host [account set file]
#include "bench/FirstPaint.h"
#include "platform/forms/App.h"
#include "platform/forms/SingleInstance.h"
#include "platform/forms/Translation.h"
#include "repair_tool/RepairState.h"
#include "repair_tool/Startup.h"
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::QuitAfterFirstPaint quit(app);
    forms::installChineseTranslation();
    forms::App::setVersion(1, 0, 0);
    repair::RepairState state;
    forms::SingleInstance instance(QStringLiteral("QebFixTool"));
    auto window = repair::Main(state, forms::App::Command(), instance, repair::defaultFolder());
    if (!window)
        return 1;
    app.exec();
    return bench::reportPainted(quit);
}
