// The grid's member table: names, dispatch identifiers and argument forms as
// hosts and the report library bind them late.
#include "field_editors/grid/QEBXmlGridtext.h"
#include "platform/vb/Error.h"

using automation::Args;
using automation::OleColor;
namespace coerce = automation::coerce;

namespace {

// Argument n; a required one that is not there raises 449.
const vb::Variant &required(const Args &a, size_t n)
{
    // A missing argument counts the same whether the list is too short or the slot is marked
    // missing. A host that leaves out a required argument, or passes a placeholder for it, gets
    // error 449 either way.
    if (n >= a.size() || a[n].isMissing())
        throw vb::Error(449, QStringLiteral("参数不可选"));
    return a[n];
}

template <class T>
T optional(const Args &a, size_t n, T def)
{
    // Unlike required, an absent optional argument falls back to def and raises nothing; a present
    // one is converted to T. EditQEBTextState uses this for arguments 4 to 7, so a call with only
    // four arguments passes empty lists and location 0, 0.
    return n < a.size() && !a[n].isMissing() ? coerce::to<T>(a[n]) : def;
}

// Every index-or-key-name argument is read through here as text, so it is required (449 when
// absent) and is converted to a string whatever form the host passed.
QString text(const Args &a, size_t n) { return coerce::toString(required(a, n)); }

}  // namespace

