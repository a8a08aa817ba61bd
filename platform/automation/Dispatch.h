#pragma once
// Late binding. Every automation class keeps a small member table: each member
// has a name, a dispatch identifier and the accessors it offers (get, let, set
// or a method call); events are listed by name and dispatch identifier. Code
// that knows a class calls its C++ members directly; the table serves hosts
// that bind by name or dispatch identifier, as hosts on Windows do.
#include "platform/automation/Coerce.h"
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace automation {

// Arguments of a method or an event, in declaration order. A member that takes
// an argument by reference writes the new value back into its slot.
using Args = std::vector<vb::Variant>;

// How a member is reached, as the dispatch interface's invoke flags.
enum class InvokeKind : int {
    Method = 1,
    PropertyGet = 2,
    PropertyLet = 4,  // assignment of a value
    PropertySet = 8,  // assignment of an object reference
};

// A member reachable by name only.
constexpr int32_t DISPID_UNKNOWN = -1;

class Dispatchable;

struct Member {
    QString name;
    int32_t dispId = DISPID_UNKNOWN;
    std::function<vb::Variant(Dispatchable &)> get;
    std::function<void(Dispatchable &, const vb::Variant &)> let;
    std::function<void(Dispatchable &, const vb::Variant &)> set;
    std::function<vb::Variant(Dispatchable &, Args &)> method;
    // A property with arguments (TextMatrix(r, c)): the read gets the
    // arguments, the write gets them with the new value last.
    std::function<vb::Variant(Dispatchable &, Args &)> getIndexed;
    std::function<void(Dispatchable &, Args &)> letIndexed;
};

struct EventInfo {
    QString name;
    int32_t dispId = DISPID_UNKNOWN;
};

// The member and event table of one class, with the class's type name.
class TypeInfo {
public:
    explicit TypeInfo(QString typeName = QString()) : typeName_(std::move(typeName)) {}

    const QString &typeName() const { return typeName_; }
    const std::vector<Member> &members() const { return members_; }
    const std::vector<EventInfo> &events() const { return events_; }

    // Names compare without regard to case, as the dispatch interfaces did.
    const Member *find(int32_t dispId) const;
    const Member *find(const QString &name) const;
    const EventInfo *findEvent(int32_t dispId) const;
    const EventInfo *findEvent(const QString &name) const;

    void add(Member m) { members_.push_back(std::move(m)); }
    void addEvent(EventInfo e) { events_.push_back(std::move(e)); }

private:
    QString typeName_;
    std::vector<Member> members_;
    std::vector<EventInfo> events_;
};

// Base of every automation object. Late-bound access goes through the member
// table: an unknown member raises 438, and so does an accessor that the member
// does not offer (a let on a read-only property, a let on an object property).
// A method without arguments may be read like a property, and a property read
// like a method, as the dispatch interfaces allowed.
class Dispatchable : public vb::Object {
public:
    using EventHandler = std::function<void(Args &)>;

    Dispatchable() = default;
    Dispatchable(const Dispatchable &) = delete;
    Dispatchable &operator=(const Dispatchable &) = delete;
    ~Dispatchable() override;

    virtual const TypeInfo &typeInfo() const = 0;

    // A member found by dispatch identifier or name, and the object that
    // carries it (a container answers for its own members and passes the rest
    // to the control it holds).
    struct Binding {
        const Member *member = nullptr;
        Dispatchable *target = nullptr;
    };
    virtual Binding bind(int32_t dispId);
    virtual Binding bind(const QString &name);

    // The dispatch identifier of a member (GetIDsOfNames); raises 438 when unknown.
    int32_t dispIdOf(const QString &name);

    // One call through the dispatch interface. PropertyLet and PropertySet take
    // the new value as the last argument.
    vb::Variant invoke(int32_t dispId, InvokeKind kind, Args &args);
    vb::Variant invoke(const QString &name, InvokeKind kind, Args &args);

    vb::Variant propertyGet(int32_t dispId) { Args a; return invoke(dispId, InvokeKind::PropertyGet, a); }
    vb::Variant propertyGet(const QString &name) { Args a; return invoke(name, InvokeKind::PropertyGet, a); }
    void propertyLet(int32_t dispId, const vb::Variant &value) { Args a{value}; invoke(dispId, InvokeKind::PropertyLet, a); }
    void propertyLet(const QString &name, const vb::Variant &value) { Args a{value}; invoke(name, InvokeKind::PropertyLet, a); }
    void propertySet(int32_t dispId, const vb::Variant &object) { Args a{object}; invoke(dispId, InvokeKind::PropertySet, a); }
    void propertySet(const QString &name, const vb::Variant &object) { Args a{object}; invoke(name, InvokeKind::PropertySet, a); }
    vb::Variant callMethod(int32_t dispId, Args &args) { return invoke(dispId, InvokeKind::Method, args); }
    vb::Variant callMethod(int32_t dispId) { Args a; return invoke(dispId, InvokeKind::Method, a); }
    vb::Variant callMethod(const QString &name, Args &args) { return invoke(name, InvokeKind::Method, args); }
    vb::Variant callMethod(const QString &name) { Args a; return invoke(name, InvokeKind::Method, a); }

    // Event sinks: a host advises a handler for one event of this object's
    // table (by dispatch identifier or name) and gets a cookie to unadvise it;
    // an event the table does not list raises 438.
    virtual int advise(int32_t eventDispId, EventHandler handler);
    virtual int advise(const QString &eventName, EventHandler handler);
    virtual void unadvise(int cookie);

protected:
    // Runs the handlers advised for the event, in the order they were advised.
    // A handler's error passes to the code that raised the event.
    void raiseEvent(int32_t eventDispId, Args &args);
    void raiseEvent(int32_t eventDispId) { Args none; raiseEvent(eventDispId, none); }

private:
    static vb::Variant call(const Binding &b, InvokeKind kind, Args &args);

    struct Sink {
        int cookie;
        int32_t dispId;
        EventHandler handler;
    };
    std::vector<Sink> sinks_;
    int nextCookie_ = 1;
};

// Builds the member table of class T with typed accessors; values convert
// with the language's rules (Coerce.h).
template <class T>
class TypeInfoBuilder {
public:
    explicit TypeInfoBuilder(QString typeName) : info_(std::move(typeName)) {}

    // A value property with get and, when given, let.
    template <class V>
    TypeInfoBuilder &property(const QString &name, int32_t dispId, V (T::*getter)() const,
                              void (T::*letter)(V) = nullptr)
    {
        Member m{name, dispId, {}, {}, {}, {}, {}, {}};
        m.get = [getter](Dispatchable &d) { return coerce::from((self(d).*getter)()); };
        if (letter)
            m.let = [letter](Dispatchable &d, const vb::Variant &v) {
                (self(d).*letter)(coerce::to<std::decay_t<V>>(v));
            };
        info_.add(std::move(m));
        return *this;
    }
    template <class V>
    TypeInfoBuilder &property(const QString &name, int32_t dispId, V (T::*getter)() const,
                              void (T::*letter)(const V &))
    {
        Member m{name, dispId, {}, {}, {}, {}, {}, {}};
        m.get = [getter](Dispatchable &d) { return coerce::from((self(d).*getter)()); };
        m.let = [letter](Dispatchable &d, const vb::Variant &v) { (self(d).*letter)(coerce::to<V>(v)); };
        info_.add(std::move(m));
        return *this;
    }
    // A value property written with free accessors (for conversions of its own).
    TypeInfoBuilder &property(const QString &name, int32_t dispId, std::function<vb::Variant(T &)> getter,
                              std::function<void(T &, const vb::Variant &)> letter = {})
    {
        Member m{name, dispId, {}, {}, {}, {}, {}, {}};
        if (getter)
            m.get = [getter](Dispatchable &d) { return getter(self(d)); };
        if (letter)
            m.let = [letter](Dispatchable &d, const vb::Variant &v) { letter(self(d), v); };
        info_.add(std::move(m));
        return *this;
    }
    // An object property: get, and set by object assignment (Nothing allowed).
    template <class O>
    TypeInfoBuilder &objectProperty(const QString &name, int32_t dispId, std::shared_ptr<O> (T::*getter)() const,
                                    void (T::*setter)(std::shared_ptr<O>) = nullptr)
    {
        Member m{name, dispId, {}, {}, {}, {}, {}, {}};
        m.get = [getter](Dispatchable &d) { return coerce::from((self(d).*getter)()); };
        if (setter)
            m.set = [setter](Dispatchable &d, const vb::Variant &v) {
                (self(d).*setter)(coerce::toObjectOf<O>(v));
            };
        info_.add(std::move(m));
        return *this;
    }
    // A property with arguments; `letter` gets the arguments with the new
    // value last. Without a letter the property is read-only.
    TypeInfoBuilder &indexedProperty(const QString &name, int32_t dispId, std::function<vb::Variant(T &, Args &)> getter,
                                     std::function<void(T &, Args &)> letter = {})
    {
        Member m{name, dispId, {}, {}, {}, {}, {}, {}};
        m.getIndexed = [getter](Dispatchable &d, Args &a) { return getter(self(d), a); };
        if (letter)
            m.letIndexed = [letter](Dispatchable &d, Args &a) { letter(self(d), a); };
        info_.add(std::move(m));
        return *this;
    }
    TypeInfoBuilder &method(const QString &name, int32_t dispId, std::function<vb::Variant(T &, Args &)> fn)
    {
        Member m{name, dispId, {}, {}, {}, {}, {}, {}};
        m.method = [fn](Dispatchable &d, Args &a) { return fn(self(d), a); };
        info_.add(std::move(m));
        return *this;
    }
    TypeInfoBuilder &method(const QString &name, int32_t dispId, void (T::*fn)())
    {
        return method(name, dispId, [fn](T &t, Args &) { (t.*fn)(); return vb::Variant(); });
    }
    TypeInfoBuilder &event(const QString &name, int32_t dispId)
    {
        info_.addEvent(EventInfo{name, dispId});
        return *this;
    }

    TypeInfo build() { return std::move(info_); }

private:
    static T &self(Dispatchable &d) { return dynamic_cast<T &>(d); }
    TypeInfo info_;
};

// The run time's TypeName: the class name of an automation object (its
// member table's type name), "Collection" for a collection, "Object" for
// another object, "Nothing" for no
// object, else the name of the value's type ("Empty", "Null", "Integer",
// "Long", "Single", "Double", "Currency", "Date", "String", "Error",
// "Boolean", "Byte", "LongLong", "Byte()").
QString TypeName(const vb::Variant &v);

}  // namespace automation
