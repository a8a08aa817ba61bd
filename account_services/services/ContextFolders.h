#pragma once
// The program folder and the accounts folder of the account-set context, as
// the shared routines read them. One set of values for the process; the
// account-set context takes these over when it is built, and until then a
// host (or a test) sets them here. Each folder ends with "/".
#include <QString>

namespace ModPub {

QString FrontWay();
void setFrontWay(const QString &folder);

QString BackWay();
void setBackWay(const QString &folder);

}  // namespace ModPub
