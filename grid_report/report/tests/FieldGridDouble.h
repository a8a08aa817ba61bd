/*
 * Test double for a field grid, answering to automation callers as "QEBXmlGridtext". Callers can
 * read the count, layout, view type and caption width as properties. They can also call indexed
 * methods for each field's caption, width, value and visibility. Every indexed method resolves its
 * argument through field(), so a bad index raises the host's subscript error.
 */
#pragma once
// Test doubles of the host parts the report reads by name: a field grid
// answering as "QEBXmlGridtext".
#include "platform/automation/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include <vector>

struct FieldDouble {
    QString caption;
    int32_t width;
    QString value;
    bool visible = true;
};

class FieldGridDouble : public automation::Dispatchable {
public:
    std::vector<FieldDouble> fields;
    QString layout;
    int32_t viewType = 0;
    int32_t captionWidth = 1000;

    // The index is converted with CDbl and then CLng, so numeric strings work as well as numbers.
    // A negative index or one at or past the end throws SubscriptOutOfRange instead of reading
    // outside the vector.
    const FieldDouble &field(const vb::Variant &index) const
    {
        const double i = vb::CDbl(index);
        if (i < 0 || size_t(vb::CLng(i)) >= fields.size())
            throw vb::Error(vb::err::SubscriptOutOfRange);
        return fields[size_t(vb::CLng(i))];
    }
    const automation::TypeInfo &typeInfo() const override
    {
        // The type description is built once and shared by every instance. Each lambda receives
        // the instance it is called on, so each double still answers with its own fields.
        static const automation::TypeInfo info = [] {
            using G = FieldGridDouble;
            using automation::Args;
            automation::TypeInfoBuilder<G> b(QStringLiteral("QEBXmlGridtext"));
            // The count and the caption width go out as 16-bit integers, while the view type keeps
            // its full width.
            b.property(QStringLiteral("QEBTextCount"), 1, [](G &g) { return vb::Variant(int16_t(g.fields.size())); });
            b.property(QStringLiteral("TextIndexString"), 2, [](G &g) { return vb::Variant(g.layout); });
            b.property(QStringLiteral("ViewType"), 3, [](G &g) { return vb::Variant(g.viewType); });
            b.property(QStringLiteral("CaptionWidth"), 4, [](G &g) { return vb::Variant(int16_t(g.captionWidth)); });
            b.method(QStringLiteral("QEBTextCaption"), 5, [](G &g, Args &a) { return vb::Variant(g.field(a.at(0)).caption); });
            b.method(QStringLiteral("QEBTextWidth"), 6, [](G &g, Args &a) { return vb::Variant(g.field(a.at(0)).width); });
            b.method(QStringLiteral("QEBTextMaskValue"), 7, [](G &g, Args &a) { return vb::Variant(g.field(a.at(0)).value); });
            b.method(QStringLiteral("QEBTextVisible"), 8, [](G &g, Args &a) {
                // Visibility is answered as the text "True" or "False", not as a boolean.
                return vb::Variant(g.field(a.at(0)).visible ? QStringLiteral("True") : QStringLiteral("False"));
            });
            return b.build();
        }();
        return info;
    }
};
