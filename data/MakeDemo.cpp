// Prepares the demo accounts folder that the run command starts the repair
// program on, and points the folder settings key at it. The registry folder
// must be given through QEB_REGISTRY_DIR, so a user's own settings are never
// touched.
#include "data/Demo.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QString>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <demo folder> <program folder>\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QEB_REGISTRY_DIR")) {
        std::fprintf(stderr, "%s: set QEB_REGISTRY_DIR to the demo's own registry folder\n", argv[0]);
        return 2;
    }
    QString program = QDir::cleanPath(QDir(QString::fromLocal8Bit(argv[2])).absolutePath()) + QLatin1Char('/');
    try {
        const data::DemoFolder demo = data::writeDemo(QString::fromLocal8Bit(argv[1]));

        registry::Key key;
        auto status = registry::Key::create(registry::CurrentUser, QStringLiteral("Software\\varnoke\\Settings"),
                                            registry::Access::ReadWrite, key);
        const std::pair<const char *, QString> values[] = {
            {"frontway", program}, {"backway", demo.accounts}, {"backupway", demo.backups}};
        for (const auto &[name, folder] : values) {
            if (!status) break;
            status = key.setValue(QString::fromLatin1(name), registry::REG_SZ, text::toGbk(folder));
        }
        if (!status) {
            std::fprintf(stderr, "%s: the registry cannot be written: %s\n", argv[0], status.message.toLocal8Bit().constData());
            return 1;
        }
        std::printf("demo accounts folder: %s\n  healthy: %s\n  damaged: %s\n", demo.accounts.toLocal8Bit().constData(),
                    demo.healthy.toLocal8Bit().constData(), demo.damaged.toLocal8Bit().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
