/*
 * Builds the keys under which bars and button groups are stored, and wraps keyed-collection adds
 * and lookups. A vb::Error from either becomes a message box with the library title instead of
 * propagating.
 */
#include "controls/bar_model/BarLibrary.h"
#include "platform/forms/MessageService.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"

namespace qebBarlib {

QString libraryTitle() { return QStringLiteral("QEBBarlib"); }

QString BarItemKey(const QString &keyName, const QString &actionString)
{
    // For key name Tools and action string open the key is Tools|open; with no action string it is
    // Tools.
    if (actionString.isEmpty())
        return keyName;
    return keyName + QLatin1Char('|') + actionString;
}

namespace {
QString keyMessage(const vb::Variant &key)
{
    return vb::Concat(vb::Concat(vb::Variant(QStringLiteral("CBar类的关键字[")), key), vb::Variant(QStringLiteral("]错误！")))
        .asString();
}
}  // namespace

void addBarItem(vb::Collection &items, const vb::ObjectRef &item, const QString &keyName, const QString &actionString)
{
    try {
        items.Add(vb::Variant(item), vb::Variant(BarItemKey(keyName, actionString)));
    } catch (const vb::Error &) {
        showMessage(keyMessage(vb::Variant(keyName)));
    }
}

vb::ObjectRef barItem(const vb::Collection &items, const vb::Variant &keyOrPosition, const QString &actionString)
{
    try {
        vb::Variant lookup = keyOrPosition;
        // Only a Variant of type Integer counts as a position; any other type is joined to a
        // non-empty action string.
        if (keyOrPosition.type() != vb::VarType::Integer && !actionString.isEmpty())
            lookup = vb::Concat(vb::Concat(keyOrPosition, vb::Variant(QStringLiteral("|"))), vb::Variant(actionString));
        return items.Item(lookup).asObject();
    } catch (const vb::Error &) {
        showMessage(keyMessage(keyOrPosition));
        return nullptr;
    }
}

void showMessage(const QString &prompt) { forms::MsgBox(prompt, forms::vbOKOnly, libraryTitle()); }

}  // namespace qebBarlib
