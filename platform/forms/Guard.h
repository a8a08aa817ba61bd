#pragma once
// No exception may leave a Qt event handler or slot. Handlers run their body
// through guard(), which catches a run-time error (or any other exception) and
// reports it: by default with a critical message box through the message
// service, or through a reporter a program installs.
//
//   connect(OKCB, &QPushButton::clicked, this, forms::guarded([this] { OKCB_CLICK(); }));
#include "platform/vb/Error.h"
#include <functional>
#include <type_traits>
#include <utility>

namespace forms {

using ErrorReporter = std::function<void(const vb::Error &)>;

// Installs the reporter for errors caught by guard(); an empty one restores the
// message box. Returns the previous reporter (empty when it was the default).
ErrorReporter setErrorReporter(ErrorReporter reporter);

// Reports an error as guard() does; never raises.
void reportError(const vb::Error &e);

// Runs the handler; returns true when it finished without an error.
bool guard(const std::function<void()> &handler);

namespace detail {

// Calls the handler with the signal's arguments, or with none when it takes
// none (clicked(bool) to a handler without parameters). The choice depends on
// the template's own parameters, so the branch not taken is never checked.
template <class F, class... Args>
void callHandler(F &f, Args &&...args)
{
    if constexpr (std::is_invocable_v<F &, Args...>)
        f(std::forward<Args>(args)...);
    else
        f();
}

}  // namespace detail

// A callable that runs `f` guarded, for connecting to signals.
template <class F>
auto guarded(F f)
{
    return [f = std::move(f)](auto &&...args) {
        guard([&] { detail::callHandler(f, std::forward<decltype(args)>(args)...); });
    };
}

// Title of the default error report.
inline constexpr const char16_t *kErrorTitle = u"错误提示";

}  // namespace forms
