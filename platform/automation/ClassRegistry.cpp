#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Error.h"
#include <QUuid>

namespace automation {

ClassRegistry &ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

QString ClassRegistry::normalizeClassId(const QString &text)
{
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
    if (cls.isEmpty() || progId.trimmed().isEmpty() || !factory)
        throw vb::Error(vb::err::InvalidCall);
    std::lock_guard lock(mutex_);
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
        return (!cls.isEmpty() && e.classId == cls) || e.progId.compare(progIdOrClassId, Qt::CaseInsensitive) == 0;
    });
}

const ClassRegistry::Entry *ClassRegistry::find(const QString &progIdOrClassId) const
{
    const QString cls = normalizeClassId(progIdOrClassId);
    for (const Entry &e : entries_) {
        if (!cls.isEmpty() && e.classId == cls)
            return &e;
        if (e.progId.compare(progIdOrClassId.trimmed(), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

vb::ObjectRef ClassRegistry::create(const QString &progIdOrClassId) const
{
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        const Entry *e = find(progIdOrClassId);
        if (e)
            factory = e->factory;
    }
    if (!factory)
        throw vb::Error(kCannotCreateObject, QStringLiteral("ActiveX 部件不能创建对象"));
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
    ClassRegistry::instance().registerClass(progId, classId, std::move(factory));
}

ClassRegistration::~ClassRegistration() { ClassRegistry::instance().unregisterClass(classId_); }

}  // namespace automation
