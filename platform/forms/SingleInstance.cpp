#include "platform/forms/SingleInstance.h"
#include <QDir>
#include <QLockFile>
#include <QRegularExpression>

namespace forms {

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath();
}

SingleInstance::SingleInstance(const QString &programName, const QString &folder)
{
    // The program name becomes part of a file name: keep it to safe characters.
    QString key = programName;
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (key.isEmpty())
        key = QStringLiteral("program");
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    path_ = QDir(dir).filePath(QStringLiteral("qeb-") + key + QStringLiteral(".lock"));
    lock_ = std::make_unique<QLockFile>(path_);
    // A running program keeps its lock however long it runs: only a lock whose
    // process has gone is stale.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (held_)
        lock_->unlock();
}

bool SingleInstance::PrevInstance()
{
    if (!tried_) {
        tried_ = true;
        held_ = lock_->tryLock(0);
    }
    return !held_;
}

}  // namespace forms
