#pragma once
// Test helpers: the run-time error number a call raises. (Readable QString
// output in failure messages comes with every test program's build.)
#include "platform/vb/Error.h"
#include <QString>
#include <ostream>

template <class F> int errorOf(F &&f)
{
    try {
        f();
    } catch (const vb::Error &e) {
        return e.number();
    }
    return 0;
}

// The run-time error a call raises (number 0 when it raises none).
template <class F> vb::Error raisedError(F &&f)
{
    try {
        f();
    } catch (const vb::Error &e) {
        return e;
    }
    return vb::Error(0, QString());
}
