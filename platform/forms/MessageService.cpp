/*
 * Implements message and input boxes behind a replaceable service. MsgBox and InputBox pack their
 * arguments into a request and hand it to MessageService::current. That is the installed service
 * if there is one, and otherwise a static QtMessageService. A style value is decoded by bit
 * fields: the low four bits choose the button set, 0x70 the icon, bits 8 and 9 the default button,
 * and 4096 the stay-on-top flag. The Qt service builds a QMessageBox with Chinese captions, runs
 * it modally and maps the clicked button back to the language's result.
 */
#include "platform/forms/MessageService.h"
#include <QInputDialog>
#include "platform/forms/Translation.h"
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace forms {

namespace {

// Created on first use. It serves whenever no other service is installed.
QtMessageService &qtService()
{
    static QtMessageService service;
    return service;
}

// Returns the slot by reference so install can overwrite it. It starts empty, which means the Qt
// service.
MessageService *&installed()
{
    static MessageService *s = nullptr;
    return s;
}

// Any value that is not a result constant maps to NoButton.
QMessageBox::StandardButton standardButtonOf(int32_t answer)
{
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// Buttons outside the seven results map to 0.
int32_t answerOfStandard(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return vbOK;
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return 0;
    }
}

// The captions the system's Chinese message boxes carry.
QString captionOf(int32_t answer)
{
    switch (answer) {
    case vbOK: return QStringLiteral("确定");
    case vbCancel: return QStringLiteral("取消");
    case vbAbort: return QStringLiteral("中止(&A)");
    case vbRetry: return QStringLiteral("重试(&R)");
    case vbIgnore: return QStringLiteral("忽略(&I)");
    case vbYes: return QStringLiteral("是(&Y)");
    case vbNo: return QStringLiteral("否(&N)");
    default: return QString();
    }
}

}  // namespace

QString defaultMessageTitle() { return QStringLiteral("系统提示"); }

// For 4 + 32 + 256 = 292, buttonSet gives 292 & 15 = 4 (Yes/No) and iconOf gives 292 & 0x70 = 32
// (question).
int32_t buttonSet(int32_t style) { return style & 0x0F; }

int32_t iconOf(int32_t style) { return style & 0x70; }

std::vector<int32_t> answersOf(int32_t style)
{
    switch (buttonSet(style)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    // vbOKOnly and any unknown button set both give a single OK.
    default: return {vbOK};
    }
}

int32_t defaultAnswer(int32_t style)
{
    const std::vector<int32_t> answers = answersOf(style);
    // Bits 8 and 9 give the default button's position. 292 yields index 1, so the default is vbNo.
    // 512 on a Yes/No box yields index 2, past the end, so the first answer is used.
    const size_t index = size_t((style & 0x300) >> 8);
    return index < answers.size() ? answers[index] : answers.front();
}

MessageService::~MessageService() = default;

MessageService &MessageService::current()
{
    MessageService *s = installed();
    return s ? *s : qtService();
}

MessageService *MessageService::install(MessageService *service)
{
    MessageService *previous = installed();
    // Overwrites the slot; passing nullptr sends current back to the Qt service.
    installed() = service;
    return previous;
}

QMessageBox *QtMessageService::createMessageBox(const MessageRequest &r)
{
    installChineseTranslation();
    auto *box = new QMessageBox(r.parent.data());
    box->setWindowTitle(r.title);
    // Plain text, so the prompt is shown literally and not detected as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(r.prompt);
    switch (iconOf(r.buttons)) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    QAbstractButton *escape = nullptr;
    for (int32_t answer : answersOf(r.buttons)) {
        // Buttons are added in the order answersOf lists them, and each gets the fixed Chinese
        // caption in place of Qt's.
        QAbstractButton *b = box->addButton(standardButtonOf(answer));
        b->setText(captionOf(answer));
        // Cancel is the escape button wherever the set has one, and an OK-only box uses OK. Sets
        // such as Yes/No or Abort/Retry/Ignore get none.
        if (answer == vbCancel || (buttonSet(r.buttons) == vbOKOnly && answer == vbOK))
            escape = b;
    }
    // The default button comes from the style's default-button bits, read through defaultAnswer.
    box->setDefaultButton(standardButtonOf(defaultAnswer(r.buttons)));
    if (escape)
        box->setEscapeButton(escape);
    // The system-modal flag here only adds stay-on-top; the box still runs through exec like any
    // other.
    if ((r.buttons & vbSystemModal) != 0)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

int32_t QtMessageService::answerOf(const QMessageBox &box)
{
    // When the box closed without a click, the escape button stands in for the clicked one.
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        clicked = box.escapeButton();
    // With neither a clicked nor an escape button, the result is vbCancel if the box has a Cancel
    // button, otherwise 0.
    if (!clicked)
        return box.button(QMessageBox::Cancel) ? vbCancel : 0;
    return answerOfStandard(box.standardButton(clicked));
}

int32_t QtMessageService::showMessage(const MessageRequest &request)
{
    // The box is deleted when showMessage returns, after answerOf has read it.
    std::unique_ptr<QMessageBox> box(createMessageBox(request));
    box->exec();
    return answerOf(*box);
}

QInputDialog *QtMessageService::createInputDialog(const InputRequest &r)
{
    auto *dlg = new QInputDialog(r.parent.data());
    dlg->setWindowTitle(r.title);
    dlg->setLabelText(r.prompt);
    dlg->setTextValue(r.defaultText);
    dlg->setOkButtonText(QStringLiteral("确定"));
    dlg->setCancelButtonText(QStringLiteral("取消"));
    return dlg;
}

std::optional<QString> QtMessageService::showInput(const InputRequest &request)
{
    std::unique_ptr<QInputDialog> dlg(createInputDialog(request));
    // Any result other than Accepted gives nullopt.
    if (dlg->exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg->textValue();
}

int32_t MsgBox(const QString &prompt, int32_t buttons, const QString &title, QWidget *parent)
{
    return MessageService::current().showMessage(MessageRequest{prompt, buttons, title, parent});
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText, QWidget *parent)
{
    // A cancelled input becomes an empty string, so callers cannot tell it apart from an accepted
    // empty entry.
    return MessageService::current().showInput(InputRequest{prompt, title, defaultText, parent}).value_or(QString());
}

}  // namespace forms
