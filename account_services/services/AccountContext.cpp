#include "account_services/services/AccountContext.h"

namespace ModPub {

AccountContext &Context()
{
    static AccountContext context;
    return context;
}

bool IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace ModPub
