#pragma once
// What the XML classes share beside the frame: the arguments of their
// late-bound members (texts, DOM objects carried in a Variant) and reading
// attributes that must be there.
#include "platform/automation/Coerce.h"
#include "platform/automation/Dispatch.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/XmlName.h"
#include "platform/vb/Error.h"
#include <QStringList>
#include <initializer_list>

namespace lxdom {

// Argument i; missing when the caller left it out.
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
inline int32_t longAt(const automation::Args &a, size_t i) { return automation::coerce::toLong(argAt(a, i)); }

// A DOM object (msxml::Document, msxml::NodeList) passed where a typed object
// parameter stands: Nothing is allowed; anything that is not an object of
// that kind raises 13.
template <class T>
T objectArg(const vb::Variant &v)
{
    if (v.isObject() && !v.asObject())
        return T();
    T object = T::fromVariant(v);
    if (!object)
        throw vb::Error(vb::err::TypeMismatch);
    return object;
}
inline msxml::Document documentArg(const vb::Variant &v) { return objectArg<msxml::Document>(v); }
inline msxml::NodeList nodeListArg(const vb::Variant &v) { return objectArg<msxml::NodeList>(v); }

// The text of an attribute that must be there: a missing one raises 91, as
// reading through the missing attribute object did.
inline QString attributeText(const msxml::Node &element, const QString &name)
{
    return element.attributes().getNamedItem(name).text();
}

// The first child element named name (what the pattern "name" selects from
// node), or Nothing.
inline msxml::Node firstChildNamed(const msxml::Node &node, const QString &name)
{
    for (msxml::Node c = node.firstChild(); c; c = c.nextSibling())
        if (c.nodeType() == msxml::NodeType::Element && c.nodeName() == name)
            return c;
    return msxml::Node();
}

// The live child list of one node kept between calls: the list answers
// item(i) from the children it listed last while they stay as they were,
// where a list made for each call would list them all again for each
// position a host walks.
class HeldChildren {
public:
    msxml::Node item(const msxml::Node &parent, int32_t index)
    {
        if (!list_ || parent_ != parent) {
            list_ = parent.childNodes();
            parent_ = parent;
        }
        return list_.item(index);
    }

private:
    msxml::Node parent_;
    msxml::NodeList list_;
};

// The items of a separated list; an empty text has none (split would give one
// empty item).
inline QStringList splitItems(const QString &s, QChar separator)
{
    return s.isEmpty() ? QStringList() : s.split(separator);
}

// Texts a member writes into its document in several steps are checked
// before the first step: text that XML cannot hold is refused with the DOM's
// error and the document stays as it was.
inline void checkHostTexts(std::initializer_list<QString> texts)
{
    for (const QString &t : texts)
        msxml::checkXmlText(t);
}

// A host's text as a lookup compares it: the text before its first U+0000.
// The DOM hands a text bound to a pattern as a variable to the query engine
// as a C string, so a pattern has always matched "1\0x" as "1"; the classes'
// own tables and walks compare the same text, so each member gives one
// answer whichever path finds it. (No text in a document holds U+0000.)
inline QString lookupText(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

// A name a host gives (a field, layer or property) becomes a step or an
// attribute test of a pattern, so it must be an XML name; anything else
// fails as a pattern the DOM cannot compile would. Values never enter a
// pattern as text: they are bound as variables.
inline QString checkedXmlName(const QString &name)
{
    if (!msxml::isXmlName(name))
        throw vb::Error(msxml::err::Fail, QStringLiteral("无效的名称: ") + name);
    return name;
}

}  // namespace lxdom
