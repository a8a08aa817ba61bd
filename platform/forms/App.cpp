/*
 * Answers questions about the running process from the operating system: the executable's folder
 * and name come from the /proc/self/exe link, a shared library's file from dladdr on an address
 * inside it, and the command line from the application object or /proc/self/cmdline. Title,
 * version and the single-instance object live in one process-wide State. The setters and
 * PrevInstance change that State only under its mutex.
 */
#include "platform/forms/App.h"
#include "platform/forms/SingleInstance.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace forms {

namespace {

struct State {
    std::mutex mutex;
    QString title;
    int16_t major = 1, minor = 0, revision = 0;
    std::unique_ptr<SingleInstance> instance;
};

// A function-local static is built on the first call, which C++ makes thread-safe, so callers
// early in startup still see version 1.0.0 and an empty title.
State &state()
{
    static State s;
    return s;
}

// canonicalFilePath follows the link to the real file and yields an empty string if that file no
// longer exists.
QString executableFile() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

QString withSlash(const QString &folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }

QString libraryFile(const void *address)
{
    Dl_info info{};
    // A null address, an address in no loaded object or an entry without a file name gives an
    // empty string, which LibraryPath turns into the executable's folder.
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

QStringList rawArguments()
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QFile f(QStringLiteral("/proc/self/cmdline"));
    QStringList out;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &a : f.readAll().split('\0'))
            out << QString::fromLocal8Bit(a);
    // The kernel ends every argument with a NUL, so "prog\0-x\0" splits into "prog", "-x" and "",
    // and the empty last entry is dropped.
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

}  // namespace

QString App::Path() { return withSlash(QFileInfo(executableFile()).absolutePath()); }

QString App::LibraryPath(const void *address)
{
    const QString file = libraryFile(address);
    return file.isEmpty() ? Path() : withSlash(QFileInfo(file).absolutePath());
}

QString App::LibraryFileName(const void *address) { return QFileInfo(libraryFile(address)).fileName(); }

QString App::EXEName() { return QFileInfo(executableFile()).fileName(); }

QString App::Title()
{
    std::lock_guard lock(state().mutex);
    return state().title.isEmpty() ? EXEName() : state().title;
}

void App::setTitle(const QString &title)
{
    std::lock_guard lock(state().mutex);
    state().title = title;
}

int16_t App::Major() { return state().major; }
int16_t App::Minor() { return state().minor; }
int16_t App::Revision() { return state().revision; }

void App::setVersion(int16_t major, int16_t minor, int16_t revision)
{
    std::lock_guard lock(state().mutex);
    state().major = major;
    state().minor = minor;
    state().revision = revision;
}

QString App::joinCommandLine(const QStringList &argumentsAfterProgram)
{
    return argumentsAfterProgram.join(QLatin1Char(' '));
}

QString App::Command()
{
    QStringList args = rawArguments();
    // Drops the program's own name, so "prog a b" becomes "a b".
    if (!args.isEmpty())
        args.removeFirst();
    return joinCommandLine(args);
}

bool App::PrevInstance()
{
    std::lock_guard lock(state().mutex);
    // Made once under the lock, so concurrent first calls share one SingleInstance.
    if (!state().instance)
        state().instance = std::make_unique<SingleInstance>(EXEName());
    return state().instance->PrevInstance();
}

}  // namespace forms
