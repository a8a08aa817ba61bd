#pragma once
// The program folder and the accounts folder of the account-set context
// (AccountContext.h), as the shared routines read them. One set of values for
// the process; QEBBaseInfo's FrontWay and BackWay properties set them here,
// and so may a test. Each folder ends with "/".
#include <QString>

namespace ModPub {

QString FrontWay();
void setFrontWay(const QString &folder);

QString BackWay();
void setBackWay(const QString &folder);

}  // namespace ModPub
