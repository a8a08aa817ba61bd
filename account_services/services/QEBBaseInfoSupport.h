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

// The body of a member runs under vb::asRunTimeError, so that only run-time
// errors leave it and a host's handler that catches vb::Error sees every
// failure.

// The log of the accounts folder's scan ("qeb.accounts.scan"): entries it
// passed over and sets it could not read because another user held them.
Q_DECLARE_LOGGING_CATEGORY(scanLog)

// The system's messages, titled "系统提示".
inline void critical(const QString &text) { forms::MsgBox(text, forms::vbCritical); }
inline void exclamation(const QString &text) { forms::MsgBox(text, forms::vbExclamation); }

// A text column's value: Null (and Empty) read as "".
QString textOf(const vb::Variant &v);

}  // namespace baseinfo
