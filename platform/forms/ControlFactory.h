#pragma once
// Making a control through the class registry: the control belongs to
// whoever holds it until a host form places it, after which the form owns it
// and deletes it with itself.
//
//   const automation::ClassRegistration registration(progId, clsId, forms::createControl<MoneyBig>);
#include "platform/vb/Variant.h"
#include <QPointer>
#include <QWidget>
#include <memory>

namespace forms {

template <class T>
vb::ObjectRef createControl()
{
    auto *control = new T;
    QPointer<T> alive(control);
    return std::shared_ptr<T>(control, [alive](T *) {
        if (alive && !alive->parent())
            delete alive.data();
    });
}

}  // namespace forms
