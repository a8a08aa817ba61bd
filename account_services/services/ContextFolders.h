#pragma once
// The program folder and the accounts folder of the account-set context
// (AccountContext.h), as the shared routines read them. One set of values for
// the process; QEBBaseInfo's FrontWay and BackWay properties set them here,
// and so may a test. Each folder ends with "/": a folder given without it
// gets it, so that a file name appended to it always lands inside.
#include <QString>

namespace ModPub {

// The folder as the context keeps it: empty stays empty, any other text ends
// with "/".
QString FolderPath(const QString &folder);

QString FrontWay();
void setFrontWay(const QString &folder);

QString BackWay();
void setBackWay(const QString &folder);

}  // namespace ModPub
