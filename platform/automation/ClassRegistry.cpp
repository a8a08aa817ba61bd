/*
 * Keeps a process-wide table of creatable classes, guarded by mutex_, where each entry pairs a
 * program id, a normalized class id and a factory. Libraries fill the table through
 * ClassRegistration objects: the constructor registers and the destructor unregisters. create()
 * looks a name up; on a miss for a non-GUID name, it takes a library name from the program id,
 * searches the program folders for a matching .so, dlopens it once and looks again. Factories run
 * with no lock held, and loading takes a separate lock so that registrations run by dlopen can
 * take mutex_.
 */
#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <dlfcn.h>

namespace automation {

namespace {

// Type libraries whose library file has another name.
struct LibraryName {
    const char *typeLibrary;
    const char *library;
};
// libraryOf looks these up with case ignored; a type library not listed here uses its own name as
// the library name.
constexpr LibraryName kLibraryNames[] = {
    {"QEBCoolButton", "QEBCoolBtn"},
    {"MQEBMenuInfo", "QEBMenuInfo"},
    {"QEBXCom", "QEBXmlCom"},
};

// The program folder: where this library lies (the libraries are installed
// together), and the running program's folder.
QStringList programFolders()
{
    QStringList out;
    Dl_info info{};
    // dladdr on a function of this file gives the path of the shared object that holds this code,
    // so that folder is found wherever the program is started from; canonicalPath resolves links
    // and gives empty when the path cannot be resolved.
    if (dladdr(reinterpret_cast<const void *>(&programFolders), &info) != 0 && info.dli_fname)
        out << QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
    // /proc/self/exe is the link to the running executable; when it cannot be resolved the result
    // is empty and this folder is simply left out.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        out << QFileInfo(exe).path();
    // Drops failed lookups, and the duplicate when the library lies beside the program; the
    // library's own folder stays first and so is searched first.
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// The library file "lib<name>.so" in `folder`, its name matched without case.
QString libraryFile(const QString &folder, const QString &name)
{
    const QString wanted = QStringLiteral("lib") + name + QStringLiteral(".so");
    const QDir dir(folder);
    // Lists the readable .so files and compares each with lib<name>.so ignoring case, so the name
    // "Foo" finds "libfoo.so"; the first hit in listing order wins, and a missing or unreadable
    // folder lists nothing and gives an empty result.
    for (const QString &entry : dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    return QString();
}

}  // namespace

ClassRegistry &ClassRegistry::instance()
{
    // A function-local static is built on first use, so a static ClassRegistration in any library
    // can register whatever the order of static initialization across libraries.
    static ClassRegistry registry;
    return registry;
}

QString ClassRegistry::normalizeClassId(const QString &text)
{
    // Braces are added when missing so both forms parse: "12345678-9abc-def0-1234-56789abcdef0"
    // becomes "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"; a program id does not parse and gives
    // empty, which is how callers tell the two kinds apart.
    QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('{')))
        t = QLatin1Char('{') + t + QLatin1Char('}');
    const QUuid id = QUuid::fromString(t);
    if (id.isNull())
        return QString();
    return id.toString(QUuid::WithBraces).toUpper();
}

void ClassRegistry::registerClass(const QString &progId, const QString &classId, Factory factory)
{
    const QString cls = normalizeClassId(classId);
    // Checked before locking, so a rejected registration leaves the table untouched.
    if (cls.isEmpty() || progId.trimmed().isEmpty() || !factory)
        throw vb::Error(vb::err::InvalidCall);
    std::lock_guard lock(mutex_);
    // Removes every entry that clashes on either key, so registering ("A.X", id1) then ("A.X",
    // id2) leaves only the second; a registration that clashes with two different entries removes
    // both.
    std::erase_if(entries_, [&](const Entry &e) {
        return e.classId == cls || e.progId.compare(progId, Qt::CaseInsensitive) == 0;
    });
    entries_.push_back(Entry{progId, cls, std::move(factory)});
}

void ClassRegistry::unregisterClass(const QString &progIdOrClassId)
{
    const QString cls = normalizeClassId(progIdOrClassId);
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry &e) {
        // Matches by class id when the text is a GUID, and also by program id against the
        // untrimmed text, ignoring case.
        return (!cls.isEmpty() && e.classId == cls) || e.progId.compare(progIdOrClassId, Qt::CaseInsensitive) == 0;
    });
}

