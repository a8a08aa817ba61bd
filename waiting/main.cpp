// QEBWaiting: the waiting window. The other programs of the system start it
// with the message as its one argument and end it when their step is done.
#include "platform/forms/App.h"
#include "platform/forms/ScriptedMessageService.h"
#include "waiting/F_Main.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <memory>

namespace {

// For tests of the program itself: with QEB_WAITING_MESSAGE_LOG naming a
// file, a message box is not shown but answered with its default button, as
// Enter would, and written to that file as one line
// "<title>\t<style>\t<prompt>". Without the variable the real boxes show.
class LoggedMessageService : public forms::ScriptedMessageService {
public:
    explicit LoggedMessageService(QString path) : path_(std::move(path)) {}

    int32_t showMessage(const forms::MessageRequest &request) override
    {
        const int32_t answer = ScriptedMessageService::showMessage(request);
        QFile f(path_);
        if (f.open(QIODevice::Append)) {
            f.write((request.title + QLatin1Char('\t') + QString::number(request.buttons) + QLatin1Char('\t')
                     + request.prompt + QLatin1Char('\n'))
                        .toUtf8());
        }
        return answer;
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char **argv)
{
    // The arguments are the message, nothing for the toolkit: it sees the
    // program's name only, so a message never reads as a toolkit option.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    std::unique_ptr<LoggedMessageService> logged;
    std::unique_ptr<forms::ScopedMessageService> scope;
    if (const QString log = qEnvironmentVariable("QEB_WAITING_MESSAGE_LOG"); !log.isEmpty()) {
        logged = std::make_unique<LoggedMessageService>(log);
        scope = std::make_unique<forms::ScopedMessageService>(logged.get());
    }

    waiting::F_Main form(forms::App::joinCommandLine(arguments), [] { return forms::App::PrevInstance(); });
    // Unloading the one window ends the program.
    QObject::connect(&form, &forms::Form::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.Load();
    if (!form.isLoaded())
        return 0;
    return app.exec();
}
