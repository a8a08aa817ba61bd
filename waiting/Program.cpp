#include "waiting/Program.h"

#include "platform/forms/App.h"
#include "waiting/F_Main.h"

#include "platform/forms/Translation.h"
#include <QApplication>
#include <QStringList>

namespace waiting {

int runProgram(int argc, char **argv)
{
    // The arguments are the message, nothing for the toolkit: it sees the
    // program's name only, so a message never reads as a toolkit option.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    forms::installChineseTranslation();  // its warning's standard button speaks Chinese too

    F_Main form(forms::App::joinCommandLine(arguments), [] { return forms::App::PrevInstance(); });
    // Unloading the one window ends the program.
    QObject::connect(&form, &forms::Form::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.Load();
    if (!form.isLoaded())
        return 0;
    return app.exec();
}

}  // namespace waiting
