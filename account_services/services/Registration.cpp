// The library's creatable classes register themselves in the class registry
// when the library loads, so hosts create them by program or class id.
#include "account_services/services/QEBBaseInfo.h"
#include "platform/automation/ClassRegistry.h"

namespace {

const automation::ClassRegistration regBaseInfo(QString::fromLatin1(QEBBaseInfo::ProgId),
                                                QString::fromLatin1(QEBBaseInfo::ClassId),
                                                [] { return std::make_shared<QEBBaseInfo>(); });

}  // namespace
