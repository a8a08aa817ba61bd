#include "account_services/services/AccountContext.h"

namespace ModPub {

AccountContext &Context()
{
    static AccountContext context;
    return context;
}

}  // namespace ModPub
