/*
 * Holds one process-wide error reporter and sends every exception that guard() catches to it,
 * falling back to a critical message box while none is installed.
 */
#include "platform/forms/Guard.h"
#include "platform/forms/MessageService.h"
#include <exception>

namespace forms {

namespace {

ErrorReporter &reporter()
{
    // A function-local static, so the reporter exists on first use; an empty function stands for
    // the message box.
    static ErrorReporter r;
    return r;
}

void defaultReport(const vb::Error &e)
{
    QString text = e.description();
    if (text.isEmpty())
        text = vb::Error::standardDescription(e.number());
    MsgBox(text, vbCritical, QString::fromUtf16(kErrorTitle));
}

}  // namespace

ErrorReporter setErrorReporter(ErrorReporter r)
{
    // The old reporter is moved out before the new one goes in, so the caller gets back exactly
    // what was installed.
    ErrorReporter previous = std::move(reporter());
    reporter() = std::move(r);
    return previous;
}

void reportError(const vb::Error &e)
{
    try {
        if (reporter())
            reporter()(e);
        else
            defaultReport(e);
    } catch (...) {
        // A report that fails has nowhere left to go.
    }
}

bool guard(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const vb::Error &e) {
        reportError(e);
    } catch (const std::exception &e) {
        reportError(vb::Error(vb::err::InvalidCall, QString::fromUtf8(e.what())));
    } catch (...) {
        reportError(vb::Error(51, QStringLiteral("内部错误")));
    }
    return false;
}

}  // namespace forms
