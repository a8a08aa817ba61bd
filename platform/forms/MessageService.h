#pragma once
// Message boxes and input boxes. Every one goes through the current message
// service: in a program a real QMessageBox (or QInputDialog) with the caller's
// text and title; in tests a scripted double (ScriptedMessageService) that
// answers from a script and keeps the transcript. Style flags and results are
// the language's constants.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QMessageBox;
class QInputDialog;

namespace forms {

// Buttons.
constexpr int32_t vbOKOnly = 0;
constexpr int32_t vbOKCancel = 1;
constexpr int32_t vbAbortRetryIgnore = 2;
constexpr int32_t vbYesNoCancel = 3;
constexpr int32_t vbYesNo = 4;
constexpr int32_t vbRetryCancel = 5;
// Icons.
constexpr int32_t vbCritical = 16;
constexpr int32_t vbQuestion = 32;
constexpr int32_t vbExclamation = 48;
constexpr int32_t vbInformation = 64;
// Default button.
constexpr int32_t vbDefaultButton1 = 0;
constexpr int32_t vbDefaultButton2 = 256;
constexpr int32_t vbDefaultButton3 = 512;
// Modality.
constexpr int32_t vbApplicationModal = 0;
constexpr int32_t vbSystemModal = 4096;
// Results: the button pressed.
constexpr int32_t vbOK = 1;
constexpr int32_t vbCancel = 2;
constexpr int32_t vbAbort = 3;
constexpr int32_t vbRetry = 4;
constexpr int32_t vbIgnore = 5;
constexpr int32_t vbYes = 6;
constexpr int32_t vbNo = 7;

// The title of the system's messages unless a caller names another.
QString defaultMessageTitle();  // "系统提示"

struct MessageRequest {
    QString prompt;
    int32_t buttons = vbOKOnly;  // buttons + icon + default button
    QString title;
    QPointer<QWidget> parent;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    QPointer<QWidget> parent;
};

// Parts of a style value.
int32_t buttonSet(int32_t style);   // vbOKOnly ... vbRetryCancel
int32_t iconOf(int32_t style);      // 0, vbCritical, vbQuestion, vbExclamation, vbInformation
// The results of the buttons of a style, in their order on the box.
std::vector<int32_t> answersOf(int32_t style);
// The result of the default button (the first when the style names a button
// the box does not have).
int32_t defaultAnswer(int32_t style);

class MessageService {
public:
    virtual ~MessageService();
    // Shows the box and returns the result of the button pressed.
    virtual int32_t showMessage(const MessageRequest &request) = 0;
    // The text entered, or nullopt when the user cancelled.
    virtual std::optional<QString> showInput(const InputRequest &request) = 0;

    // The service in use (the Qt service unless one has been installed).
    static MessageService &current();
    // Installs a service (nullptr: the Qt service again); returns the previous
    // one. The caller keeps ownership.
    static MessageService *install(MessageService *service);
};

// Installs a service for the lifetime of the object.
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService *service) : previous_(MessageService::install(service)) {}
    ~ScopedMessageService() { MessageService::install(previous_); }
    ScopedMessageService(const ScopedMessageService &) = delete;
    ScopedMessageService &operator=(const ScopedMessageService &) = delete;

private:
    MessageService *previous_;
};

// The production service: a modal QMessageBox / QInputDialog.
class QtMessageService : public MessageService {
public:
    int32_t showMessage(const MessageRequest &request) override;
    std::optional<QString> showInput(const InputRequest &request) override;

    // The box showMessage shows, configured but not shown: text, title, icon,
    // buttons in the style's order, default and escape buttons. The caller
    // owns it.
    static QMessageBox *createMessageBox(const MessageRequest &request);
    // The result of the button clicked on such a box (vbCancel when it was
    // closed without a button and the box has a Cancel button, else the
    // escape button's result).
    static int32_t answerOf(const QMessageBox &box);
    static QInputDialog *createInputDialog(const InputRequest &request);
};

// The language's MsgBox and InputBox. The title defaults to "系统提示"; an
// InputBox that is cancelled returns "".
int32_t MsgBox(const QString &prompt, int32_t buttons = vbOKOnly, const QString &title = defaultMessageTitle(),
               QWidget *parent = nullptr);
QString InputBox(const QString &prompt, const QString &title = defaultMessageTitle(),
                 const QString &defaultText = QString(), QWidget *parent = nullptr);

}  // namespace forms
