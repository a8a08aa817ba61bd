#pragma once
// The message service of tests: answers each message box from a script and
// keeps a transcript of every box and input box it was asked to show. A box
// for which the script holds nothing is answered with its default button (as
// a user pressing Enter would), an input box with its default text; the
// transcript marks such answers as unscripted.
#include "platform/forms/MessageService.h"
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace forms {

class ScriptedMessageService : public MessageService {
public:
    struct MessageRecord {
        QString prompt;
        int32_t buttons = 0;
        QString title;
        int32_t answer = 0;
        bool scripted = false;
    };
    struct InputRecord {
        QString prompt;
        QString title;
        QString defaultText;
        std::optional<QString> answer;  // nullopt: cancelled
        bool scripted = false;
    };
    using Responder = std::function<int32_t(const MessageRequest &)>;
    using InputResponder = std::function<std::optional<QString>(const InputRequest &)>;

    // Queues the answer to the next message box (vbYes, vbNo, vbOK ...).
    ScriptedMessageService &answer(int32_t result);
    // Queues a function that answers the next box (it may inspect the windows
    // as they are while the box would show).
    ScriptedMessageService &answerWith(Responder responder);
    // Queues the text for the next input box; nullopt cancels it.
    ScriptedMessageService &answerInput(std::optional<QString> text);
    ScriptedMessageService &answerInputWith(InputResponder responder);

    const std::vector<MessageRecord> &transcript() const { return messages_; }
    const std::vector<InputRecord> &inputTranscript() const { return inputs_; }
    // Prompts of the message boxes in order.
    QStringList prompts() const;
    size_t pendingAnswers() const { return answers_.size(); }
    void clear();

    int32_t showMessage(const MessageRequest &request) override;
    std::optional<QString> showInput(const InputRequest &request) override;

private:
    std::deque<Responder> answers_;
    std::deque<InputResponder> inputAnswers_;
    std::vector<MessageRecord> messages_;
    std::vector<InputRecord> inputs_;
};

}  // namespace forms
