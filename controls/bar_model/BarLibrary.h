#pragma once
// What the classes of the bar library share: the key of a bar or group in its
// container, and the library's message boxes.
#include "platform/automation/Coerce.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Picture.h"
#include "platform/vb/Collection.h"
#include <QString>

namespace qebBarlib {

// The library's own title, which its message boxes carry.
QString libraryTitle();

// The key of a bar or a button group in its container: the key name alone,
// or key name "|" action string when there is an action string.
QString BarItemKey(const QString &keyName, const QString &actionString);

// A message box with an OK button only, no icon and the library's title.
void showMessage(const QString &prompt);

// Adds `item` under BarItemKey(keyName, actionString) unless the key name is
// empty; a key used before is reported as "CBar类的关键字[key]错误！".
void addBarItem(vb::Collection &items, const vb::ObjectRef &item, const QString &keyName,
                const QString &actionString);

// The item of a bar or of the set of bars: a 16-bit integer is a position
// (the action string is then ignored); otherwise the first argument joined
// to a non-empty action string with "|", else the first argument as it is.
// A failed lookup is reported as "CBar类的关键字[...]错误！" and gives none.
vb::ObjectRef barItem(const vb::Collection &items, const vb::Variant &keyOrPosition, const QString &actionString);

// Argument i of a late-bound call; missing when the caller left it out.
inline vb::Variant argAt(const automation::Args &a, size_t i)
{
    return i < a.size() ? a[i] : vb::Variant::missing();
}
// A text argument; an omitted one is the empty text.
inline QString textAt(const automation::Args &a, size_t i)
{
    const vb::Variant v = argAt(a, i);
    return v.isMissing() ? QString() : automation::coerce::toString(v);
}

// A picture assigned through late binding: a picture object or Nothing.
inline automation::PictureRef pictureArg(const vb::Variant &v)
{
    return automation::coerce::toObjectOf<automation::Picture>(v);
}

}  // namespace qebBarlib
