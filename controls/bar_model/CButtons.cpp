/*
 * Keeps one group's buttons in a shared vb::Collection keyed by KeyName. Add and CreateButtons
 * insert new CButton objects and set their IndexOrder. CreateButtons then runs ParseCaptionList to
 * fill captionArray_ from Caption and copies those entries onto the buttons by collection
 * position. Item turns a lookup failure into a message and a null result, while Add, Remove and at
 * let the collection's error reach the caller.
 */
#include "controls/bar_model/CButtons.h"
#include "controls/bar_model/BarLibrary.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include <algorithm>
#include <functional>

namespace qebBarlib {

namespace {
using automation::Args;
using automation::coerce::from;


// One step of CreateButtons: an error is shown and the work goes on.
void reported(const std::function<void()> &stepFn)
{
    // Only vb::Error is caught: its description goes to showMessage and the caller carries on; any
    // other exception still leaves CreateButtons.
    try {
        stepFn();
    } catch (const vb::Error &e) {
        showMessage(e.description());
    }
}
}  // namespace

// buttons_ is never null: the constructor, Initialize and Clear each put a fresh collection in
// place, and every method uses it without checking.
CButtons::CButtons() : buttons_(std::make_shared<vb::Collection>()) {}

const automation::TypeInfo &CButtons::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<CButtons> b(QStringLiteral("CButtons"));
        b.method(QStringLiteral("Initialize"), kInitialize, &CButtons::Initialize)
            .method(QStringLiteral("Clear"), kClear, &CButtons::Clear)
            .method(QStringLiteral("CreateButtons"), kCreateButtons,
                    [](CButtons &g, Args &a) {
                        g.CreateButtons(textAt(a, 0), textAt(a, 1));
                        return vb::Variant();
                    })
            .method(QStringLiteral("Add"), kAdd,
                    [](CButtons &g, Args &a) {
                        return from(g.Add(textAt(a, 0), textAt(a, 1), argAt(a, 2), argAt(a, 3)));
                    })
            // A property with an argument: a get through the method slot.
            .method(QStringLiteral("Item"), kItem, [](CButtons &g, Args &a) { return from(g.Item(argAt(a, 0))); })
            .property(QStringLiteral("FieldCount"), kFieldCount, &CButtons::FieldCount)
            .property(
                QStringLiteral("ButsPicture"), kButsPicture, [](CButtons &g) { return from(g.ButsPicture()); },
                [](CButtons &g, const vb::Variant &v) { g.setButsPicture(pictureArg(v)); })
            .property(QStringLiteral("Action"), kAction, &CButtons::Action, &CButtons::setAction)
            .property(QStringLiteral("Paramet"), kParamet, &CButtons::Paramet, &CButtons::setParamet)
            .property(QStringLiteral("Caption"), kCaption, &CButtons::Caption, &CButtons::setCaption)
            .method(QStringLiteral("Remove"), kRemove,
                    [](CButtons &g, Args &a) {
                        g.Remove(argAt(a, 0));
                        return vb::Variant();
                    })
            .property(QStringLiteral("ButtonMark"), kButtonMark, &CButtons::ButtonMark, &CButtons::setButtonMark)
            .property(QStringLiteral("IndexOrderstring"), kIndexOrderstring, &CButtons::IndexOrderstring,
                      &CButtons::setIndexOrderstring)
            .property(QStringLiteral("Locked"), kLocked, &CButtons::Locked, &CButtons::setLocked)
            .property(QStringLiteral("Visible"), kVisible, &CButtons::Visible, &CButtons::setVisible)
            .property(QStringLiteral("KeyName"), kKeyName, &CButtons::KeyName, &CButtons::setKeyName)
            .property(QStringLiteral("Enabled"), kEnabled, &CButtons::Enabled, &CButtons::setEnabled);
        return b.build();
    }();
    return info;
}

void CButtons::Initialize()
{
    // A fresh collection instead of emptying the old one; buttons handed out earlier by Add or
    // Item stay alive through their own CButtonRef but leave the group.
    buttons_ = std::make_shared<vb::Collection>();
    caption_.clear();
    butsPicture_.reset();
    action_ = vb::Variant(int16_t(0));
    paramet_ = vb::Variant(int16_t(0));
    buttonMark_ = 0;
    enabled_ = true;
}

void CButtons::Clear() { buttons_ = std::make_shared<vb::Collection>(); }

CButtonRef CButtons::Add(const QString &keyName, const QString &caption, const vb::Variant &action,
                         const vb::Variant &paramet)
{
    if (keyName.isEmpty())
        return nullptr;
    auto button = std::make_shared<CButton>();
    button->setKeyName(keyName);
    button->setCaption(caption.isEmpty() ? keyName : caption);
    button->setAction(action);
    button->setParamet(paramet);
    // The insert comes first: for a key already present, compared without case, the collection's
    // error leaves here, so nothing is added and IndexOrder is not set.
    buttons_->Add(vb::Variant(vb::ObjectRef(button)), vb::Variant(keyName));
    // The new button's place in the group: the third button added sees Count 3 and gets IndexOrder
    // 3.
    button->setIndexOrder(vb::CInt(double(buttons_->Count())));
    return button;
}

