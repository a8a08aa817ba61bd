/*
 * Looks members and events up in a class's table and carries out the late-bound call: invoke binds
 * a name or dispatch id through the virtual bind, then the static call picks the accessor that
 * fits the invoke kind. Event sinks live in a list on each object, keyed by rising cookies; advise
 * checks the event against the table, and raiseEvent runs the matching handlers in the order they
 * were advised. TypeName maps a Variant to the run time's type name and asks an automation
 * object's table for its class name.
 */
#include "platform/automation/Dispatch.h"
#include "platform/vb/Collection.h"
#include <algorithm>

namespace automation {

const Member *TypeInfo::find(int32_t dispId) const
{
    // Name-only members carry DISPID_UNKNOWN, so without this check a lookup by -1 would return
    // the first of them.
    if (dispId == DISPID_UNKNOWN)
        return nullptr;
    for (const Member &m : members_)
        if (m.dispId == dispId)
            return &m;
    return nullptr;
}

const Member *TypeInfo::find(const QString &name) const
{
    // Linear scan ignoring case; when two members share a name, the first added wins.
    for (const Member &m : members_)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const EventInfo *TypeInfo::findEvent(int32_t dispId) const
{
    // Returns the first event with that id, in the order addEvent added them.
    for (const EventInfo &e : events_)
        if (e.dispId == dispId)
            return &e;
    return nullptr;
}

const EventInfo *TypeInfo::findEvent(const QString &name) const
{
    for (const EventInfo &e : events_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

Dispatchable::~Dispatchable() = default;

// Binds against this object's own table with itself as target; invoke goes through these virtual
// functions, so an override can route a member to another object.
Dispatchable::Binding Dispatchable::bind(int32_t dispId) { return Binding{typeInfo().find(dispId), this}; }

Dispatchable::Binding Dispatchable::bind(const QString &name) { return Binding{typeInfo().find(name), this}; }

int32_t Dispatchable::dispIdOf(const QString &name)
{
    // A name-only member is found too and gives DISPID_UNKNOWN.
    const Binding b = bind(name);
    if (!b.member)
        throw vb::Error(vb::err::NoSuchMember);
    return b.member->dispId;
}

vb::Variant Dispatchable::invoke(int32_t dispId, InvokeKind kind, Args &args)
{
    return call(bind(dispId), kind, args);
}

vb::Variant Dispatchable::invoke(const QString &name, InvokeKind kind, Args &args)
{
    return call(bind(name), kind, args);
}

vb::Variant Dispatchable::call(const Binding &b, InvokeKind kind, Args &args)
{
    // A binding with no member or no target, as bind gives for an unknown name, raises 438 before
    // any accessor runs.
    if (!b.member || !b.target)
        throw vb::Error(vb::err::NoSuchMember);
    const Member &m = *b.member;
    switch (kind) {
    case InvokeKind::PropertyGet:
        // An indexed getter wins even when no arguments are passed, so it decides for itself how
        // to treat an empty list.
        if (m.getIndexed)
            return m.getIndexed(*b.target, args);
        if (m.get)
            return m.get(*b.target);
        // A method without arguments may be read like a property.
        if (m.method)
            return m.method(*b.target, args);
        break;
    case InvokeKind::Method:
        if (m.method)
            return m.method(*b.target, args);
        // A plain property is read as a method only when no arguments came; with arguments the
        // call falls through to an indexed read, so Cells(1, 2) works whether it is called as a
        // method or read as a property.
        if (m.get && args.empty())
            return m.get(*b.target);
        if (m.getIndexed)
            return m.getIndexed(*b.target, args);
        break;
    case InvokeKind::PropertyLet:
        if (args.empty())
            throw vb::Error(vb::err::InvalidCall);
        // letIndexed receives the whole list with the new value last; a plain let receives only
        // the last element, so Args{3, 7} assigns 7 and ignores 3.
        if (m.letIndexed) {
            m.letIndexed(*b.target, args);
            return vb::Variant();
        }
        if (m.let) {
            m.let(*b.target, args.back());
            return vb::Variant();
        }
        break;
    case InvokeKind::PropertySet:
        if (args.empty())
            throw vb::Error(vb::err::InvalidCall);
        // Only a set accessor accepts object assignment; a property that has just a let falls
        // through to 438.
        if (m.set) {
            m.set(*b.target, args.back());
            return vb::Variant();
        }
        break;
    }
    // Reached when the member offers no accessor for the requested kind.
    throw vb::Error(vb::err::NoSuchMember);
}

int Dispatchable::advise(int32_t eventDispId, EventHandler handler)
{
    if (!typeInfo().findEvent(eventDispId))
        throw vb::Error(vb::err::NoSuchMember);
    // Cookies rise by one from 1 on each object, so an old cookie does not match a sink advised
    // later.
    const int cookie = nextCookie_++;
    sinks_.push_back(Sink{cookie, eventDispId, std::move(handler)});
    return cookie;
}

int Dispatchable::advise(const QString &eventName, EventHandler handler)
{
    const EventInfo *e = typeInfo().findEvent(eventName);
    if (!e)
        throw vb::Error(vb::err::NoSuchMember);
    // The name resolves to the event's dispatch id, so sinks are stored and raised by id whichever
    // form was used.
    return advise(e->dispId, std::move(handler));
}

void Dispatchable::unadvise(int cookie)
{
    // An unknown cookie removes nothing and raises no error.
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [cookie](const Sink &s) { return s.cookie == cookie; }),
                 sinks_.end());
}

void Dispatchable::raiseEvent(int32_t eventDispId, Args &args)
{
    // A handler may unadvise itself or others while the event runs: work on a
    // copy and skip sinks that are gone by the time their turn comes.
    std::vector<int> cookies;
    // Cookies are collected before any handler runs, so a handler advised during the event is not
    // called for this raise.
    for (const Sink &s : sinks_)
        if (s.dispId == eventDispId)
            cookies.push_back(s.cookie);
    for (int cookie : cookies) {
        auto it = std::find_if(sinks_.begin(), sinks_.end(), [cookie](const Sink &s) { return s.cookie == cookie; });
        if (it == sinks_.end())
            continue;
        // The handler is copied before the call because unadvising itself would erase the sink and
        // destroy the function object while it runs. All handlers share args, so a value one
        // handler writes back is what the next one sees; an error thrown by a handler stops the
        // remaining ones.
        EventHandler h = it->handler;
        h(args);
    }
}

QString TypeName(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Empty: return QStringLiteral("Empty");
    case vb::VarType::Null: return QStringLiteral("Null");
    case vb::VarType::Integer: return QStringLiteral("Integer");
    case vb::VarType::Long: return QStringLiteral("Long");
    case vb::VarType::Single: return QStringLiteral("Single");
    case vb::VarType::Double: return QStringLiteral("Double");
    case vb::VarType::Currency: return QStringLiteral("Currency");
    case vb::VarType::Date: return QStringLiteral("Date");
    case vb::VarType::String: return QStringLiteral("String");
    case vb::VarType::Error: return QStringLiteral("Error");
    case vb::VarType::Boolean: return QStringLiteral("Boolean");
    case vb::VarType::Byte: return QStringLiteral("Byte");
    case vb::VarType::LongLong: return QStringLiteral("LongLong");
    case vb::VarType::ByteArray: return QStringLiteral("Byte()");
    case vb::VarType::Object: {
        const vb::ObjectRef o = v.asObject();
        if (!o) return QStringLiteral("Nothing");
        // Automation objects are checked first and report their table's type name: a class built
        // with TypeInfoBuilder("Filters") gives "Filters".
        if (auto *d = dynamic_cast<const Dispatchable *>(o.get())) return d->typeInfo().typeName();
        if (dynamic_cast<const vb::Collection *>(o.get())) return QStringLiteral("Collection");
        return QStringLiteral("Object");
    }
    }
    // Reached for a type value that the switch does not list.
    return QStringLiteral("Object");
}

}  // namespace automation
