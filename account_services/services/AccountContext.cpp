#include "account_services/services/AccountContext.h"

namespace ModPub {

AccountContext &Context()
{
    static AccountContext context;
    return context;
}

void listScanned(AccountContext &c, const QStringList &files, const QStringList &names)
{
    // Turned round once: putting each entry in front of the others would
    // cost every file the length of the lists so far.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        c.FileList.append(files.at(i));
        c.DBNameList.append(names.at(i));
        c.FileString += files.at(i) + QLatin1Char('/');
        c.DBNameString += names.at(i) + QLatin1Char('/');
    }
}

bool IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace ModPub
