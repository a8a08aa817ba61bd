#pragma once
// Checking a written XML file with a reader that is not ours.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace qebtest {

// Exit code of xmllint --noout on the file (-1 when xmllint is missing) and,
// when `said` is given, what it wrote on its error stream.
inline int xmllintNoout(const QString &path, QString *said = nullptr)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        return -1;
    QProcess p;
    p.start(tool, {QStringLiteral("--noout"), path});
    p.waitForFinished(60000);
    if (said)
        *said = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

}  // namespace qebtest
