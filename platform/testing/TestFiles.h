#pragma once
// Whole-file reads and writes for tests that check the exact bytes a layer
// wrote or feed it bytes of their own.
#include <QByteArray>
#include <QFile>
#include <QString>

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

}  // namespace qebtest
