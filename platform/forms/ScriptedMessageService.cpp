/*
 * Answers message boxes and input boxes in tests from two separate queues of responders, popping
 * one per box in order, and logs every box with its answer. answer and answerInput wrap a fixed
 * value in a responder. clear empties the queues and the transcripts alike.
 */
#include "platform/forms/ScriptedMessageService.h"
#include <QStringList>

namespace forms {

ScriptedMessageService &ScriptedMessageService::answer(int32_t result)
{
    answers_.push_back([result](const MessageRequest &) { return result; });
    return *this;
}

ScriptedMessageService &ScriptedMessageService::answerWith(Responder responder)
{
    answers_.push_back(std::move(responder));
    return *this;
}

ScriptedMessageService &ScriptedMessageService::answerInput(std::optional<QString> text)
{
    inputAnswers_.push_back([text](const InputRequest &) { return text; });
    return *this;
}

ScriptedMessageService &ScriptedMessageService::answerInputWith(InputResponder responder)
{
    inputAnswers_.push_back(std::move(responder));
    return *this;
}

QStringList ScriptedMessageService::prompts() const
{
    QStringList out;
    for (const MessageRecord &m : messages_)
        out << m.prompt;
    return out;
}

void ScriptedMessageService::clear()
{
    answers_.clear();
    inputAnswers_.clear();
    messages_.clear();
    inputs_.clear();
}

int32_t ScriptedMessageService::showMessage(const MessageRequest &request)
{
    MessageRecord rec{request.prompt, request.buttons, request.title, 0, false};
    // The record goes in before the responder runs, so a responder that
    // looks at the transcript sees its own box.
    messages_.push_back(rec);
    // Kept as an index, not a reference, because a responder that shows another box grows
    // messages_ and may move its elements.
    const size_t at = messages_.size() - 1;
    // The default-button answer stands unless a queued responder replaces it.
    int32_t result = defaultAnswer(request.buttons);
    if (!answers_.empty()) {
        Responder r = std::move(answers_.front());
        answers_.pop_front();
        result = r(request);
        messages_[at].scripted = true;
    }
    messages_[at].answer = result;
    return result;
}

std::optional<QString> ScriptedMessageService::showInput(const InputRequest &request)
{
    inputs_.push_back(InputRecord{request.prompt, request.title, request.defaultText, std::nullopt, false});
    const size_t at = inputs_.size() - 1;
    // Without a queued answer the default text is returned, so the input reads as accepted, not
    // cancelled.
    std::optional<QString> result = request.defaultText;
    if (!inputAnswers_.empty()) {
        InputResponder r = std::move(inputAnswers_.front());
        inputAnswers_.pop_front();
        result = r(request);
        inputs_[at].scripted = true;
    }
    inputs_[at].answer = result;
    return result;
}

}  // namespace forms
