#include "controls/title_banner/Registration.h"
#include "controls/title_banner/QEBMenuInfo.h"
#include "platform/automation/ClassRegistry.h"
#include <QPointer>

namespace menuinfo {

namespace {

vb::ObjectRef create()
{
    auto *banner = new QEBMenuInfo;
    QPointer<QEBMenuInfo> alive(banner);
    // A banner that a form has taken over is deleted with the form.
    return std::shared_ptr<QEBMenuInfo>(banner, [alive](QEBMenuInfo *) {
        if (alive && !alive->parent())
            delete alive.data();
    });
}

const automation::ClassRegistration registration(QString::fromLatin1(kProgId), QString::fromLatin1(kClsId), create);

}  // namespace

}  // namespace menuinfo
