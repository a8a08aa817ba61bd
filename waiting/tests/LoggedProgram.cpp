// The waiting program for tests of the program itself, built only with the
// tests and never put into the program folder: a message box is not shown
// but answered with its default button, as Enter would, and written as one
// line "<title>\t<style>\t<prompt>" to the file that QEB_WAITING_MESSAGE_LOG
// names.
#include "platform/forms/ScriptedMessageService.h"
#include "waiting/Program.h"

#include <QFile>
#include <QString>

namespace {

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
    LoggedMessageService messages(qEnvironmentVariable("QEB_WAITING_MESSAGE_LOG"));
    forms::ScopedMessageService scope(&messages);
    return waiting::runProgram(argc, argv);
}