const automation::TypeInfo &QEBXmlGridtext::typeInfo() const
{
    // A function-local static, so the table is built once, on the first call, and every grid
    // returns the same table.
    static const automation::TypeInfo info = [] {
        using T = QEBXmlGridtext;
        automation::TypeInfoBuilder<T> b(QString::fromLatin1(kTypeName));
        // id grows by one with each method registered below, so the order of these calls fixes the
        // dispatch identifiers. QEBTextSetFocusByTabIndex gets kFirstFieldMethod,
        // QEBTextIndexByKeyName the next, and the 29th, EditQEBTextState, gets kFirstFieldMethod +
        // 28 = 0x6003002B. Inserting or moving a call shifts every later identifier.
        int32_t id = kFirstFieldMethod;
        // A reader of one field by index or key name.
        const auto reader = [&](const char *name, auto fn) {
            // fn is a member pointer; the wrapper passes argument 0 as text and turns the result,
            // whatever its type, back into a Variant with coerce::from.
            b.method(QString::fromLatin1(name), id++,
                     [fn](T &t, Args &a) { return coerce::from((t.*fn)(text(a, 0))); });
        };
        b.method(QStringLiteral("QEBTextSetFocusByTabIndex"), id++, [](T &t, Args &a) {
            // Argument 0 goes through coerce::toInteger rather than text, so this method,
            // QEBTextIndex and QEBTextKeyname take a number only, never a key name.
            t.QEBTextSetFocusByTabIndex(coerce::toInteger(required(a, 0)));
            // Methods without a result return an empty Variant.
            return vb::Variant();
        });
        reader("QEBTextIndexByKeyName", &T::QEBTextIndexByKeyName);
        b.method(QStringLiteral("QEBTextSetFocusByIndex"), id++, [](T &t, Args &a) {
            t.QEBTextSetFocusByIndex(text(a, 0));
            return vb::Variant();
        });
        reader("QEBTextTabIndex", &T::QEBTextTabIndex);
        b.method(QStringLiteral("QEBTextIndex"), id++,
                 [](T &t, Args &a) { return vb::Variant(t.QEBTextIndex(coerce::toInteger(required(a, 0)))); });
        b.method(QStringLiteral("QEBTextKeyname"), id++,
                 [](T &t, Args &a) { return vb::Variant(t.QEBTextKeyname(coerce::toInteger(required(a, 0)))); });
        reader("QEBTextCaption", &T::QEBTextCaption);
        reader("QEBTextDataValue", &T::QEBTextDataValue);
        reader("QEBTextWidth", &T::QEBTextWidth);
        reader("QEBTextIsNotNull", &T::QEBTextIsNotNull);
        reader("ShowStyle", &T::ShowStyle);
        reader("LocationX", &T::LocationX);
        reader("LocationY", &T::LocationY);
        reader("QEBTextMaskValue", &T::QEBTextMaskValue);
        reader("QEBTextLockStyle", &T::QEBTextLockStyle);
        reader("QEBTextDownstring", &T::QEBTextDownstring);
        reader("QEBTextBoolLmtstring", &T::QEBTextBoolLmtstring);
        reader("QEBTextListValue", &T::QEBTextListValue);
        reader("QEBTextVisible", &T::QEBTextVisible);
        reader("QEBTextLocked", &T::QEBTextLocked);
        // A setter of one field: the value first, then the index or key name.
        const auto setter = [&](const char *name, auto fn, auto convert) {
            b.method(QString::fromLatin1(name), id++, [fn, convert](T &t, Args &a) {
                // The value comes first and the index or key name second, the reverse of the
                // readers; both are required, so a setter called with one argument raises 449.
                return coerce::from((t.*fn)(convert(required(a, 0)), text(a, 1)));
            });
        };
        // convert decides how argument 0 becomes the member's parameter type: text for values,
        // masks, lists and captions, Boolean for the flags, Long for the lock style.
        const auto asText = [](const vb::Variant &v) { return coerce::toString(v); };
        const auto asBool = [](const vb::Variant &v) { return coerce::toBoolean(v); };
        const auto asLong = [](const vb::Variant &v) { return coerce::toLong(v); };
        setter("EditQEBTextDataValue", &T::EditQEBTextDataValue, asText);
        setter("EditQEBTextMaskValue", &T::EditQEBTextMaskValue, asText);
        setter("EditQEBTextListValue", &T::EditQEBTextListValue, asText);
        setter("EditQEBTextCaption", &T::EditQEBTextCaption, asText);
        setter("EditQEBTextVisible", &T::EditQEBTextVisible, asBool);
        setter("EditQEBTextLockStyle", &T::EditQEBTextLockStyle, asLong);
        setter("EditQEBTextLocked", &T::EditQEBTextLocked, asBool);
        setter("EditQEBTextIsNotNull", &T::EditQEBTextIsNotNull, asBool);
        b.method(QStringLiteral("EditQEBTextState"), id++, [](T &t, Args &a) {
            // Arguments 0 to 3 are required: the kind as Long, the key name and caption as text,
            // the field index as Integer; the rest may be left out.
            t.EditQEBTextState(coerce::toLong(required(a, 0)), text(a, 1), text(a, 2), coerce::toInteger(required(a, 3)),
                               optional<QString>(a, 4, QString()), optional<QString>(a, 5, QString()),
                               optional<int32_t>(a, 6, 0), optional<int32_t>(a, 7, 0));
            return vb::Variant();
        });
        // Properties, SetPosition and UnloadCtl carry fixed identifiers from the header rather
        // than id, so their identifiers do not depend on the order of this chain. BackColor
        // crosses as a Long and is wrapped back into an OleColor on set.
        b.property(QStringLiteral("QEBGridVisible"), kQEBGridVisible, &T::QEBGridVisible, &T::setQEBGridVisible)
            .property(QStringLiteral("QEBTextCount"), kQEBTextCount, &T::QEBTextCount, &T::setQEBTextCount)
            .property(QStringLiteral("IsSet"), kIsSet, &T::IsSet, &T::setIsSet)
            .property(QStringLiteral("QEBRedraw"), kQEBRedraw, &T::QEBRedraw, &T::setQEBRedraw)
            .method(QStringLiteral("SetPosition"), kSetPosition, [](T &t, Args &) {
                t.SetPosition();
                return vb::Variant();
            })
            .property(QStringLiteral("TextIndexString"), kTextIndexString, &T::TextIndexString, &T::setTextIndexString)
            .property(QStringLiteral("TextWidthString"), kTextWidthString, &T::TextWidthString, &T::setTextWidthString)
            .property(QStringLiteral("Appearance"), kAppearance, &T::Appearance, &T::setAppearance)
            .property(
                QStringLiteral("BackColor"), kBackColor, [](T &t) { return vb::Variant(int32_t(t.BackColor())); },
                [](T &t, const vb::Variant &v) { t.setBackColor(OleColor(coerce::toLong(v))); })
            .property(QStringLiteral("ViewType"), kViewType, &T::ViewType, &T::setViewType)
            .property(QStringLiteral("BorderStyle"), kBorderStyle, &T::BorderStyle, &T::setBorderStyle)
            .property(
                QStringLiteral("TextCaptionString"), kTextCaptionString,
                [](T &t) { return vb::Variant(t.TextCaptionString()); },
                [](T &t, const vb::Variant &v) { t.setTextCaptionString(coerce::toString(v)); })
            .property(
                QStringLiteral("TextKeyNameString"), kTextKeyNameString,
                [](T &t) { return vb::Variant(t.TextKeyNameString()); },
                [](T &t, const vb::Variant &v) { t.setTextKeyNameString(coerce::toString(v)); })
            .property(QStringLiteral("TextStyleString"), kTextStyleString, &T::TextStyleString, &T::setTextStyleString)
            .property(QStringLiteral("CaptionWidth"), kCaptionWidth, &T::CaptionWidth, &T::setCaptionWidth)
            .property(
                QStringLiteral("Enabled"), kEnabled, [](T &t) { return vb::Variant(t.Enabled()); },
                [](T &t, const vb::Variant &v) { t.setEnabled(coerce::toBoolean(v)); })
            .method(QStringLiteral("UnloadCtl"), kUnloadCtl, &T::UnloadCtl)
            .property(QStringLiteral("TextAppearance"), kTextAppearance, &T::TextAppearance, &T::setTextAppearance)
            .event(QStringLiteral("AfterRowChange"), kEventAfterRowChange)
            .event(QStringLiteral("BeforeRowChange"), kEventBeforeRowChange)
            .event(QStringLiteral("QEBAfterDataEdited"), kEventQEBAfterDataEdited)
            .event(QStringLiteral("QEBDoCmdSelect"), kEventQEBDoCmdSelect)
            .event(QStringLiteral("QEBDoKeySelect"), kEventQEBDoKeySelect)
            .event(QStringLiteral("QEBMouseDown"), kEventQEBMouseDown)
            .event(QStringLiteral("QEBScrollChange"), kEventQEBScrollChange);
        // The events are registered by name with the numbers 1 to 7 that the host binds to.
        return b.build();
    }();
    // A reference to the shared static table, valid for the whole program run.
    return info;
}
