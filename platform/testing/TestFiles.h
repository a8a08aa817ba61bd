#pragma once
// Whole-file reads and writes for tests that check the exact bytes a layer
// wrote or feed it bytes of their own, a write by another process, and a
// stand-in program that notes its arguments in a file.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace qebtest {

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with the bytes; false when it cannot be written.
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Another process writes the bytes over the file at `path` in place, from
// its first byte on, without truncating it or making a new file (as an
// editor that saves in place, or another program's write of the same
// size), and ends before this returns. False when it failed.
inline bool overwriteFromAnotherProcess(const QString &path, const QByteArray &bytes)
{
    const QString source = path + QStringLiteral(".from-another-process");
    const bool done = writeFileBytes(source, bytes) &&
                      QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$1\" 1<>\"$2\""),
                                                                    QStringLiteral("sh"), source, path}) == 0;
    QFile::remove(source);
    return done;
}

// Waits past the time within which a file changed at `path` is still
// compared byte for byte by the files kept parsed
// (platform/win32/ParsedFileCache.h), so that reads after it take the file
// on its identity: a tenth of a second where the file system keeps
// fractions of a second in its times, three seconds where it keeps whole
// ones.
inline void waitUntilSettled(const QString &path)
{
    struct stat st {};
    const bool fractions = ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_mtim.tv_nsec != 0 &&
                           st.st_ctim.tv_nsec != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(fractions ? 250 : 3200));
}

// Writes at `script` a stand-in for a program the code under test starts (a
// file opener, a helper): a shell script that adds a line for each of its
// arguments to the file `out`. The script runs beside the test, which may
// look at `out` while it still runs, so `out` is never there half written:
// the script writes the whole new text beside it and renames it into place.
// False when the script cannot be written.
inline bool writeArgumentRecorder(const QString &script, const QString &out)
{
    QString quoted = out;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    const QByteArray text = "#!/bin/sh\n"
                            "out='" + quoted.toUtf8() + "'\n"
                            "{ cat \"$out\" 2>/dev/null; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.$$\" &&\n"
                            "mv -f \"$out.$$\" \"$out\"\n";
    return writeFileBytes(script, text) &&
           QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace qebtest
