#include "account_services/services/ContextFolders.h"

#include <QMutex>
#include <QMutexLocker>

namespace ModPub {

namespace {

struct Folders {
    QMutex mutex;
    QString frontWay;
    QString backWay;
};

Folders &folders()
{
    static Folders f;
    return f;
}

}  // namespace

QString FrontWay()
{
    QMutexLocker lock(&folders().mutex);
    return folders().frontWay;
}

void setFrontWay(const QString &folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().frontWay = folder;
}

QString BackWay()
{
    QMutexLocker lock(&folders().mutex);
    return folders().backWay;
}

void setBackWay(const QString &folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().backWay = folder;
}

}  // namespace ModPub
