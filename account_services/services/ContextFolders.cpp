/*
 * Keeps both folders in one function-local static under a mutex, so a read never sees a
 * half-written value. Each setter stores its folder through FolderPath: "C:/acc" is kept as
 * "C:/acc/", and an empty folder stays empty.
 */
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

QString FolderPath(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString FrontWay()
{
    QMutexLocker lock(&folders().mutex);
    return folders().frontWay;
}

void setFrontWay(const QString &folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().frontWay = FolderPath(folder);
}

QString BackWay()
{
    QMutexLocker lock(&folders().mutex);
    return folders().backWay;
}

void setBackWay(const QString &folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().backWay = FolderPath(folder);
}

}  // namespace ModPub
