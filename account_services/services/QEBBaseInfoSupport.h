#pragma once
// What the members of QEBBaseInfo share inside the library.
#include "platform/forms/MessageService.h"
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"

#include <QLoggingCategory>
#include <QString>
#include <exception>
#include <new>

namespace baseinfo {

// Runs the body of a member so that only run-time errors leave it: any other
// exception (out of memory, a failed library call) becomes one, as the run
// time's ignored steps take it, so a host's handler that catches vb::Error
// sees every failure.
template <class F>
auto runTimeErrorsOnly(F &&body) -> decltype(body())
{
    try {
        return body();
    } catch (const vb::Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw vb::Error(vb::err::OutOfMemory);
    } catch (const std::exception &e) {
        throw vb::Error(vb::err::InvalidCall, QString::fromUtf8(e.what()));
    } catch (...) {
        throw vb::Error(vb::err::InvalidCall);
    }
}

// The log of the accounts folder's scan ("qeb.accounts.scan"): entries it
// passed over and sets it could not read because another user held them.
Q_DECLARE_LOGGING_CATEGORY(scanLog)

// The system's messages, titled "系统提示".
inline void critical(const QString &text) { forms::MsgBox(text, forms::vbCritical); }
inline void exclamation(const QString &text) { forms::MsgBox(text, forms::vbExclamation); }

// A text column's value: Null (and Empty) read as "".
QString textOf(const vb::Variant &v);

}  // namespace baseinfo
