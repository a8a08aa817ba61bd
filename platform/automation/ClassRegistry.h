#pragma once
// The class registry: creatable classes by program identifier
// ("QEBLXDom.TFilters") or class identifier ("{F470D83F-...}"). Each library
// registers its own classes when it is loaded, through a static
// ClassRegistration; hosts create them with CreateObject.
//
// A host need not link the library of a class it creates by program id: the
// part before the point names the library (its type library name), which is
// loaded from the program folder on first use, and its registrations then
// make the class known. Most type libraries carry their library's name
// ("QEBLXDom" is libQEBLXDom.so, matched without case as Windows matched file
// names); libraryOf() knows the few that do not. Only a plain name (letters,
// digits, underscore) is looked up, and only in the program folder (the
// folder of this library and of the running program), never in the current
// folder or a path taken from outside.
#include "platform/vb/Variant.h"
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace automation {

class ClassRegistry {
public:
    using Factory = std::function<vb::ObjectRef()>;

    static ClassRegistry &instance();

    // Registers a class; a program id or class id registered before is
    // replaced (a library loaded again registers afresh). Raises 5 for a class
    // identifier that is not a GUID.
    void registerClass(const QString &progId, const QString &classId, Factory factory);
    void unregisterClass(const QString &progIdOrClassId);

    // A new instance of the class named by program id or class identifier
    // (program ids compare without case; class ids with or without braces and
    // in either case). A program id not registered yet loads its library
    // first (see above). Raises 429 when no such class is registered.
    vb::ObjectRef create(const QString &progIdOrClassId) const;
    bool contains(const QString &progIdOrClassId) const;
    QString classIdOf(const QString &progId) const;   // "{...}" in upper case, empty when unknown
    QString progIdOf(const QString &classId) const;   // as registered, empty when unknown

    // The canonical form of a class identifier, "{XXXXXXXX-...}" in upper
    // case; empty when the text is not a GUID.
    static QString normalizeClassId(const QString &text);

    // The base name of the library ("QEBCoolBtn" for libQEBCoolBtn.so) that
    // holds the classes of a program id ("QEBCoolButton.QEBCoolBtn"); empty
    // when the program id's library part is not a plain name.
    static QString libraryOf(const QString &progId);

private:
    struct Entry {
        QString progId;
        QString classId;
        Factory factory;
    };
    const Entry *find(const QString &progIdOrClassId) const;
    // Loads the library of a program id, once per library and process; true
    // when it was loaded now.
    bool loadLibraryOf(const QString &progId) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    // Loading runs a library's registrations, which take mutex_: its own lock.
    mutable std::mutex loadMutex_;
    mutable std::vector<QString> triedLibraries_;
};

// The language's CreateObject: the registry's create().
vb::ObjectRef CreateObject(const QString &progIdOrClassId);

// Registers a class for the lifetime of the object: a library keeps one static
// instance per creatable class.
class ClassRegistration {
public:
    ClassRegistration(const QString &progId, const QString &classId, ClassRegistry::Factory factory);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration &) = delete;
    ClassRegistration &operator=(const ClassRegistration &) = delete;

private:
    QString classId_;
};

// Run-time error raised when a class cannot be created.
constexpr int kCannotCreateObject = 429;

}  // namespace automation