CButtonRef CButtons::Item(const vb::Variant &keyOrPosition) const
{
    try {
        // Both a key and a 1-based position go to the collection; an unknown one raises vb::Error,
        // and a stored object that is not a CButton casts to null.
        return std::dynamic_pointer_cast<CButton>(buttons_->Item(keyOrPosition).asObject());
    } catch (const vb::Error &) {
        showMessage(vb::Concat(vb::Concat(vb::Variant(QStringLiteral("CButtons类的关键字[")), keyOrPosition),
                               vb::Variant(QStringLiteral("]错误！")))
                        .asString());
        return nullptr;
    }
}

void CButtons::Remove(const vb::Variant &keyOrPosition) { buttons_->Remove(keyOrPosition); }

CButtonRef CButtons::at(int32_t position) const
{
    return std::dynamic_pointer_cast<CButton>(buttons_->Item(vb::Variant(position)).asObject());
}

void CButtons::CreateButtons(const QString &keyList, const QString &captionList)
{
    // Caption is replaced before anything else, so a call without a caption list empties it even
    // when the key list is empty too.
    caption_ = captionList;
    if (keyList.isEmpty())
        return;
    const QStringList keys = vb::Split(keyList, QStringLiteral(","));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString &part = keys.at(i);
        if (part.isEmpty())
            continue;  // counted all the same, so IndexOrder keeps the place in the list
        // Each insert runs under reported, so a key already in the group shows the collection's
        // message and the remaining keys are still added.
        reported([&] {
            auto button = std::make_shared<CButton>();
            button->setKeyName(part);
            button->setCaption(part);
            // The part's place in the key list, empty parts counted: "a,,b" gives a IndexOrder 1
            // and b IndexOrder 3.
            button->setIndexOrder(vb::CInt(double(i + 1)));
            buttons_->Add(vb::Variant(vb::ObjectRef(button)), vb::Variant(part));
        });
    }
    if (caption_.isEmpty())
        return;
    // If parsing throws part way, captionArray_ keeps the entries filled so far and the copy below
    // still runs.
    reported([&] { ParseCaptionList(); });
    // Captions go by collection position, not by key list: after "a,b", keys "c,a" with captions
    // "1,2,3" report a as a duplicate and leave a=1, b=2, c=3.
    const int32_t n = std::min<int32_t>(int32_t(captionArray_.size()), buttons_->Count());
    for (int32_t j = 1; j <= n; ++j)
        reported([&] { at(j)->setCaption(captionArray_.at(j - 1)); });
}

void CButtons::ParseCaptionList()
{
    // One entry per comma-separated part of the whole text, so a grouped
    // list can hold more items than entries.
    const QStringList parts = vb::Split(caption_, QStringLiteral(","));
    // Exactly one empty entry per comma part of the whole caption text; the grouped form below
    // never grows the array.
    captionArray_ = QStringList();
    for (qsizetype i = 0; i < parts.size(); ++i)
        captionArray_.append(QString());
    // Without '|' the parts are copied as they stand, empty ones included: "p,,q" gives p, an
    // empty entry, q.
    if (!caption_.contains(QLatin1Char('|'))) {
        for (qsizetype i = 0; i < parts.size(); ++i)
            captionArray_[i] = parts.at(i);
        return;
    }
    qsizetype c = 0;
    // Empty groups, as around "|x,y|", are skipped; c counts the non-empty items of all groups and
    // is the 1-based entry each one fills.
    for (const QString &group : vb::Split(caption_, QStringLiteral("|"))) {
        if (group.isEmpty())
            continue;
        QString head;
        QString body = group;
        const qsizetype slash = group.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            head = group.left(slash);
            body = group.mid(slash + 1);
        }
        for (const QString &item : vb::Split(body, QStringLiteral(","))) {
            if (item.isEmpty())
                continue;
            ++c;
            if (!head.isEmpty()) {
                if (c - 1 >= captionArray_.size())
                    return;
                captionArray_[c - 1] = head + QLatin1Char('/') + item;
            } else {
                // Worked case: "M/a,b|c,d" has three comma parts, so three entries; the items give
                // M/a, M/b and c/c, then d finds no fourth entry and raises.
                if (c - 1 >= captionArray_.size())
                    throw vb::Error(vb::err::SubscriptOutOfRange);
                captionArray_[c - 1] = item + QLatin1Char('/') + item;
            }
        }
    }
}

QString CButtons::IndexOrderstring() const
{
    // Rebuilt in collection order on each call and cached in indexOrderstring_; an empty group
    // gives an empty text.
    QStringList orders;
    for (const vb::Variant &v : *buttons_)
        orders.append(QString::number(std::dynamic_pointer_cast<CButton>(v.asObject())->IndexOrder()));
    indexOrderstring_ = orders.join(QLatin1Char(','));
    return indexOrderstring_;
}

void CButtons::setIndexOrderstring(const QString &v)
{
    indexOrderstring_ = v;
    const int32_t count = buttons_->Count();
    if (v.isEmpty()) {
        for (int32_t i = 1; i <= count; ++i)
            at(i)->setIndexOrder(vb::CInt(double(i)));
        return;
    }
    const QStringList parts = vb::Split(v, QStringLiteral(","));
    // Parts set buttons by position, extra parts are ignored and later buttons keep their value:
    // "3,1" on three buttons reads back "3,1,3". Val and CInt turn " 2.5x", "3.5", "x" into 2, 4,
    // 0; "40000" raises Overflow after earlier buttons were already set.
    for (qsizetype i = 0; i < parts.size() && i < count; ++i)
        at(int32_t(i + 1))->setIndexOrder(vb::CInt(vb::Val(parts.at(i))));
}

}  // namespace qebBarlib
