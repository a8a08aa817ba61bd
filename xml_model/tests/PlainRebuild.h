#pragma once
// The plain rebuild of a layer list, as Tproperty.EditFieldProperty did it
// before it kept the lists: the field's attribute written, then the list
// read from every "F" child of the field's parent and written whole. Tests
// hold the class's answers to it.
#include "platform/msxml/Dom.h"
#include "platform/vb/Error.h"
#include "xml_model/PropertyTypes.h"
#include "xml_model/XmlFrame.h"
#include <QStringList>
#include <utility>

namespace lxdom::testing {

// What EditFieldProperty returns for the field `field`, and the ErrValue it
// leaves.
inline std::pair<bool, QString> plainEditFieldProperty(const msxml::Node &field, int32_t t, const QString &value)
{
    if (!field)
        return {false, QString()};
    try {
        if (t >= f_Caption && t <= kLastFieldProperty) {
            const FieldAttribute &a = kFieldAttributes[size_t(t)];
            const QString name = QString::fromUtf16(a.name);
            field.attributes().getNamedItem(name).setText(value);
            if (a.linked) {
                const msxml::Node layer = field.parentNode();
                const msxml::NodeList fields = layer.selectNodes(QStringLiteral("F"));
                if (fields.length() > 0) {
                    QStringList entries;
                    for (const msxml::Node &f : fields.toVector())
                        entries << f.attributes().getNamedItem(name).text();
                    layer.attributes().getNamedItem(QString::fromUtf16(a.linked)).setText(entries.join(u','));
                }
            }
        }
        return {true, QString()};
    } catch (const vb::Error &e) {
        return {false, ErrorDetailText(QStringLiteral("EditFieldProperty"), e.number(), e.description())};
    }
}

}  // namespace lxdom::testing