const ClassRegistry::Entry *ClassRegistry::find(const QString &progIdOrClassId) const
{
    // Callers hold mutex_. Each entry is tested on both keys in registration order, and the first
    // entry that matches either way is returned.
    const QString cls = normalizeClassId(progIdOrClassId);
    for (const Entry &e : entries_) {
        if (!cls.isEmpty() && e.classId == cls)
            return &e;
        if (e.progId.compare(progIdOrClassId.trimmed(), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

QString ClassRegistry::libraryOf(const QString &progId)
{
    const QString id = progId.trimmed();
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    // The library part is the text before the first point: "Foo.Bar.Baz" gives "Foo"; no point, or
    // a leading point as in ".Bar", gives empty.
    if (dot <= 0)
        return QString();
    const QString typeLibrary = id.left(dot);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    // Only letters, digits and underscore pass, so a part holding slashes, dots or spaces never
    // reaches the file search.
    if (!plain.match(typeLibrary).hasMatch())
        return QString();
    for (const LibraryName &n : kLibraryNames)
        if (typeLibrary.compare(QLatin1String(n.typeLibrary), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(n.library);
    return typeLibrary;
}

bool ClassRegistry::loadLibraryOf(const QString &progId) const
{
    const QString name = libraryOf(progId);
    if (name.isEmpty())
        return false;
    // loadMutex_ is held here rather than mutex_ because dlopen runs the library's static
    // registrations, which lock mutex_.
    std::lock_guard lock(loadMutex_);
    for (const QString &tried : triedLibraries_)
        if (tried.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    // The name is recorded before the attempt, so a library that is missing or fails to load is
    // not searched for again; a later call for a name already tried returns false even if that
    // library did load.
    triedLibraries_.push_back(name);
    // Folders are tried in the order programFolders gives, and the first file that dlopen accepts
    // ends the search.
    for (const QString &folder : programFolders()) {
        const QString file = libraryFile(folder, name);
        // An absolute path: the loader searches no folder of its own. The
        // library stays loaded for the rest of the process, as its classes do.
        if (!file.isEmpty() && dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL))
            return true;
    }
    return false;
}

vb::ObjectRef ClassRegistry::create(const QString &progIdOrClassId) const
{
    // Copies the factory out under the lock so the lock is released before loading or calling it:
    // a factory may create or register classes itself, and loading takes mutex_ through the
    // library's registrations.
    auto factoryOf = [&] {
        std::lock_guard lock(mutex_);
        const Entry *e = find(progIdOrClassId);
        return e ? e->factory : Factory();
    };
    Factory factory = factoryOf();
    // Only a text that is not a GUID can name a library; after a load the table is searched again,
    // because the library's registrations have run by then.
    if (!factory && normalizeClassId(progIdOrClassId).isEmpty() && loadLibraryOf(progIdOrClassId))
        factory = factoryOf();
    if (!factory)
        throw vb::Error(kCannotCreateObject, QStringLiteral("ActiveX 部件不能创建对象"));
    // Runs outside mutex_; a factory that returns no object raises the same error as an unknown
    // class.
    vb::ObjectRef obj = factory();
    if (!obj)
        throw vb::Error(kCannotCreateObject, QStringLiteral("ActiveX 部件不能创建对象"));
    return obj;
}

bool ClassRegistry::contains(const QString &progIdOrClassId) const
{
    std::lock_guard lock(mutex_);
    return find(progIdOrClassId) != nullptr;
}

QString ClassRegistry::classIdOf(const QString &progId) const
{
    std::lock_guard lock(mutex_);
    const Entry *e = find(progId);
    return e ? e->classId : QString();
}

QString ClassRegistry::progIdOf(const QString &classId) const
{
    std::lock_guard lock(mutex_);
    const Entry *e = find(classId);
    return e ? e->progId : QString();
}

vb::ObjectRef CreateObject(const QString &progIdOrClassId)
{
    return ClassRegistry::instance().create(progIdOrClassId);
}

ClassRegistration::ClassRegistration(const QString &progId, const QString &classId, ClassRegistry::Factory factory)
    : classId_(classId)
{
    // classId_ keeps the text as given, and unregisterClass normalizes it again; if registration
    // throws, the constructor fails and the destructor never runs.
    ClassRegistry::instance().registerClass(progId, classId, std::move(factory));
}

ClassRegistration::~ClassRegistration() { ClassRegistry::instance().unregisterClass(classId_); }

}  // namespace automation
