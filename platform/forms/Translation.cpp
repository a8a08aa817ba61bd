#include "platform/forms/Translation.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace forms {

bool installChineseTranslation()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // The translator belongs to the application it was installed into; a new
    // application (as in tests) gets its own.
    static QPointer<QCoreApplication> installedInto;
    static bool installed = false;
    if (installedInto == app)
        return installed;
    installedInto = app;
    auto *translator = new QTranslator(app);
    installed = translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator);
    if (!installed)
        delete translator;
    return installed;
}

}  // namespace forms
